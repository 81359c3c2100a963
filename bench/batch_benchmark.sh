#!/usr/bin/env bash
# The planner in scripted use: CYCLES (100,000) cycles of answers piped from a
# file through the built planner into a file. Prints the wall time of the run
# (the best of three) and the cycles per second, and the peak memory of a run
# of one cycle and of the whole run (GNU time's maximum resident size). The
# first REFERENCE_CYCLES (1,000) cycles also go through the reference model,
# whose tables must be those the planner began with: the model takes a few
# seconds for a thousand cycles, and ten minutes for 100,000. With
# PLANNER_JS, the wasm build's planner.js, the same answers go through it
# under node too, and it is set against the native planner twice: end to
# end, and after start-up (the best of three runs of one cycle taken off
# each), since node takes a tenth of a second to start where the planner
# takes a millisecond. The planner is also set against the floor of
# scripted use, planner_floor beside it (bench/planner_floor.cc): the same
# cycles with the answers read whole first and the output written a
# megabyte at a time; the two run in turn, five times each, and the median
# of the five ratios is printed.
#
#   batch_benchmark.sh PLANNER [CYCLES [PLANNER_JS]]
set -euo pipefail
shopt -s inherit_errexit
planner=$(realpath "$1")
floor=$(dirname "$planner")/planner_floor
cycles=${2:-100000}
planner_js=
if [ -n "${3:-}" ]; then
  planner_js=$(realpath "$3")
fi
reference_cycles=${REFERENCE_CYCLES:-1000}
if [ "$reference_cycles" -gt "$cycles" ]; then
  reference_cycles=$cycles
fi
here=$(cd "$(dirname "$0")" && pwd)
model=$here/../tests/reference/planner_model.py
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Plans a user might compare, in turn.
plans=(
  "$(cat "$here/../tests/transcripts/suggested_with_model.in")"
  "1980 24 71329.32 9933.57 5.81 6.74 14.88 109 1654 34"
  "1975 45 250000 12000 7.5 4.2 8.50 300 1500 25"
  "1968 55 0 0 3 9 5 60 400 8"
  "1986 18 1200.50 2400 15 12 2.75 150 900 12"
)
for ((i = 0; i < cycles; i++)); do
  echo "${plans[i % ${#plans[@]}]}"
done >"$folder/answers"
head -n 1 "$folder/answers" >"$folder/one"
head -n "$reference_cycles" "$folder/answers" >"$folder/reference"

now() { date +%s%N; }

# besttime INPUT OUTPUT COMMAND...: the best of three runs in nanoseconds.
besttime() {
  local input=$1 output=$2 best='' started elapsed
  shift 2
  for _ in 1 2 3; do
    # Into a new file: truncating the last run's would be timed too.
    rm -f "$output"
    started=$(now)
    (cd "$folder" && "$@" <"$input" >"$output")
    elapsed=$(($(now) - started))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
      best=$elapsed
    fi
  done
  echo "$best"
}

# ratios INPUT COMMAND_A -- COMMAND_B: the times of A and of B in
# nanoseconds, for five runs of each in turn, a pair a line.
ratios() {
  local input=$1 a=() b=() started elapsed_a elapsed_b
  shift
  while [ "$1" != -- ]; do
    a+=("$1")
    shift
  done
  shift
  b=("$@")
  for _ in 1 2 3 4 5; do
    # Each into a new file: truncating the last one's would be timed too.
    rm -f "$folder/a.out" "$folder/b.out"
    started=$(now)
    (cd "$folder" && "${a[@]}" <"$input" >"$folder/a.out")
    elapsed_a=$(($(now) - started))
    started=$(now)
    (cd "$folder" && "${b[@]}" <"$input" >"$folder/b.out")
    elapsed_b=$(($(now) - started))
    echo "$elapsed_a $elapsed_b"
  done
}

