#!/usr/bin/env bash
# Builds the planner and runs every test, four ways:
#   1. g++ -O2, warnings as errors: unit tests, transcripts, the reference
#      model, hostile input and the terminal test;
#   2. g++ -O0 with AddressSanitizer and UndefinedBehaviorSanitizer: the same;
#   3. clang++ -O2, warnings as errors: the same, so that no number depends
#      on the compiler or the optimisation level;
#   4. the libFuzzer target, for PLANNER_FUZZ_SECONDS (60) from the seed corpus.
# Build folders go under PLANNER_BUILD (default: build/ in the repository).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
builds=${PLANNER_BUILD:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${PLANNER_FUZZ_SECONDS:-60}

stage() {
  echo
  echo "=== $* ==="
}

# build_and_test FOLDER CMAKE_ARGS...: configures, builds and runs ctest.
build_and_test() {
  local folder=$1
  shift
  cmake -S "$top" -B "$folder" "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
  (cd "$folder" && ctest --output-on-failure -j "$jobs")
}

stage "g++ -O2"
CXX=g++ build_and_test "$builds" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON

stage "g++ -O0 with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  CXX=g++ build_and_test "$builds/sanitize" -DCMAKE_BUILD_TYPE=Debug -DPLANNER_WERROR=ON \
  -DPLANNER_SANITIZE=ON

stage "clang++ -O2"
CXX=clang++ build_and_test "$builds/clang" -DCMAKE_BUILD_TYPE=Release -DPLANNER_WERROR=ON

stage "fuzzing for $fuzz_seconds s"
CXX=clang++ cmake -S "$top" -B "$builds/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLANNER_WERROR=ON -DPLANNER_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$builds/fuzz" -j "$jobs" --target planner_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$top"/tests/fuzz/corpus/* "$corpus"/
"$builds/fuzz/planner_fuzz" -max_total_time="$fuzz_seconds" -max_len=512 -timeout=30 \
  -print_final_stats=1 "$corpus" 2>"$builds/fuzz/fuzz.log" || {
  tail -50 "$builds/fuzz/fuzz.log"
  echo "fuzzing found a failure"
  exit 1
}
grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$builds/fuzz/fuzz.log"

echo
echo "all checks passed"
