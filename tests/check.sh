#!/usr/bin/env bash
# The whole test run, from a fresh Debian machine:
#   0. installs what the machine lacks (apt-get, only for what is missing;
#      for another architecture's libraries, such as the arm64 ones the
#      Debian package is cross-built with, it first adds that architecture
#      to dpkg's, and says so), then fails, naming it, if a tool is still
#      missing: no test is skipped (every build is configured with
#      PLANNER_REQUIRE_ALL_TESTS, so a test whose tool is missing fails the
#      configuration);
#   1. style: clang-format, shellcheck, prettier and eslint, black and flake8;
#   2. g++ -O2, warnings as errors: unit tests, transcripts, the reference
#      model, the differential test, hostile input, failing surroundings,
#      install, the terminal, start-up and instruction count;
#   3. g++ -O0 with AddressSanitizer and UndefinedBehaviorSanitizer: the same
#      but the start-up and instruction counts;
#   4. clang++ -O2, warnings as errors: the same as 2, so that no number
#      depends on the compiler or the optimisation level;
#   5. every other platform of cmake/platforms.txt (Linux i686, aarch64,
#      armhf and s390x, Windows x86-64 and wasm32), cross-built and run under
#      its runner (qemu-user, Wine, node): unit tests, transcripts and the
#      differential test; for wasm32 also the node host's failing streams,
#      the page in headless Chromium, its sessions in Chromium, Firefox ESR
#      and WebKitGTK, and Orca reading it in Firefox; then what node runs of
#      them (all but Orca) again, on Debian 12's own node, whatever node the
#      machine has: unpacked from Debian's packages into the build folder,
#      never installed;
#   6. the release, built twice from two clones and compared bit for bit,
#      then each artifact checked as a user meets it, the Debian packages by
#      lintian and autopkgtest too (tests/release_test.sh);
#   7. the libFuzzer targets, side by side for PLANNER_FUZZ_SECONDS (60)
#      from the seed corpus and the suggested answers, after a planted
#      signed overflow has failed its run (tests/fuzz/run.sh); what they
#      reach stays in the build folder, and tests/fuzz/merge_corpus.sh adds
#      it to the corpus for a commit.
# Build folders go under PLANNER_BUILD (default: build/ in the repository).
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/.." && pwd)
builds=${PLANNER_BUILD:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${PLANNER_FUZZ_SECONDS:-60}
# What the checkout holds as the run starts: the run leaves it so.
checkout_before=$(git -C "$top" status --porcelain --untracked-files=all 2>/dev/null || true)

stage() {
  echo
  echo "=== $* ($((SECONDS / 60)) min $((SECONDS % 60)) s into the run) ==="
}

# --- 0. What the run needs -------------------------------------------------

# shellcheck source=tools/project.sh
source "$top/tools/project.sh"

# Each requirement is three words: how to check (command, file or probe), what
# to check (a command on PATH, a file, or a function here that succeeds when
# the tool works) and the Debian package that provides it.
requirements=(
  command cmake cmake
  command make make
  command g++ g++
  command clang++ clang
  command clang-format clang-format
  command shellcheck shellcheck
  command black black
  command flake8 flake8
  command tmux tmux
  command python3 python3
  command groff groff-base
  command valgrind valgrind
  command git git
  command perl perl-base
  command gzip gzip
  command dpkg-deb dpkg
  file /usr/bin/time time
  file /usr/include/gtest/gtest.h libgtest-dev
  file /usr/src/googletest/CMakeLists.txt googletest
  file /usr/include/benchmark/benchmark.h libbenchmark-dev
  probe clang_runtime libclang-rt-dev
  command node nodejs
  command npm npm
  command dpkg-shlibdeps dpkg-dev
  command dh debhelper
  command autopkgtest autopkgtest
  command lintian lintian
  command hardening-check devscripts
  command pdftotext poppler-utils
  command pdftoppm poppler-utils
  command mandoc mandoc
  command man man-db
  command diffoscope diffoscope-minimal
  command file file
  command unshare util-linux
  command firefox-esr firefox-esr
  command WebKitWebDriver webkit2gtk-driver
  command xvfb-run xvfb
  command xauth xauth
  file /usr/lib/python3/dist-packages/gi/__init__.py python3-gi
  package gir1.2-webkit2-4.1 gir1.2-webkit2-4.1
  command orca orca
  command speech-dispatcher speech-dispatcher
  file /usr/libexec/at-spi-bus-launcher at-spi2-core
  command dbus-run-session dbus-daemon
  command xdotool xdotool
)
# Debian 12's own node, on which the node tests run too (debian_node, in
# tools/project.sh),
# links these libraries and reads parts of itself from /usr/share/nodejs,
# where these node-* packages put them: Debian's nodejs brings them all, a
# node from elsewhere may not.
for package in libbrotli1 libc-ares2 libicu72 libnghttp2-14 libssl3 libuv1 \
  node-acorn node-cjs-module-lexer node-undici; do
  requirements+=(package "$package" "$package")
done
# Every platform's own packages, from the table.
while read -r platform; do
  for package in $(platform_field "$platform" packages | tr ',' ' '); do
    requirements+=(package "$package" "$package")
  done
done < <(platforms)

# clang's runtime for the sanitizers and libFuzzer links a fuzz target.
clang_runtime() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cc"
  local status=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" \
    >/dev/null 2>&1 || status=1
  rm -rf "$probe"
  return $status
}