# peak INPUT: the largest resident size of the planner answering INPUT, in KB.
peak() {
  (cd "$folder" && /usr/bin/time -f %M -o "$folder/peak" "$planner" <"$1" >/dev/null)
  cat "$folder/peak"
}

best=$(besttime "$folder/answers" "$folder/planner.out" "$planner")
start=$(besttime "$folder/one" "$folder/one.out" "$planner")
floor_ratios=
if [ -x "$floor" ]; then
  floor_ratios=$(ratios "$folder/answers" "$planner" -- "$floor" | tr '\n' ',')
  cmp -s "$folder/a.out" "$folder/b.out" || {
    echo "the planner and the floor printed different tables"
    exit 1
  }
fi
wasm_best=0
wasm_start=0
if [ -n "$planner_js" ]; then
  wasm_start=$(besttime "$folder/one" "$folder/one.out" node "$planner_js")
  wasm_best=$(besttime "$folder/answers" "$folder/wasm.out" node "$planner_js")
  cmp -s "$folder/planner.out" "$folder/wasm.out" || {
    echo "the planner and planner.js under node printed different tables"
    exit 1
  }
fi
peak_one=0
peak_all=0
if [ -x /usr/bin/time ]; then
  peak_one=$(peak "$folder/one")
  peak_all=$(peak "$folder/answers")
fi
started=$(now)
python3 "$model" "$folder/reference" >"$folder/model.out"
model_elapsed=$(($(now) - started))

# The model's run ends its last prompt's line where the planner's goes on
# with the next cycle.
model_size=$(($(stat -c %s "$folder/model.out") - 1))
cmp -s -n "$model_size" "$folder/planner.out" "$folder/model.out" || {
  echo "the planner and the reference model printed different tables"
  exit 1
}
python3 - "$cycles" "$best" "$start" "$wasm_best" "$wasm_start" "$reference_cycles" \
  "$model_elapsed" "$peak_one" "$peak_all" "$floor_ratios" <<'PY'
import statistics
import sys
(cycles, planner_ns, start_ns, wasm_ns, wasm_start_ns, model_cycles, model_ns, peak_one,
 peak_all) = (int(x) for x in sys.argv[1:10])
planner_rate = cycles / (planner_ns / 1e9)
print("planner:         %d cycles in %.3f s, %.0f cycles a second" % (cycles, planner_ns / 1e9, planner_rate))
pairs = [[int(x) for x in pair.split()] for pair in sys.argv[10].split(",") if pair]
if pairs:
    ratios = sorted(a / b for a, b in pairs)
    print("against the floor: %.2f times its time (median of %d in turn, %.2f to %.2f; the floor"
          " %.3f s)" % (statistics.median(ratios), len(ratios), ratios[0], ratios[-1],
                        statistics.median(b for _, b in pairs) / 1e9))
# After start-up: the cycles beyond the first in the time beyond a run of one.
after = (cycles - 1) / ((planner_ns - start_ns) / 1e9)
if wasm_ns:
    wasm_rate = cycles / (wasm_ns / 1e9)
    print("planner.js/node: %d cycles in %.3f s, %.0f cycles a second (%.2f of native)"
          % (cycles, wasm_ns / 1e9, wasm_rate, wasm_rate / planner_rate))
    wasm_after = (cycles - 1) / ((wasm_ns - wasm_start_ns) / 1e9)
    print("after start-up:  planner %.0f cycles a second (%.3f s to start), planner.js %.0f"
          " (%.3f s to start): %.2f of native"
          % (after, start_ns / 1e9, wasm_after, wasm_start_ns / 1e9, wasm_after / after))
if peak_all:
    print("peak memory:     %.1f MB for one cycle, %.1f MB for %d cycles"
          % (peak_one / 1024, peak_all / 1024, cycles))
model_rate = model_cycles / (model_ns / 1e9)
print("reference model: %d cycles in %.3f s, %.0f cycles a second, the same tables"
      % (model_cycles, model_ns / 1e9, model_rate))
print("the planner is %.0f times as fast" % (planner_rate / model_rate))
PY
