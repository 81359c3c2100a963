#!/usr/bin/env bash
# Builds a release of the committed tree (HEAD), in build folders of its own,
# into DIR (default: dist/ in the repository):
#   planner-VERSION-linux-{x86_64,aarch64,armhf}.tar.gz  static programs
#   planner-VERSION-windows-x86_64.zip                    planner.exe
#   planner_VERSION_{amd64,arm64}.deb                     Debian packages
#   planner-VERSION.html                                  the browser page
#   planner-VERSION-source.tar.gz                         the sources
#   SHA256SUMS
# Which platform ships as what is the release column of cmake/platforms.txt.
# Every artifact is a function of the commit alone: times come from the
# commit (SOURCE_DATE_EPOCH), no path of the build folders reaches an
# artifact, archives are sorted and owned by 0, and the umask, the time zone
# and the locale of the caller play no part. The version is project()'s in
# CMakeLists.txt.
#
#   bash tools/release.sh [DIR]
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/project.sh
source "$top/tools/project.sh"
dist=$(realpath -m "${1:-$top/dist}")
jobs=$(nproc 2>/dev/null || echo 2)

umask 022
export TZ=UTC LC_ALL=C LANG=C
unset LANGUAGE
SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
commit=$(git -C "$top" rev-parse --short=12 HEAD)
version=$(project_version)
[ -n "$version" ] || {
  echo "release.sh: no VERSION in project() of CMakeLists.txt" >&2
  exit 1
}
maintainer="the planner authors <planner@example.org>"
name=planner-$version

