#!/usr/bin/env bash
# The release, built twice and taken apart: two clones of the repository in
# different folders run tools/release.sh at different times, with different
# umasks, time zones and locales, and must give the same SHA256SUMS (when
# they do not, diffoscope says what differs). The second skips the Debian
# package's own tests (DEB_BUILD_OPTIONS=nocheck), which must not change a
# byte of it. Then every artifact of the first is checked as a user would
# meet it, each platform's under its runner (cmake/platforms.txt):
#   - sha256sum -c SHA256SUMS passes;
#   - each static program is statically linked (file says so) and prints a
#     transcript with no library at hand: the native one after chroot into a
#     folder that holds nothing else, the others under their runner (qemu-user
#     without -L);
#   - the Windows zip's planner.exe prints a transcript under its runner, Wine;
#   - the Debian source package holds the committed tree and nothing else,
#     and keeps what a build leaves in a checkout out; lintian --pedantic
#     finds nothing in it, the .debs and the builds' .changes; each .deb's
#     dependencies name the packages of its own architecture and its
#     changelog the commit; unpacked, each prints a transcript, and
#     autopkgtest passes against the native one, installed on this machine
#     (the null runner; it is removed again afterwards);
#   - every program is hardened, as its headers show: a static-pie program
#     is position independent with read-only relocations bound at start-up,
#     a static one has read-only relocations, a packaged one passes
#     hardening-check (PIE, stack protector, RELRO and BIND_NOW), and
#     planner.exe has address randomisation with high entropy
#     and no-execute data; on x86-64 each also probes its stack as it grows
#     it by pages (stack clash protection), and each Linux one has
#     end-branches and is marked for CET (IBT and SHSTK, as readelf -n
#     shows) exactly when this toolchain marks a program linked the same
#     way: Debian 12's does not, as its C library's objects are not marked,
#     and a program marked all the same would claim what is not there
#     (tools/release.sh itself refuses a static program or planner.exe
#     whose own code has no stack protector, or on x86-64 no probe, or on
#     Linux a function whose address it takes without an end-branch, before
#     it strips them of the symbols that show it, and names the objects
#     that keep a Linux program on x86-64 from its CET mark);
#   - the page is the page the build makes, with its policy, from the npm
#     packages as the lockfile pins them, not a work tree's.
#
#   release_test.sh REPOSITORY FOLDER
set -euo pipefail
shopt -s inherit_errexit
repository=$(realpath "$1")
folder=$(realpath -m "$2")
transcripts=$folder/transcripts
# shellcheck source=tools/project.sh
source "$repository/tools/project.sh"

rm -rf "$folder"
mkdir -p "$folder/first" "$folder/second/somewhere/else"
bash "$repository/tests/make_transcripts.sh" "$transcripts"
git clone -q "$repository" "$folder/first/planner"
git clone -q "$repository" "$folder/second/somewhere/else/planner"
# The first work tree holds a changed npm package, as a work tree may: the
# release must not take it (both builds would then differ, and the page would
# hold the change).
tampered=$folder/first/planner/web/node_modules/uplot/dist
mkdir -p "$tampered"
echo "/* a changed uPlot */" >"$tampered/uPlot.iife.min.js"

echo "release, first build"
(umask 022 && cd "$folder/first/planner" && TZ=UTC LC_ALL=C bash tools/release.sh "$folder/first/dist") \
  >"$folder/first.log" 2>&1 || {
  cat "$folder/first.log"
  exit 1
}
sleep 1 # another second: a time that leaks into an artifact shows
echo "release, second build: another folder, umask 077, another time zone and locale, nocheck"
(umask 077 && cd "$folder/second/somewhere/else/planner" &&
  TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=de_DE.UTF-8 DEB_BUILD_OPTIONS=nocheck \
    bash tools/release.sh "$folder/second/dist") \
  >"$folder/second.log" 2>&1 || {
  cat "$folder/second.log"
  exit 1
}

dist=$folder/first/dist
if ! cmp -s "$dist/SHA256SUMS" "$folder/second/dist/SHA256SUMS"; then
  echo "the two builds differ:"
  diff "$dist/SHA256SUMS" "$folder/second/dist/SHA256SUMS" || true
  while read -r _ artifact; do
    if ! cmp -s "$dist/$artifact" "$folder/second/dist/$artifact"; then
      diffoscope --no-progress --text - "$dist/$artifact" "$folder/second/dist/$artifact" |
        head -80 || true
    fi
  done <"$dist/SHA256SUMS"
  exit 1
