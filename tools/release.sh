#!/usr/bin/env bash
# Builds a release of the committed tree (HEAD), in build folders of its own,
# into DIR (default: dist/ in the repository):
#   planner-VERSION-linux-{x86_64,aarch64,armhf}.tar.gz  static programs
#   planner-VERSION-windows-x86_64.zip                    planner.exe
#   planner_VERSION_{amd64,arm64}.deb                     Debian packages
#   planner_VERSION.dsc, planner_VERSION.tar.xz           their source package
#   planner-VERSION.html                                  the browser page
#   planner-VERSION-source.tar.gz                         the sources
#   SHA256SUMS
# and in DIR/upload, for an archive, the Debian builds' .changes files with
# what they list (not part of the release: a .buildinfo holds the build's
# date). Which platform ships as what is the release column of
# cmake/platforms.txt. Every artifact is a function of the commit alone: times come from
# the commit (SOURCE_DATE_EPOCH; the Debian packages' from debian/changelog,
# as in any rebuild of the source package), no path of the build folders
# reaches an artifact, archives are sorted and owned by 0, and the umask,
# the time zone and the locale of the caller play no part, nor the
# machine's node (see browser_page). The version is project()'s in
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

# beyond_debian SYSTEM ARCH: the hardening that Debian 12's flags leave out,
# which every program of the release has: stack clash protection, and for
# Linux on x86-64 end-branches (-fcf-protection: an endbr64 at the entry of
# every function that an indirect branch may reach, and each object marked
# as built for CET, its indirect branch tracking and shadow stack). The
# linker marks the program so only when every object it takes is marked,
# as cet_checked checks. Windows has no use for end-branches,
# and its shadow stack wants a mark (CETCOMPAT) that this toolchain's linker
# cannot set.
beyond_debian() {
  echo -n "-fstack-clash-protection"
  if [ "$1" = linux ]; then
    case $2 in
      x86_64 | amd64) echo -n " -fcf-protection" ;;
    esac
  fi
}

# cet_checked FOLDER PROGRAM: fails unless PROGRAM, the planner built for
# Linux on x86-64 in the cmake build folder FOLDER, is marked for CET (IBT
# and SHSTK) exactly when the linker could mark it: when every object it
# takes is marked. The program's link is done again with the linker's
# report of each object it takes without the marks: only the C library's
# start files and libc.a may lack them, as Debian 12's do; the planner's
# own objects and GCC's libraries are built for CET. Marking the program by
# force (-z ibt -z shstk) would claim what is not there: Debian 12's C
# library reaches its string functions, and the loader the program's
# entry, by indirect jumps to code that begins with no end-branch, which a
# processor that tracks indirect branches refuses.
cet_checked() {
  local folder=$1 program=$2 link unmarked others marked=no
  link=$(sed 's/ -o planner / -o planner.cet-report /' "$folder/CMakeFiles/planner.dir/link.txt")
  [[ $link == *" -o planner.cet-report "* ]] || {
    echo "release.sh: no link of the planner in $folder" >&2
    exit 1
  }
  unmarked=$(cd "$folder" && sh -c "$link -Wl,-z,cet-report=warning" 2>&1 |
    sed -n 's/^.*: \([^ ]*\): warning: missing \(IBT\|SHSTK\|IBT and SHSTK\) propert.*$/\1/p' |
    sort -u)
  rm -f "$folder/planner.cet-report"
  others=$(grep -v -E '/(crt1|rcrt1|Scrt1|crti|crtn)\.o$|/libc(_nonshared)?\.a\([^)]*\)$' \
    <<<"$unmarked" || true)
  if readelf -nW "$program" | grep -q 'x86 feature: IBT, SHSTK'; then
    marked=yes
  fi
  if [ -n "$others" ]; then
    echo "release.sh: $program: objects without the CET marks beyond the C library's:" >&2
    echo "$others" >&2
    exit 1
  fi
  if [ -z "$unmarked" ] && [ "$marked" = no ]; then
    echo "release.sh: $program: every object is marked for CET, the program is not" >&2
    exit 1
  fi
  if [ -n "$unmarked" ] && [ "$marked" = yes ]; then
    echo "release.sh: $program: marked for CET, though objects it holds are not:" >&2
    echo "$unmarked" >&2
    exit 1
  fi
  if [ "$marked" = yes ]; then
    step "  marked for CET (IBT, SHSTK)"
  else
    step "  not marked for CET: the C library's objects lack the marks," \
      "$(grep -c . <<<"$unmarked") of them ($(sed 's|.*/||; s|(.*||' <<<"$unmarked" |
        sort | uniq -c | awk '{printf "%s%s%s", sep, ($1 > 1 ? $1 " of " : ""), $2; sep = ", "}'))"
  fi
}

