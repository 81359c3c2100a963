#!/usr/bin/env bash
# Counts the instructions one planning cycle of the real binary costs:
# valgrind's callgrind on a run of 11 cycles minus a run of 1, divided by 10,
# so that start-up is left out. With a second argument, fails when the count
# is above it.
#
#   count_instructions.sh PLANNER [LIMIT]
set -eu
planner=$(realpath "$1")
limit=${2:-}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
answers='1987 31 14000 3800 12 6 3.25 90 750 10'

# total CYCLES: the instructions of a whole run answering CYCLES cycles.
total() {
  for _ in $(seq "$1"); do echo "$answers"; done >"$folder/answers"
  (cd "$folder" && valgrind --tool=callgrind --callgrind-out-file="$folder/callgrind.out" \
    "$planner" <"$folder/answers" >/dev/null 2>"$folder/valgrind.log")
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$folder/valgrind.log"
}

one=$(total 1)
eleven=$(total 11)
per_cycle=$(((eleven - one) / 10))
echo "instructions per cycle: $per_cycle (1 cycle: $one, 11 cycles: $eleven)"
if [ -n "$limit" ] && [ "$per_cycle" -gt "$limit" ]; then
  echo "more than $limit"
  exit 1
fi
