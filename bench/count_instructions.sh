#!/usr/bin/env bash
# Counts the instructions one planning cycle of the real binary costs:
# valgrind's callgrind on a run of 11 cycles minus a run of 1, divided by 10,
# so that start-up is left out. With a limit, fails when the count is above
# it; with --top N, also lists the N functions that cost the most in a
# cycle, counted the same way. Fails, saying why, when a run fails or counts
# nothing.
#
#   count_instructions.sh [--top N] PLANNER [LIMIT]
set -euo pipefail
shopt -s inherit_errexit
top=0
if [ "${1:-}" = --top ]; then
  top=${2:-}
  shift 2 || true
fi
if [ $# -lt 1 ] || ! [[ $top =~ ^[0-9]+$ ]]; then
  echo "usage: count_instructions.sh [--top N] PLANNER [LIMIT]" >&2
  exit 2
fi
if [ ! -f "$1" ] || [ ! -x "$1" ]; then
  echo "count_instructions.sh: $1 is not an executable file" >&2
  exit 1
fi
planner=$(realpath "$1")
limit=${2:-}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
answers=$(cat "$(dirname "$0")/../tests/transcripts/suggested_with_model.in")

# total CYCLES: the instructions of a whole run answering CYCLES cycles; the
# run's profile is left in $folder/callgrind.CYCLES.
total() {
  local cycles=$1 status=0
  for _ in $(seq "$cycles"); do echo "$answers"; done >"$folder/answers"
  (cd "$folder" && valgrind --tool=callgrind --callgrind-out-file="$folder/callgrind.$cycles" \
    "$planner" <"$folder/answers" >"$folder/printed" 2>"$folder/valgrind.log") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "count_instructions.sh: the run of $cycles cycles ended with status $status" >&2
    tail -5 "$folder/valgrind.log" >&2
    return 1
  fi
  local tables
  tables=$(grep -c '^year age   savngs' "$folder/printed" || true)
  if [ "$tables" -ne "$cycles" ]; then
    echo "count_instructions.sh: the run of $cycles cycles printed $tables tables" >&2
    return 1
  fi
  local count
  count=$(sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$folder/valgrind.log")
  if [ -z "$count" ]; then
    echo "count_instructions.sh: valgrind counted nothing for $cycles cycles" >&2
    return 1
  fi
  echo "$count"
}

one=$(total 1)
eleven=$(total 11)
per_cycle=$(((eleven - one) / 10))
echo "instructions per cycle: $per_cycle (1 cycle: $one, 11 cycles: $eleven)"
if [ "$top" -gt 0 ]; then
  for cycles in 1 11; do
    callgrind_annotate --threshold=100 "$folder/callgrind.$cycles" >"$folder/functions.$cycles"
  done
  echo "the functions that cost most in a cycle:"
  python3 - "$folder/functions.1" "$folder/functions.11" "$top" <<'PY'
import re
import sys

def costs(path):
    found = {}
    for line in open(path):
        match = re.match(r"\s*([0-9,]+)(?:\s+\([^)]*\))?\s+(\S.*)$", line)
        if match and "PROGRAM TOTALS" not in line:
            # "file:function [object]", the file "???" where it is not known.
            name = re.sub(r"^[^:]*:(?!:)", "", match.group(2)).split(" [")[0]
            found[name] = found.get(name, 0) + int(match.group(1).replace(",", ""))
    return found

one, eleven = costs(sys.argv[1]), costs(sys.argv[2])
cycle = sorted(((eleven[name] - one.get(name, 0)) / 10, name) for name in eleven)
for cost, name in reversed(cycle[-int(sys.argv[3]):]):
    print("%9.0f  %s" % (cost, name))
PY
fi
if [ -n "$limit" ] && [ "$per_cycle" -gt "$limit" ]; then
  echo "more than $limit"
  exit 1
fi