fi
echo "the two builds are the same, bit for bit:"
(cd "$dist" && sha256sum -c SHA256SUMS)
ls -l "$dist"

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# transcript [--crlf] NAME COMMAND...: the transcript case NAME through
# COMMAND, by the transcripts' own runner.
transcript() {
  local crlf=()
  if [ "$1" = --crlf ]; then
    crlf=(--crlf)
    shift
  fi
  local name=$1
  shift
  if bash "$repository/tests/run_transcript.sh" "${crlf[@]}" "$transcripts/$name" "$@"; then
    echo "ok: $name from $*"
  else
    fail "$* printed other than $name.out"
  fi
}

version=$(project_version)
name=planner-$version
unpacked=$folder/unpacked
mkdir -p "$unpacked"

# runner PLATFORM: the command that runs one of its programs, if any.
runner() {
  local runner
  runner=$(platform_field "$1" runner)
  if [ "$runner" != - ]; then
    echo "$runner"
  fi
}

# cet_marked PROGRAM: whether PROGRAM is marked for CET, both its indirect
# branch tracking and its shadow stack.
cet_marked() { readelf -nW "$1" | grep -q 'x86 feature: IBT, SHSTK'; }

# cet_markable KIND: whether this machine's toolchain marks for CET a C++
# program of KIND (static-pie, static or packaged) built with
# -fcf-protection: whether the start files and C library that such a link
# takes are marked (Debian 12's are not). Worked out once for each kind.
declare -A cet_markable_kinds=()
cet_markable() {
  if [ -z "${cet_markable_kinds[$1]:-}" ]; then
    local link=(-pie -fPIE) probe=$folder/cet-probe-$1
    case $1 in
      static-pie) link=(-static-pie -fPIE) ;;
      static) link=(-static) ;;
    esac
    echo '#include <string>
int main(int count, char**) { return static_cast<int>(std::to_string(count).size()); }' |
      g++ -x c++ -O2 -fcf-protection "${link[@]}" - -o "$probe"
    cet_markable_kinds[$1]=no
    if cet_marked "$probe"; then
      cet_markable_kinds[$1]=yes
    fi
  fi
  [ "${cet_markable_kinds[$1]}" = yes ]
}

# hardened WHAT PROGRAM KIND ARCH: checks the headers of PROGRAM, a program
# of KIND (static-pie, static, packaged or windows) for ARCH, and adds a row
# to the hardening table. On x86-64 its code shows stack clash protection
# (a page-by-page probe as a function takes a page or more of stack), and a
# Linux one's end-branches at function entries (Debian's own libraries have
# a few dozen, a program built with -fcf-protection over a hundred) and its
# CET mark, which it must have exactly when cet_markable.
hardened() {
  local what=$1 program=$2 kind=$3 arch=$4 found=() wanted=()
  case $kind in
    static-pie | static)
      readelf -hW "$program" | grep -q 'Type: *DYN' && found+=(PIE)
      readelf -lW "$program" | grep -q GNU_RELRO && found+=(RELRO)
      readelf -dW "$program" 2>/dev/null | grep -q 'FLAGS.*BIND_NOW' && found+=(BIND_NOW)
      if [ "$kind" = static-pie ]; then
        wanted=(PIE RELRO BIND_NOW)
      else
        wanted=(RELRO)
      fi
      ;;
    packaged)
      # Fortified functions show only where a call is checked as it runs: the
      # planner's few calls are all proven safe as they are compiled, so
      # hardening-check cannot tell, and only reports it.
      wanted=(PIE "stack protector" RELRO BIND_NOW)
      local report
      report=$(hardening-check --nocfprotection "$program" 2>&1 || true)
      grep -q 'Position Independent Executable: yes' <<<"$report" && found+=(PIE)
      grep -q 'Stack protected: yes' <<<"$report" && found+=("stack protector")
      grep -q 'Fortify Source functions: yes' <<<"$report" && found+=(fortify)
      grep -q 'Read-only relocations: yes' <<<"$report" && found+=(RELRO)
      grep -q 'Immediate binding: yes' <<<"$report" && found+=(BIND_NOW)
      ;;
    windows)
      wanted=(DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT)
      local characteristics
      characteristics=$(objdump -p "$program" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
      for property in "${wanted[@]}"; do
        grep -qw "$property" <<<"$characteristics" && found+=("$property")
      done
      ;;
  esac
  case $arch in
    x86_64 | amd64)
      wanted+=("stack clash")
      local code
      code=$(objdump -d --no-show-raw-insn "$program")
      # shellcheck disable=SC2016 # an instruction's operands, not the shell's
      grep -Eq 'or[q]? +\$0x0,\(%rsp\)' <<<"$code" && found+=("stack clash")
      if [ "$kind" != windows ]; then
        wanted+=(end-branches)
        [ "$(grep -c endbr64 <<<"$code")" -ge 100 ] && found+=(end-branches)
        if cet_markable "$kind"; then
          wanted+=("CET marked")
          cet_marked "$program" && found+=("CET marked")
        elif cet_marked "$program"; then
          fail "$what is marked for CET, though this toolchain marks no program linked so:" \
            "a mark forced over objects built without it"
        else
          found+=("(no CET mark)")
        fi
        cet_notes+=("$(printf '%-28s %s' "$what" \
          "$(readelf -nW "$program" | sed -n 's/.*Properties: *//p' | paste -sd ';')")")
      fi
      ;;
  esac
  local property missing=()
  for property in "${wanted[@]}"; do
    [[ " ${found[*]} " == *" $property "* ]] || missing+=("$property")
  done
  hardening+=("$(printf '%-28s %-11s %s' "$what" "$kind" "${found[*]}")")
  if [ ${#missing[@]} -gt 0 ]; then
    fail "$what is not hardened: no ${missing[*]}"
  fi
}
hardening=()
cet_notes=()

# A static program: nothing but itself in a root of its own natively, and no
# library at hand under its runner.
while read -r platform arch how; do
  tar -xzf "$dist/$name-linux-$arch.tar.gz" -C "$unpacked" --one-top-level="$arch"
  program=$unpacked/$arch/$name/planner
  for file in planner planner.1 README.md LICENSE; do
    [ -f "$unpacked/$arch/$name/$file" ] || fail "$name-linux-$arch.tar.gz has no $file"
  done
  description=$(file -b "$program")
  case $description in
    *"statically linked"* | *"static-pie linked"*) echo "ok: $arch: $description" ;;
    *) fail "$arch: not statically linked: $description" ;;
  esac
  if [ "$how" = static ]; then
    hardened "$name-linux-$arch" "$program" static "$arch"
  else
    hardened "$name-linux-$arch" "$program" static-pie "$arch"
  fi
  if [ "$platform" = native ]; then
    root=$folder/root-$arch
    mkdir -p "$root"
    cp "$program" "$root/planner"
    if [ "$(id -u)" -eq 0 ]; then
      transcript suggested_two_cycles chroot "$root" /planner
    else
      transcript suggested_two_cycles unshare --map-root-user chroot "$root" /planner
    fi
  else
    # shellcheck disable=SC2046 # the runner's words
    transcript suggested_with_model $(runner "$platform") "$program"
  fi
