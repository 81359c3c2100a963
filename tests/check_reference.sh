#!/usr/bin/env bash
# Checks every expected transcript against the independent reference model,
# so an expected file can never merely record what the program printed.
# With --write, writes every expected transcript anew with the model
# instead: after a change to what the program prints, made in the model
# first, one command remakes them all (git diff then shows what changed).
#
#   check_reference.sh TRANSCRIPTS
#   check_reference.sh --write
#
# TRANSCRIPTS is the folder of the cases that tests/make_transcripts.sh made;
# --write makes them itself and writes each case's .out in tests/transcripts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
write=false
if [ $# -eq 1 ] && [ "$1" = --write ]; then
  write=true
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  bash "$here/make_transcripts.sh" "$work/transcripts"
  folder=$work/transcripts
elif [ $# -eq 1 ] && [ "${1#-}" = "$1" ]; then
  folder=$1
else
  echo "usage: check_reference.sh TRANSCRIPTS | check_reference.sh --write" >&2
  exit 2
fi
failed=0
written=0
for answers in "$folder"/*.in; do
  case=${answers%.in}
  model=()
  if [ -f "$case.model" ]; then
    model=("$case.model")
  fi
  if $write; then
    # Into the tree only once the model has printed it all.
    python3 "$here/reference/planner_model.py" "$answers" "${model[@]}" >"$work/out"
    cp "$work/out" "$here/transcripts/$(basename "$case").out"
    written=$((written + 1))
  elif ! python3 "$here/reference/planner_model.py" "$answers" "${model[@]}" |
    cmp -s - "$case.out"; then
    echo "$(basename "$case"): the reference model does not print $case.out"
    failed=1
  fi
done
if $write; then
  echo "check_reference.sh: $written transcripts written in $here/transcripts"
fi
exit $failed