# beyond_checked SYSTEM OBJDUMP PROGRAM ARCH: fails unless PROGRAM, before
# it is stripped, shows what beyond_debian adds, where x86-64 code shows it
# (OBJDUMP reads it): the planner's own functions that grow the stack by a
# page or more probe each page as they do (at least one does); and for
# Linux, each of them whose address the program takes (in its data, as a
# relocation: a table of virtual functions, say; or in its code) begins
# with an end-branch, as a function that an indirect branch may reach must
# (the compiler leaves it out of those only ever called directly).
beyond_checked() {
  local system=$1 objdump=$2 program=$3
  case $4 in
    x86_64 | amd64) ;;
    *) return 0 ;;
  esac
  local counts
  counts=$({
    if [ "$system" = linux ]; then
      readelf -rW "$program" | awk '$3 == "R_X86_64_RELATIVE" { print "taken", $NF }'
    fi
    "$objdump" -d -C --no-show-raw-insn "$program"
  } | awk '
    function bare(address) { sub(/^0+/, "", address); return address }
    $1 == "taken" { taken[bare($2)] = 1; next }
    /^[0-9a-f]+ <.*>:$/ { at = bare($1); ours = index($0, "<planner::") > 0; first = ours; next }
    ours && first && /:\t/ { functions++; branched[at] = ($0 ~ /endbr64/); first = 0 }
    /\tlea .*# [0-9a-f]+ </ { target = $0; sub(/.*# /, "", target); sub(/ .*/, "", target)
      taken[bare(target)] = 1 }
    ours && /sub +\$0x1000,%rsp/ { pages++ }
    ours && /or[q]? +\$0x0,\(%rsp\)/ { probes++ }
    END {
      for (at in branched) {
        branches += branched[at]
        if (at in taken) { reached++; if (!branched[at]) unbranched++ }
      }
      print functions + 0, branches + 0, reached + 0, unbranched + 0, pages + 0, probes + 0
    }')
  local functions branches reached unbranched pages probes
  read -r functions branches reached unbranched pages probes <<<"$counts"
  if [ "$probes" -eq 0 ] || [ "$probes" -lt "$pages" ]; then
    echo "release.sh: $program: $pages pages of stack taken, $probes probed" >&2
    exit 1
  fi
  [ "$system" = linux ] || return 0
  if [ "$reached" -eq 0 ] || [ "$unbranched" -gt 0 ]; then
    echo "release.sh: $program: $unbranched of the $reached planner's functions whose address" \
      "it takes begin with no end-branch" >&2
    exit 1
  fi
  step "  end-branches: $branches of the planner's $functions functions begin with one," \
    "each of the $reached whose address the program takes among them"
}

# static_program PLATFORM ARCH HOW: the statically linked program for Linux
# on ARCH, planner-VERSION-linux-ARCH.tar.gz, hardened as Debian's packages
# are, and beyond_debian: static-pie, or when HOW is "static" (a toolchain
# without static-pie) at fixed addresses.
static_program() {
  local platform=$1 arch=$2 how=$3 link=-static-pie position=-fPIE
  if [ "$how" = static ]; then
    link=-static position=
  fi
  step "linux-$arch, statically linked ($link)"
  # shellcheck disable=SC2046 # no arguments at all for the native compiler
  build "linux-$arch" planner $(toolchain "$platform") -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$(debian_flags "$platform" CPPFLAGS) $(debian_flags "$platform" CXXFLAGS) $(beyond_debian linux "$arch") $position $prefixmap" \
    -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags "$platform" LDFLAGS) $link"
  local folder=$work/tar-$arch/$name
  mkdir -p "$folder"
  install -m 0755 "$work/linux-$arch/planner" "$folder/planner"
  stack_protected "linux-$arch" "$folder/planner"
  beyond_checked linux "$(tool "linux-$arch" OBJDUMP)" "$folder/planner" "$arch"
  case $arch in
    x86_64) cet_checked "$work/linux-$arch" "$folder/planner" ;;
  esac
  "$(tool "linux-$arch" STRIP)" --strip-all "$folder/planner"
  install -m 0644 "$src/doc/planner.1" "$src/README.md" "$src/LICENSE" "$folder/"
  python3 "$src/tools/archive.py" tar "$folder" "$work/tar-$arch.tar"
  gzip -9n <"$work/tar-$arch.tar" >"$dist/$name-linux-$arch.tar.gz"
}

# windows_zip PLATFORM ARCH: planner.exe with its README and licence,
# planner-VERSION-windows-ARCH.zip, with the stack protector and
# beyond_debian (and the linker's address randomisation and no-execute data,
# its defaults).
windows_zip() {
  local platform=$1 arch=$2
  step "windows-$arch"
  build "windows-$arch" planner "$(toolchain "$platform")" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-fstack-protector-strong $(beyond_debian windows "$arch") $prefixmap" \
    -DCMAKE_EXE_LINKER_FLAGS="-fstack-protector-strong -Wl,--no-insert-timestamp"
  local folder=$work/zip-$arch/$name
  mkdir -p "$folder"
  install -m 0755 "$work/windows-$arch/planner.exe" "$folder/planner.exe"
  stack_protected "windows-$arch" "$folder/planner.exe"
  beyond_checked windows "$(tool "windows-$arch" OBJDUMP)" "$folder/planner.exe" "$arch"
  "$(tool "windows-$arch" STRIP)" --strip-all "$folder/planner.exe"
  crlf "$src/README.md" >"$folder/README.txt"
  crlf "$src/LICENSE" >"$folder/LICENSE.txt"
  python3 "$src/tools/archive.py" zip "$folder" "$dist/$name-windows-$arch.zip"
}