work=$(mktemp -d "${TMPDIR:-/tmp}/planner-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The paths of the build folders become /build in every artifact.
prefixmap="-ffile-prefix-map=$work=/build"

step() { echo "release: $*"; }

step "planner $version from commit $commit into $dist"
src=$work/$name
git -C "$top" archive --format=tar --prefix="$name/" HEAD | tar -x -C "$work"
# The page's npm packages, as package-lock.json pins them, installed afresh:
# never those of a work tree, which may have been changed.
(cd "$src/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)
rm -rf "$dist"
mkdir -p "$dist"

# build FOLDER TARGET CMAKE_ARGUMENTS...: configures and builds TARGET.
build() {
  local folder=$work/$1 target=$2
  shift 2
  if ! { cmake -S "$src" -B "$folder" -DBUILD_TESTING=OFF "$@" &&
    cmake --build "$folder" -j "$jobs" --target "$target"; } >"$folder.log" 2>&1; then
    cat "$folder.log"
    exit 1
  fi
}

# toolchain PLATFORM: the cmake arguments that build for PLATFORM.
toolchain() {
  if [ "$1" != native ]; then
    echo "-DCMAKE_TOOLCHAIN_FILE=$src/cmake/toolchains/$1.cmake"
  fi
}

# crlf FILE: FILE with CR LF line ends, for Windows.
crlf() { sed 's/$/\r/' "$1"; }

# debian_flags PLATFORM VARIABLE: the VARIABLE (CPPFLAGS, CXXFLAGS,
# LDFLAGS) that Debian builds its packages for PLATFORM with, all its
# hardening included: the stack protector, fortified functions, format
# checks, read-only relocations bound at start-up.
debian_flags() {
  local platform=$1 variable=$2 target=()
  [ "$platform" = native ] || target=(-t "$platform")
  (cd "$src" && dpkg-architecture "${target[@]}" -f -c env DEB_BUILD_MAINT_OPTIONS=hardening=+all \
    dpkg-buildflags --get "$variable" 2>/dev/null)
}

# tool FOLDER NAME: the tool NAME (STRIP, OBJDUMP) of the toolchain that
# FOLDER was built with.
tool() { sed -n "s/^CMAKE_$2:FILEPATH=//p" "$work/$1/CMakeCache.txt"; }

# stack_protected FOLDER PROGRAM: fails unless the planner's own functions in
# PROGRAM, before it is stripped, check their stack with a canary.
stack_protected() {
  local checks
  checks=$("$(tool "$1" OBJDUMP)" -d -C --no-show-raw-insn "$2" | awk '
    /^[0-9a-f]+ <.*>:$/ { ours = index($0, "<planner::") > 0 }
    ours && /__stack_chk_fail/ { count++ }
    END { print count + 0 }')
  if [ "$checks" -eq 0 ]; then
    echo "release.sh: $2 has no stack protector in the planner's own code" >&2
    exit 1
  fi
}

# static_program PLATFORM ARCH HOW: the statically linked program for Linux
# on ARCH, planner-VERSION-linux-ARCH.tar.gz, hardened as Debian's packages
# are, and with stack clash protection: static-pie, or when HOW is "static"
# (a toolchain without static-pie) at fixed addresses.
static_program() {
  local platform=$1 arch=$2 how=$3 link=-static-pie position=-fPIE
  if [ "$how" = static ]; then
    link=-static position=
  fi
  step "linux-$arch, statically linked ($link)"
  # shellcheck disable=SC2046 # no arguments at all for the native compiler
  build "linux-$arch" planner $(toolchain "$platform") -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$(debian_flags "$platform" CPPFLAGS) $(debian_flags "$platform" CXXFLAGS) -fstack-clash-protection $position $prefixmap" \
    -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags "$platform" LDFLAGS) $link"
  local folder=$work/tar-$arch/$name
  mkdir -p "$folder"
  install -m 0755 "$work/linux-$arch/planner" "$folder/planner"
  stack_protected "linux-$arch" "$folder/planner"
  "$(tool "linux-$arch" STRIP)" --strip-all "$folder/planner"
  install -m 0644 "$src/doc/planner.1" "$src/README.md" "$src/LICENSE" "$folder/"
  python3 "$src/tools/archive.py" tar "$folder" "$work/tar-$arch.tar"
  gzip -9n <"$work/tar-$arch.tar" >"$dist/$name-linux-$arch.tar.gz"
}

# windows_zip PLATFORM ARCH: planner.exe with its README and licence,
# planner-VERSION-windows-ARCH.zip, with the stack protector (and the
# linker's address randomisation and no-execute data, its defaults).
windows_zip() {
  local platform=$1 arch=$2
  step "windows-$arch"
  build "windows-$arch" planner "$(toolchain "$platform")" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-fstack-protector-strong $prefixmap" \
    -DCMAKE_EXE_LINKER_FLAGS="-fstack-protector-strong -Wl,--no-insert-timestamp"
  local folder=$work/zip-$arch/$name
  mkdir -p "$folder"
  install -m 0755 "$work/windows-$arch/planner.exe" "$folder/planner.exe"
  stack_protected "windows-$arch" "$folder/planner.exe"
  "$(tool "windows-$arch" STRIP)" --strip-all "$folder/planner.exe"
  crlf "$src/README.md" >"$folder/README.txt"
  crlf "$src/LICENSE" >"$folder/LICENSE.txt"
  python3 "$src/tools/archive.py" zip "$folder" "$dist/$name-windows-$arch.zip"
}

# shlibdeps BINARY [ARGUMENTS...]: the Depends that dpkg-shlibdeps works out
# for BINARY from the libraries it needs and the symbols it takes from them.
shlibdeps() {
  local binary=$1 probe
  shift
  probe=$(mktemp -d "$work/shlibdeps.XXXXXX")
  mkdir -p "$probe/debian"
  printf 'Source: planner\n\nPackage: planner\nArchitecture: any\n' >"$probe/debian/control"
  (cd "$probe" && dpkg-shlibdeps -O "$@" -e"$binary" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}

# packagesof DEPENDS: the package names, one a line, sorted.
packagesof() { tr ',' '\n' <<<"$1" | sed -e 's/^ *//' -e 's/ .*//' | sort; }

# versionof PACKAGE DEPENDS: the version PACKAGE is required at, if any.
versionof() {
  tr ',' '\n' <<<"$2" | sed -n "s/^ *$1 (>= \(.*\))\$/\1/p"
}

# cross_dependencies ARCH PLATFORM BINARY NATIVE: the Depends of a package for
# ARCH, built for PLATFORM, whose native package depends on NATIVE. The cross
# libraries are not registered with dpkg as packages of ARCH: dpkg-shlibdeps
# reads them through the files of their cross packages (libc6-arm64-cross
# and the like), which name the packages but not always a version. So the
# same packages are required as natively (the same sources, compiler and C
# library), each at the higher of the two versions found.
cross_dependencies() {
  local arch=$1 platform=$2 binary=$3 native=$4
  local cross package version crossversion result=()
  cross=$(DEB_HOST_ARCH=$arch shlibdeps "$binary" -l"/usr/$platform/lib" |
    sed -e "s/:$arch//g" -e "s/-$arch-cross//g")
  if [ "$(packagesof "$cross")" != "$(packagesof "$native")" ]; then
    echo "release.sh: the $arch program needs other packages than the native one: $cross" >&2
    exit 1
  fi
  while read -r package; do
    version=$(versionof "$package" "$native")
    crossversion=$(versionof "$package" "$cross")
    if [ -n "$crossversion" ] && dpkg --compare-versions "$crossversion" gt "$version"; then
      version=$crossversion
    fi
    result+=("$package (>= $version)")
  done < <(packagesof "$cross")
  local joined
  joined=$(printf '%s, ' "${result[@]}")
  echo "${joined%, }"
}

# debian_package PLATFORM ARCH [NATIVE_DEPENDS]: planner_VERSION_ARCH.deb,
# built for PLATFORM with Debian's hardening flags. A cross-built package's
# dependencies follow NATIVE_DEPENDS, those of the native package.
debian_package() {
  local platform=$1 arch=$2 native=${3:-}
  step "planner_${version}_$arch.deb"
  # shellcheck disable=SC2046 # no arguments at all for the native compiler
  build "deb-build-$arch" planner $(toolchain "$platform") -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$(debian_flags "$platform" CPPFLAGS) $(debian_flags "$platform" CXXFLAGS) $prefixmap" \
    -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags "$platform" LDFLAGS)"
  local tree=$work/deb-$arch
  local docs=$tree/usr/share/doc/planner
  mkdir -p "$tree/DEBIAN" "$tree/usr/bin" "$tree/usr/share/man/man1" "$docs"
  install -m 0755 "$work/deb-build-$arch/planner" "$tree/usr/bin/planner"
  "$(tool "deb-build-$arch" STRIP)" --remove-section=.comment --remove-section=.note \
    --strip-unneeded "$tree/usr/bin/planner"
  gzip -9n <"$src/doc/planner.1" >"$tree/usr/share/man/man1/planner.1.gz"
  install -m 0644 "$src/tools/debian/copyright" "$docs/copyright"
  sed -e "s/@VERSION@/$version/g" -e "s/@COMMIT@/$commit/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@DATE@/$(date -u -R -d "@$SOURCE_DATE_EPOCH")/" "$src/tools/debian/changelog" |
    gzip -9n >"$docs/changelog.gz"
  local depends
  if [ "$platform" = native ]; then
    depends=$(shlibdeps "$tree/usr/bin/planner")
  else
    depends=$(cross_dependencies "$arch" "$platform" "$tree/usr/bin/planner" "$native")
  fi
  local size
  size=$(du -k -s --apparent-size "$tree/usr" | cut -f1)
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    "$src/tools/debian/control" >"$tree/DEBIAN/control"
  (cd "$tree" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
  chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
  find "$tree" -type d -exec chmod 0755 {} +
  find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$tree" "$dist/planner_${version}_$arch.deb" >/dev/null
}

# browser_page PLATFORM: the page, planner-VERSION.html.
browser_page() {
  step "$name.html"
  build page page "$(toolchain "$1")" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$prefixmap"
  install -m 0644 "$work/page/planner.html" "$dist/$name.html"
}

# --- What the table ships --------------------------------------------------------

while read -r platform arch how; do
  static_program "$platform" "$arch" "$how"
done < <(releases tar)
while read -r platform arch _; do
  windows_zip "$platform" "$arch"
done < <(releases zip)
# The native package first: a cross-built one's dependencies follow its.
native_package=
while read -r platform arch _; do
  debian_package "$platform" "$arch"
  native_package=$dist/planner_${version}_$arch.deb
done < <(releases deb | grep '^native ')
while read -r platform arch _; do
  debian_package "$platform" "$arch" "$(dpkg-deb -f "$native_package" Depends)"
done < <(releases deb | grep -v '^native ')
while read -r platform _ _; do
  browser_page "$platform"
done < <(releases page)

# --- The sources ------------------------------------------------------------------

step "$name-source.tar.gz"
git -C "$top" archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$dist/$name-source.tar.gz"

artifacts=$(cd "$dist" && find . -maxdepth 1 -type f -printf '%P\n' | sort)
# shellcheck disable=SC2086 # one artifact a word: their names have no blanks
(cd "$dist" && sha256sum $artifacts >SHA256SUMS)
step "done:"
cat "$dist/SHA256SUMS"