done < <(releases tar)

while read -r platform arch _; do
  zip=$dist/$name-windows-$arch.zip
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$zip" "$unpacked/windows-$arch"
  for file in planner.exe README.txt LICENSE.txt; do
    [ -f "$unpacked/windows-$arch/$name/$file" ] || fail "$(basename "$zip") has no $file"
  done
  grep -q $'\r$' "$unpacked/windows-$arch/$name/LICENSE.txt" ||
    fail "LICENSE.txt does not end its lines in CR LF"
  hardened "$name-windows-$arch" "$unpacked/windows-$arch/$name/planner.exe" windows "$arch"
  # shellcheck disable=SC2046 # the runner's words
  transcript --crlf suggested_with_model env WINEDEBUG=-all $(runner "$platform") \
    "$unpacked/windows-$arch/$name/planner.exe"
done < <(releases zip)

# debian_source: the source package holds the committed tree and nothing
# else (dpkg-source leaves the .gitignore files out); built again in a
# checkout where a developer has built and run everything, it still does.
debian_source() {
  local listed expected checkout=$folder/checkout leak
  expected=$(git -C "$repository" ls-tree -r --name-only HEAD | grep -v -E '(^|/)\.gitignore$')
  listed=$(tar -tJf "$dist/planner_$version.tar.xz" | sed -e 's|^[^/]*/||' -e '/\/$/d' -e '/^$/d')
  if [ "$(sort <<<"$expected")" = "$(sort <<<"$listed")" ]; then
    echo "ok: planner_$version.tar.xz holds the committed tree"
  else
    fail "planner_$version.tar.xz is not the committed tree (< committed, > in the package):"
    diff <(sort <<<"$expected") <(sort <<<"$listed") | grep '^[<>]' | head -20 || true
  fi
  mkdir -p "$checkout"
  dpkg-source -x "$dist/planner_$version.dsc" "$checkout/planner" >/dev/null 2>&1
  for leak in .git build build-wasm obj-x86_64-linux-gnu dist web/node_modules/uplot .cache; do
    mkdir -p "$checkout/planner/$leak"
    echo leak >"$checkout/planner/$leak/leak"
  done
  echo leak >"$checkout/planner/compile_commands.json"
  (cd "$checkout" && dpkg-source -b planner >/dev/null 2>&1)
  leak=$(tar -tJf "$checkout/planner_$version.tar.xz" | grep -E '/leak$|compile_commands' || true)
  if [ -n "$leak" ]; then
    fail "a source package built in a checkout takes in what builds left there:"
    echo "$leak"
  else
    echo "ok: a source package built in a checkout leaves out its build folders and npm packages"
  fi
}