# debian_build FOLDER LOG ARGUMENTS...: dpkg-buildpackage -us -uc ARGUMENTS in
# FOLDER, its output in LOG (and shown if it fails). The package's times come
# from its debian/changelog, as in any rebuild of the source package.
debian_build() {
  local folder=$1 log=$2
  shift 2
  (cd "$folder" && env -u SOURCE_DATE_EPOCH \
    DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" \
    dpkg-buildpackage -us -uc "$@") >"$log" 2>&1 || {
    cat "$log"
    exit 1
  }
}

# debian_packages ARCH...: the Debian source package planner_VERSION.dsc with
# its .tar.xz and, built from it as Debian's build daemons build, the binary
# package planner_VERSION_ARCH.deb for each ARCH: natively for the machine's
# own architecture, with the unit tests and transcripts (unless
# DEB_BUILD_OPTIONS holds nocheck), and cross-built with the cross and nocheck
# profiles for any other. debhelper does the work: the flags, stripping, the
# dependencies (dpkg-shlibdeps, from the symbols files of the libraries of
# the package's architecture) and the packing. The source package's changelog
# names the commit. Into $dist, and into $dist/upload what an archive takes:
# the same files with each build's .changes and .buildinfo and debug symbols.
debian_packages() {
  local folder=$work/debian native arch tree built
  native=$(dpkg-architecture -qDEB_BUILD_ARCH)
  mkdir -p "$folder/upload"
  git -C "$top" -c tar.umask=0022 archive --format=tar --prefix="planner-$version/" HEAD |
    tar -x -C "$folder"
  perl -0pi -e "s/\n\n -- /\n  * Built from commit $commit.\n\n -- /" \
    "$folder/planner-$version/debian/changelog"
  step "planner_$version.dsc"
  debian_build "$folder/planner-$version" "$folder/source.log" -S
  for arch in "$@"; do
    step "planner_${version}_$arch.deb"
    tree=$folder/$arch/planner-$version
    mkdir -p "$folder/$arch"
    dpkg-source -x "$folder/planner_$version.dsc" "$tree" >"$folder/$arch.log" 2>&1 || {
      cat "$folder/$arch.log"
      exit 1
    }
    if [ "$arch" = "$native" ]; then
      debian_build "$tree" "$folder/$arch.log" -b
      # What beyond_debian adds, as debian/rules adds it too, and its marking.
      built=$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
      beyond_checked linux objdump "$built/planner" "$arch"
      case $arch in
        amd64) cet_checked "$built" "$tree/debian/planner/usr/bin/planner" ;;
      esac
    else
      DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
        debian_build "$tree" "$folder/$arch.log" -b -a"$arch" -Pcross,nocheck
    fi
    cp "$folder/$arch/planner_${version}_$arch.deb" "$dist/"
    cp "$folder/$arch"/*.deb "$folder/$arch"/*.changes "$folder/$arch"/*.buildinfo "$folder/upload/"
  done
  cp "$folder/planner_$version.dsc" "$folder/planner_$version.tar.xz" "$dist/"
  cp "$folder/planner_$version"[._]* "$folder/upload/"
  mv "$folder/upload" "$dist/upload"
}

# browser_page PLATFORM: the page, planner-VERSION.html. It is built by
# Debian 12's own node, whatever node the machine has: the page holds data
# deflated by node's zlib, which is Debian's in Debian's node, and a node
# from elsewhere may bring a zlib of its own that deflates otherwise
# (nodesource's node 20 does).
browser_page() {
  local node_version node
  step "$name.html"
  node_version=$(debian_node_version)
  node=$(debian_node "$work/debian-node" "$node_version")
  build page page "$(toolchain "$1")" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$prefixmap" \
    -Dplanner_node="$node"
  install -m 0644 "$work/page/planner.html" "$dist/$name.html"
}

# --- What the table ships --------------------------------------------------------

while read -r platform arch how; do
  static_program "$platform" "$arch" "$how"
done < <(releases tar)
while read -r platform arch _; do
  windows_zip "$platform" "$arch"
done < <(releases zip)
# shellcheck disable=SC2046 # one architecture a word
debian_packages $(releases deb | awk '{print $2}')
while read -r platform _ _; do
  browser_page "$platform"
done < <(releases page)

# --- The sources ------------------------------------------------------------------

step "$name-source.tar.gz"
# As every other archive: 644 for files, 755 for folders and programs (git's
# own default, a umask of 002, would make them writable by the group).
git -C "$top" -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD |
  gzip -9n >"$dist/$name-source.tar.gz"

artifacts=$(cd "$dist" && find . -maxdepth 1 -type f -printf '%P\n' | sort)
# shellcheck disable=SC2086 # one artifact a word: their names have no blanks
(cd "$dist" && sha256sum $artifacts >SHA256SUMS)
step "done:"
cat "$dist/SHA256SUMS"