# present HOW WHAT: whether the requirement is met.
present() {
  case $1 in
    command) command -v "$2" >/dev/null 2>&1 ;;
    file) test -e "$2" ;;
    probe) "$2" ;;
    # A package installed for two architectures (libssl3 and libssl3:arm64)
    # has a status for each.
    package) dpkg-query -W -f '${db:Status-Status}\n' "$2" 2>/dev/null | grep -x installed >/dev/null ;;
  esac
}

# missing: the packages of the requirements that are not met, one a line.
missing() {
  local i
  for ((i = 0; i < ${#requirements[@]}; i += 3)); do
    if ! present "${requirements[i]}" "${requirements[i + 1]}"; then
      echo "${requirements[i + 2]}"
    fi
  done | sort -u
}

mapfile -t packages < <(missing)
if [ ${#packages[@]} -gt 0 ]; then
  echo "installing: ${packages[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Another architecture's packages (PACKAGE:ARCH) come through multiarch,
  # once dpkg knows that architecture.
  for arch in $(printf '%s\n' "${packages[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
      echo "this machine's dpkg now has the architecture $arch too (dpkg --add-architecture $arch):" \
        "apt fetches its package lists, for its libraries; to undo, remove the $arch packages," \
        "then dpkg --remove-architecture $arch"
    fi
  done
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${packages[@]}"
  mapfile -t packages < <(missing)
  if [ ${#packages[@]} -gt 0 ]; then
    echo "still missing after installing, so tests would be skipped: ${packages[*]}"
    exit 1
  fi
fi

# --- The steps -------------------------------------------------------------

# configure FOLDER CMAKE_ARGS...: configures a build folder, with every test
# whose tool is there: a missing one fails the configuration. The reference
# model's outputs for the differential test are worked out once, for every
# build and platform.
configure() {
  local folder=$1
  shift
  cmake -S "$top" -B "$folder" -DPLANNER_REQUIRE_ALL_TESTS=ON \
    -DPLANNER_REFERENCE_CACHE="$builds/reference-outputs" "$@" >/dev/null
}

# build_and_test FOLDER: builds a configured folder and runs ctest there.
build_and_test() {
  cmake --build "$1" -j "$jobs"
  (cd "$1" && ctest --output-on-failure -j "$jobs")
}

stage "npm packages of the page, as package-lock.json pins them"
(cd "$top/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
  npm ci --no-audit --no-fund)

stage "style: clang-format, shellcheck, prettier, eslint, black and flake8"
mapfile -t sources < <(cd "$top" && git ls-files '*.cc' '*.h')
(cd "$top" && clang-format --dry-run -Werror "${sources[@]}")
mapfile -t scripts < <(cd "$top" && git ls-files '*.sh' .ci/run debian/tests/transcripts)
(cd "$top" && shellcheck -x "${scripts[@]}")
mapfile -t javascript < <(cd "$top" && git ls-files '*.js')
(cd "$top" && web/node_modules/.bin/prettier --check --log-level warn "${javascript[@]}")
(cd "$top" && web/node_modules/.bin/eslint --max-warnings 0 "${javascript[@]}")
mapfile -t python < <(cd "$top" && git ls-files '*.py')
(cd "$top" && black --check --quiet "${python[@]}" && flake8 "${python[@]}")
echo "${#sources[@]} C++ files formatted, ${#scripts[@]} shell scripts clean," \
  "${#javascript[@]} JavaScript and ${#python[@]} Python files formatted and clean"

stage "g++ -O2"
CXX=g++ configure "$builds" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
build_and_test "$builds"

stage "g++ -O0 with AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
CXX=g++ configure "$builds/sanitize" -DCMAKE_BUILD_TYPE=Debug -DPLANNER_WERROR=ON \
  -DPLANNER_SANITIZE=ON
build_and_test "$builds/sanitize"
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "clang++ -O2"
CXX=clang++ configure "$builds/clang" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
build_and_test "$builds/clang"

# prepare_runner RUNNER: readies the runner of a platform's programs. Wine
# keeps its settings in a folder of the build's own, made once here, and
# runs one server for the whole run: left to itself it stops a few seconds
# after its last program, and a program that starts just then loses its
# connection ("wine client error: recvmsg: Connection reset by peer"). Its
# services start here too, holding no pipe of a test's, or the test would
# never end. The server is stopped at the end, so that nothing lingers.
prepare_runner() {
  case $(basename "$1") in
    wine | wine64)
      export WINEPREFIX=$builds/wine WINEDEBUG=-all
      if [ ! -d "$WINEPREFIX" ]; then
        "$1" wineboot --init >/dev/null 2>&1
      fi
      wineserver=$(dirname "$1")/wineserver
      trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
      "$wineserver" -k >/dev/null 2>&1 || true
      "$wineserver" -p
      "$1" wineboot </dev/null >/dev/null 2>&1
      ;;
  esac
}

# node_tests_on_debian_node PLATFORM: builds PLATFORM, whose runner is node,
# anew with Debian 12's own node as its runner (which also builds its page)
# and runs every test that node runs: all but Orca's, which reads the page
# through Firefox. Nothing to do when the machine's node is that one.
node_tests_on_debian_node() {
  local platform=$1 version node
  stage "$platform, what node runs of it, on Debian 12's own node"
  version=$(debian_node_version)
  if [ "$(dpkg-query -W -f '${Version}' nodejs 2>/dev/null || true)" = "$version" ] &&
    [ "$(readlink -f "$(command -v node)")" = /usr/bin/node ]; then
    echo "the machine's node is Debian's node $version: its tests ran on it above"
    return
  fi
  node=$(debian_node "$builds/debian-node" "$version")
  echo "Debian's node $version: $("$node" --version) ($node); the machine's node is" \
    "$(node --version)"
  configure "$builds/$platform-debian-node" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$platform.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON -Dplanner_node="$node"
  cmake --build "$builds/$platform-debian-node" -j "$jobs"
  (cd "$builds/$platform-debian-node" && ctest --output-on-failure -j "$jobs" -E '^orca$')
}

while read -r platform; do
  [ "$platform" != native ] || continue
  stage "$platform, under its runner"
  prepare_runner "$(platform_field "$platform" runner)"
  configure "$builds/$platform" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$platform.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
  build_and_test "$builds/$platform"
  if [ "$(platform_field "$platform" runner)" = node ]; then
    node_tests_on_debian_node "$platform"
  fi
done < <(platforms)

stage "the release, built twice and compared, then each artifact checked"
bash "$top/tests/release_test.sh" "$top" "$builds/release"

stage "fuzzing for $fuzz_seconds s, every target side by side"
PLANNER_BUILD=$builds bash "$top/tests/fuzz/run.sh" "$fuzz_seconds"

stage "the checkout as it was"
checkout_after=$(git -C "$top" status --porcelain --untracked-files=all 2>/dev/null || true)
if [ "$checkout_after" != "$checkout_before" ]; then
  echo "the run changed the checkout:"
  diff <(echo "$checkout_before") <(echo "$checkout_after") || true
  exit 1
fi
echo "git status --porcelain: as before the run"

echo
echo "all checks passed"