# debian_lintian: lintian --pedantic on the source package, the .debs and
# the builds' .changes finds no error, no warning and no pedantic tag.
debian_lintian() {
  local report
  report=$(cd "$dist" && { lintian --pedantic --display-info --show-overrides \
    "planner_$version.dsc" planner_"$version"_*.deb upload/*.changes 2>&1 || true; })
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  [ -z "$report" ] || echo "$report"
  if grep -qE '^[EWP]: ' <<<"$report"; then
    fail "lintian --pedantic finds errors, warnings or pedantic tags"
  else
    echo "ok: lintian --pedantic finds no error, no warning and no pedantic tag"
  fi
}

# debian_package ARCH: the .deb's files, its dependencies (worked out for
# ARCH: no cross package among them) and the commit in its changelog.
debian_package() {
  local arch=$1 package depends
  package=planner_${version}_$arch.deb
  dpkg-deb -x "$dist/$package" "$unpacked/deb-$arch"
  for file in usr/bin/planner usr/share/man/man1/planner.1.gz usr/share/doc/planner/copyright \
    usr/share/doc/planner/changelog.gz; do
    [ -f "$unpacked/deb-$arch/$file" ] || fail "$package has no $file"
  done
  depends=$(dpkg-deb -f "$dist/$package" Depends)
  echo "$package: Depends: $depends"
  case $depends in
    *-cross* | *:"$arch"*) fail "$package depends on packages that are not $arch's: $depends" ;;
    *"libc6 (>= "*) ;;
    *) fail "$package: no versioned dependency on libc6" ;;
  esac
  zcat "$unpacked/deb-$arch/usr/share/doc/planner/changelog.gz" | grep -q "commit $commit\." ||
    fail "the changelog of $package does not name the commit $commit"
}

# debian_autopkgtest ARCH: debian/tests against the package for ARCH, the
# machine's own, which the null runner installs on this machine; it is
# removed again afterwards.
debian_autopkgtest() {
  local arch=$1 sudo=() status=0 log=$folder/autopkgtest.log
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [ "$(dpkg-query -W -f='${db:Status-Status}' planner 2>/dev/null)" = installed ]; then
    fail "planner is installed on this machine, and autopkgtest would replace it: apt remove planner"
    return
  fi
  "${sudo[@]}" autopkgtest --no-built-binaries "$dist/planner_${version}_$arch.deb" \
    "$dist/planner_$version.dsc" -- null >"$log" 2>&1 || status=$?
  "${sudo[@]}" dpkg --remove planner >/dev/null 2>&1 || true
  if [ "$status" -eq 0 ]; then
    echo "ok: autopkgtest passes against planner_${version}_$arch.deb:"
    sed -n '/@@@@ summary$/,/^autopkgtest \[/p' "$log" | sed -e '1d' -e '$d'
  else
    tail -40 "$log"
    fail "autopkgtest ended with status $status"
  fi
}

commit=$(git -C "$repository" rev-parse --short=12 HEAD)
debian_source
debian_lintian
while read -r platform arch _; do
  debian_package "$arch"
  hardened "planner_${version}_$arch.deb" "$unpacked/deb-$arch/usr/bin/planner" packaged "$arch"
  if [ "$platform" = native ]; then
    transcript suggested_with_model "$unpacked/deb-$arch/usr/bin/planner"
    debian_autopkgtest "$arch"
  else
    # shellcheck disable=SC2046 # the runner's words
    transcript suggested_with_model $(runner "$platform") -L "/usr/$platform" \
      "$unpacked/deb-$arch/usr/bin/planner"
  fi
done < <(releases deb)

echo "the hardening of every program:"
printf '  %s\n' "${hardening[@]}"
echo "the properties readelf -n shows of each Linux program on x86-64:"
printf '  %s\n' "${cet_notes[@]}"

if [ -n "$(releases page)" ]; then
  grep -q "connect-src 'none'" "$dist/$name.html" || fail "$name.html has no policy forbidding connections"
  if grep -q "a changed uPlot" "$dist/$name.html"; then
    fail "$name.html holds the work tree's changed npm package"
  fi
fi

tar -xzf "$dist/$name-source.tar.gz" -C "$unpacked"
[ -f "$unpacked/$name/LICENSE" ] || fail "the source archive has no LICENSE"

# Every archive's entries are 644, or 755 for folders and programs, whatever
# the umask or the tool that wrote it.
for archive in "$dist"/*.tar.gz "$dist"/*.tar.xz; do
  odd=$(tar -tvf "$archive" | awk '$1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxrwxrwx)$/' |
    head -3)
  [ -z "$odd" ] || fail "$(basename "$archive") holds entries of other modes: $odd"
done

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "the release checks passed"
