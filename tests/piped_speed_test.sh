#!/usr/bin/env bash
# Scripted use runs at full speed: 200 cycles of answers piped from a file
# into a file take about the time the computation takes, with no pause,
# and print the same as the same answers do. With --peak, 1,000 cycles, more
# than the output's hold takes, also peak at KB kilobytes of memory at most
# (GNU time's maximum resident size).
#
#   piped_speed_test.sh [--peak KB] PLANNER [ARGUMENTS...]
#
# PLANNER ARGUMENTS... runs the planner (node and planner.js, say).
set -euo pipefail
shopt -s inherit_errexit
peak_limit_kb=
if [ "${1:-}" = --peak ]; then
  peak_limit_kb=$2
  shift 2
fi
command=("$@")
for i in "${!command[@]}"; do
  if [ -e "${command[$i]}" ]; then
    command[i]=$(realpath "${command[$i]}")
  fi
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
limit_ms=3000  # the computation takes milliseconds; with a terminal's pauses it would take 80 s

suggested=$(dirname "$0")/transcripts/suggested_with_model.in
for _ in $(seq 200); do
  cat "$suggested"
done >"$folder/answers"

started=$(date +%s%N)
(cd "$folder" && "${command[@]}" <"$folder/answers" >"$folder/tables")
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

tables=$(grep -c '^year age   savngs' "$folder/tables")
if [ "$tables" -ne 200 ]; then
  echo "$tables tables instead of 200"
  exit 1
fi
if [ "$elapsed_ms" -gt "$limit_ms" ]; then
  echo "200 piped cycles took $elapsed_ms ms, more than $limit_ms ms"
  exit 1
fi
echo "200 piped cycles in $elapsed_ms ms"

if [ -n "$peak_limit_kb" ]; then
  for _ in $(seq 5); do
    cat "$folder/answers"
  done >"$folder/more"
  (cd "$folder" && /usr/bin/time -f %M -o "$folder/peak" "${command[@]}" <"$folder/more" >/dev/null)
  peak_kb=$(tail -1 "$folder/peak")
  if [ "$peak_kb" -gt "$peak_limit_kb" ]; then
    echo "1,000 piped cycles peaked at $peak_kb kB, more than $peak_limit_kb kB"
    exit 1
  fi
  echo "1,000 piped cycles peaked at $peak_kb kB"
fi
