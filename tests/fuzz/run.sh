#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/CMakeLists.txt, with clang) and fuzzes
# with every one of them for SECONDS, side by side, each from the seed
# corpus, tests/fuzz/corpus, and the suggested answers,
# tests/transcripts/suggested_with_model.in:
#
#   bash tests/fuzz/run.sh [SECONDS]    (default: PLANNER_FUZZ_SECONDS, or 60)
#
# First it requires that fuzzing planted_overflow, a target with a signed
# overflow, fails: in this build undefined behaviour ends a run, as a memory
# fault does, whatever UBSAN_OPTIONS says. A target that fails (a broken
# check, a sanitizer's report, a crash, an input that takes 30 s) fails this
# script, with its log's end, and its input is kept in the build folder.
# Then it prints how many inputs each target tried. The build and what each
# run reached are kept in the build folder (PLANNER_BUILD, default build/ in
# the repository; its fuzz/corpus/NAME for the target planner_fuzz_NAME):
# tests/fuzz/merge_corpus.sh adds what they reach beyond the seed corpus to
# it, for a commit. tests/check.sh runs this script.
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/../.." && pwd)
fuzz=${PLANNER_BUILD:-$top/build}/fuzz
seconds=${1:-${PLANNER_FUZZ_SECONDS:-60}}
jobs=$(nproc 2>/dev/null || echo 2)

CXX=clang++ cmake -S "$top" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANNER_WERROR=ON \
  -DPLANNER_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$fuzz" -j "$jobs" --target fuzzing

# The planted fault: an input or two in, its run must fail, and name it,
# though the sanitizer is told to go on: the build alone ends the run.
planted=$fuzz/planted
rm -rf "$planted"
mkdir -p "$planted/corpus"
if UBSAN_OPTIONS=halt_on_error=0 "$fuzz/planted_overflow" -runs=1000 \
  -artifact_prefix="$planted/" "$planted/corpus" >"$planted/log" 2>&1; then
  tail -20 "$planted/log"
  echo "fuzzing a signed overflow passed: undefined behaviour would not fail a fuzzing run"
  exit 1
fi
if ! grep -q 'runtime error: signed integer overflow' "$planted/log"; then
  tail -20 "$planted/log"
  echo "fuzzing a signed overflow failed without naming it"
  exit 1
fi
echo "ok: a planted signed overflow fails its fuzzing run:" \
  "$(grep -m 1 -o 'runtime error: .*' "$planted/log")"

export UBSAN_OPTIONS=print_stacktrace=1
targets=()
for source in "$top"/tests/fuzz/fuzz_*.cc; do
  name=$(basename "$source" .cc)
  targets+=("${name#fuzz_}")
done
pids=()
for target in "${targets[@]}"; do
  corpus=$fuzz/corpus/$target
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$top"/tests/fuzz/corpus/* "$corpus"/
  cp "$top/tests/transcripts/suggested_with_model.in" "$corpus/suggested"
  "$fuzz/planner_fuzz_$target" -max_total_time="$seconds" -max_len=512 -timeout=30 \
    -artifact_prefix="$fuzz/$target-" -print_final_stats=1 "$corpus" 2>"$fuzz/$target.log" &
  pids+=($!)
done
failed=0
total=0
for i in "${!targets[@]}"; do
  target=${targets[i]}
  log=$fuzz/$target.log
  # A sanitizer's report fails the run even where it would let it go on.
  if ! wait "${pids[i]}" || grep -q 'runtime error:' "$log"; then
    tail -50 "$log"
    echo "planner_fuzz_$target found a failure; its input is in $fuzz/ ($target-*)"
    failed=1
    continue
  fi
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "planner_fuzz_$target: $inputs inputs in $seconds s, $rate a second"
  total=$((total + inputs))
done
[ "$failed" -eq 0 ] || exit 1
echo "$total inputs in all, in ${#targets[@]} targets side by side for $seconds s"
echo "the runs' inputs are in $fuzz/corpus: bash tests/fuzz/merge_corpus.sh adds" \
  "what they reach beyond tests/fuzz/corpus to it"
