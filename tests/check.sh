#!/usr/bin/env bash
# The whole test run, from a fresh Debian machine:
#   0. installs what the machine lacks (apt-get, only for what is missing),
#      then fails, naming it, if a tool is still missing: no test is skipped;
#   1. style: clang-format and shellcheck over the tree;
#   2. g++ -O2, warnings as errors: unit tests, transcripts, the reference
#      model, the differential test, hostile input, failing surroundings,
#      install, packages, the terminal, start-up and instruction count;
#   3. g++ -O0 with AddressSanitizer and UndefinedBehaviorSanitizer: the same
#      but the start-up and instruction counts;
#   4. clang++ -O2, warnings as errors: the same as 2, so that no number
#      depends on the compiler or the optimisation level;
#   5. Linux i686, aarch64, armhf and s390x (big-endian), Windows x86-64 and
#      wasm32, cross-built and run under qemu-user, Wine and node: unit tests,
#      transcripts and the differential test; for wasm32 also the page in
#      headless Chromium;
#   6. the release, built twice from two clones and compared bit for bit,
#      then each artifact checked as a user meets it (tests/release_test.sh);
#   7. the libFuzzer target, for PLANNER_FUZZ_SECONDS (60) from the seed corpus.
# Build folders go under PLANNER_BUILD (default: build/ in the repository).
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/.." && pwd)
builds=${PLANNER_BUILD:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${PLANNER_FUZZ_SECONDS:-60}
wine=/usr/lib/wine/wine64

stage() {
  echo
  echo "=== $* ==="
}

# --- 0. What the run needs -------------------------------------------------

# Each line: a check that succeeds when the tool is there, and its package.
requirements=(
  "command -v cmake|cmake"
  "command -v make|make"
  "command -v g++|g++"
  "command -v clang++|clang"
  "command -v clang-format|clang-format"
  "command -v shellcheck|shellcheck"
  "command -v tmux|tmux"
  "command -v python3|python3"
  "command -v groff|groff-base"
  "command -v valgrind|valgrind"
  "command -v git|git"
  "command -v perl|perl-base"
  "command -v gzip|gzip"
  "command -v dpkg-deb|dpkg"
  "test -x /usr/bin/time|time"
  "test -f /usr/include/gtest/gtest.h|libgtest-dev"
  "test -f /usr/src/googletest/CMakeLists.txt|googletest"
  "test -f /usr/include/benchmark/benchmark.h|libbenchmark-dev"
  "clang_runtime|libclang-rt-dev"
  "command -v i686-linux-gnu-g++|g++-i686-linux-gnu"
  "command -v aarch64-linux-gnu-g++|g++-aarch64-linux-gnu"
  "command -v arm-linux-gnueabihf-g++|g++-arm-linux-gnueabihf"
  "command -v s390x-linux-gnu-g++|g++-s390x-linux-gnu"
  "command -v x86_64-w64-mingw32-g++-posix|g++-mingw-w64-x86-64"
  "command -v qemu-i386|qemu-user"
  "command -v qemu-aarch64|qemu-user"
  "command -v qemu-arm|qemu-user"
  "command -v qemu-s390x|qemu-user"
  "test -x $wine|wine64"
  "command -v node|nodejs"
  "command -v npm|npm"
  "command -v em++|emscripten"
  "command -v chromium|chromium"
  "command -v dpkg-shlibdeps|dpkg-dev"
  "command -v lintian|lintian"
  "command -v mandoc|mandoc"
  "command -v man|man-db"
  "command -v diffoscope|diffoscope-minimal"
  "command -v file|file"
  "command -v unshare|util-linux"
)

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

# missing: the packages of the tools that are not there, one a line.
missing() {
  local requirement
  for requirement in "${requirements[@]}"; do
    if ! eval "${requirement%|*}" >/dev/null 2>&1; then
      echo "${requirement#*|}"
    fi
  done | sort -u
}

mapfile -t packages < <(missing)
if [ ${#packages[@]} -gt 0 ]; then
  echo "installing: ${packages[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${packages[@]}"
  mapfile -t packages < <(missing)
  if [ ${#packages[@]} -gt 0 ]; then
    echo "still missing after installing, so tests would be skipped: ${packages[*]}"
    exit 1
  fi
fi

# --- The steps -------------------------------------------------------------

# configure FOLDER CMAKE_ARGS...: configures a build folder.
configure() {
  local folder=$1
  shift
  cmake -S "$top" -B "$folder" "$@" >/dev/null
}

# build_and_test FOLDER: builds a configured folder and runs ctest there.
build_and_test() {
  cmake --build "$1" -j "$jobs"
  (cd "$1" && ctest --output-on-failure -j "$jobs")
}

# require_tests FOLDER NAME...: fails unless ctest in FOLDER has every test NAME.
require_tests() {
  local folder=$1
  shift
  local listed name
  listed=$(cd "$folder" && ctest -N)
  for name in "$@"; do
    if ! grep -qE "Test +#[0-9]+: $name\$" <<<"$listed"; then
      echo "the test $name is missing from $folder"
      exit 1
    fi
  done
}

native_tests=(differential transcripts.agree_with_reference_model hostile_input
  failing_surroundings install package piped_cycles_run_at_full_speed manual_page terminal)
measured_tests=(startup instructions_per_cycle)

stage "npm packages of the page, as package-lock.json pins them"
(cd "$top/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)

stage "style: clang-format, shellcheck, prettier and eslint"
mapfile -t sources < <(cd "$top" && git ls-files '*.cc' '*.h')
(cd "$top" && clang-format --dry-run -Werror "${sources[@]}")
mapfile -t scripts < <(cd "$top" && git ls-files '*.sh' .ci/run)
(cd "$top" && shellcheck "${scripts[@]}")
mapfile -t javascript < <(cd "$top" && git ls-files '*.js')
(cd "$top" && web/node_modules/.bin/prettier --check --log-level warn "${javascript[@]}")
(cd "$top" && web/node_modules/.bin/eslint --max-warnings 0 "${javascript[@]}")
echo "${#sources[@]} C++ files formatted, ${#scripts[@]} shell scripts clean," \
  "${#javascript[@]} JavaScript files formatted and clean"

stage "g++ -O2"
CXX=g++ configure "$builds" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
require_tests "$builds" "${native_tests[@]}" "${measured_tests[@]}"
build_and_test "$builds"

stage "g++ -O0 with AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
CXX=g++ configure "$builds/sanitize" -DCMAKE_BUILD_TYPE=Debug -DPLANNER_WERROR=ON \
  -DPLANNER_SANITIZE=ON
require_tests "$builds/sanitize" "${native_tests[@]}"
build_and_test "$builds/sanitize"
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "clang++ -O2"
CXX=clang++ configure "$builds/clang" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
require_tests "$builds/clang" "${native_tests[@]}" "${measured_tests[@]}"
build_and_test "$builds/clang"

# Wine keeps its settings in a folder of the build's own, made once here; its
# server is stopped at the end, so that nothing of the run lingers.
export WINEPREFIX=$builds/wine WINEDEBUG=-all
if [ ! -d "$WINEPREFIX" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
fi
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
# One server for the whole run: left to itself it stops a few seconds after
# its last program, and a program that starts just then loses its connection
# ("wine client error: recvmsg: Connection reset by peer"). Its services
# start here too, holding no pipe of a test's, or the test would never end.
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -p
"$wine" wineboot </dev/null >/dev/null 2>&1
for target in i686-linux-gnu aarch64-linux-gnu arm-linux-gnueabihf s390x-linux-gnu \
  x86_64-w64-mingw32 wasm32-emscripten; do
  stage "$target, under its emulator"
  configure "$builds/$target" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$target.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON
  if [ "$target" = wasm32-emscripten ]; then
    require_tests "$builds/$target" unit_tests differential browser page_size host_streams \
      piped_cycles_run_at_full_speed
  else
    require_tests "$builds/$target" unit_tests differential
  fi
  build_and_test "$builds/$target"
done

stage "the release, built twice and compared, then each artifact checked"
bash "$top/tests/release_test.sh" "$top" "$builds/release"

stage "fuzzing for $fuzz_seconds s"
CXX=clang++ configure "$builds/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLANNER_WERROR=ON -DPLANNER_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$builds/fuzz" -j "$jobs" --target planner_fuzz
corpus=$builds/fuzz/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$top"/tests/fuzz/corpus/* "$corpus"/
"$builds/fuzz/planner_fuzz" -max_total_time="$fuzz_seconds" -max_len=512 -timeout=30 \
  -artifact_prefix="$builds/fuzz/" -print_final_stats=1 "$corpus" 2>"$builds/fuzz/fuzz.log" || {
  tail -50 "$builds/fuzz/fuzz.log"
  echo "fuzzing found a failure; the input is in $builds/fuzz/"
  exit 1
}
grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$builds/fuzz/fuzz.log"

echo
echo "all checks passed"
