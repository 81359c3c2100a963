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
# The page's npm packages, as package-lock.json pins them.
if [ -d "$top/web/node_modules" ]; then
  ln -s "$top/web/node_modules" "$src/web/node_modules"
else
  (cd "$src/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)
fi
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

# strip_tool FOLDER: the strip program of the toolchain that FOLDER was built with.
strip_tool() { sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$work/$1/CMakeCache.txt"; }

# crlf FILE: FILE with CR LF line ends, for Windows.
crlf() { sed 's/$/\r/' "$1"; }

# static_program PLATFORM ARCH: the statically linked program for Linux on
# ARCH, planner-VERSION-linux-ARCH.tar.gz.
static_program() {
  local platform=$1 arch=$2
  step "linux-$arch, statically linked"
  # shellcheck disable=SC2046 # no arguments at all for the native compiler
  build "linux-$arch" planner $(toolchain "$platform") -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$prefixmap" -DCMAKE_EXE_LINKER_FLAGS=-static
  local folder=$work/tar-$arch/$name
  mkdir -p "$folder"
  install -m 0755 "$work/linux-$arch/planner" "$folder/planner"
  "$(strip_tool "linux-$arch")" --strip-all "$folder/planner"
  install -m 0644 "$src/doc/planner.1" "$src/README.md" "$src/LICENSE" "$folder/"
  python3 "$src/tools/archive.py" tar "$folder" "$work/tar-$arch.tar"
  gzip -9n <"$work/tar-$arch.tar" >"$dist/$name-linux-$arch.tar.gz"
}

# windows_zip PLATFORM ARCH: planner.exe with its README and licence,
# planner-VERSION-windows-ARCH.zip.
windows_zip() {
  local platform=$1 arch=$2
  step "windows-$arch"
  build "windows-$arch" planner "$(toolchain "$platform")" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$prefixmap" -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp
  local folder=$work/zip-$arch/$name
  mkdir -p "$folder"
  install -m 0755 "$work/windows-$arch/planner.exe" "$folder/planner.exe"
  "$(strip_tool "windows-$arch")" --strip-all "$folder/planner.exe"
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
  flags() {
    (cd "$src" && dpkg-architecture -a"$arch" -f -c env DEB_BUILD_MAINT_OPTIONS=hardening=+all \
      dpkg-buildflags --get "$1" 2>/dev/null)
  }
  # shellcheck disable=SC2046 # no arguments at all for the native compiler
  build "deb-build-$arch" planner $(toolchain "$platform") -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS) $prefixmap" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
  local tree=$work/deb-$arch
  local docs=$tree/usr/share/doc/planner
  mkdir -p "$tree/DEBIAN" "$tree/usr/bin" "$tree/usr/share/man/man1" "$docs"
  install -m 0755 "$work/deb-build-$arch/planner" "$tree/usr/bin/planner"
  "$(strip_tool "deb-build-$arch")" --remove-section=.comment --remove-section=.note \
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

while read -r platform arch; do
  static_program "$platform" "$arch"
done < <(releases tar)
while read -r platform arch; do
  windows_zip "$platform" "$arch"
done < <(releases zip)
# The native package first: a cross-built one's dependencies follow its.
native_package=
while read -r platform arch; do
  debian_package "$platform" "$arch"
  native_package=$dist/planner_${version}_$arch.deb
done < <(releases deb | grep '^native ')
while read -r platform arch; do
  debian_package "$platform" "$arch" "$(dpkg-deb -f "$native_package" Depends)"
done < <(releases deb | grep -v '^native ')
while read -r platform _; do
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
