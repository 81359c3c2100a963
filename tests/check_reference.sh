#!/usr/bin/env bash
# Checks every expected transcript against the independent reference model,
# so an expected file can never merely record what the program printed.
#
#   check_reference.sh TRANSCRIPTS
#
# TRANSCRIPTS is the folder of the cases that tests/make_transcripts.sh made.
set -euo pipefail
[ $# -eq 1 ] || {
  echo "usage: check_reference.sh TRANSCRIPTS" >&2
  exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
failed=0
for answers in "$1"/*.in; do
  case=${answers%.in}
  model=()
  if [ -f "$case.model" ]; then
    model=("$case.model")
  fi
  if ! python3 "$here/reference/planner_model.py" "$answers" "${model[@]}" | cmp -s - "$case.out"; then
    echo "$(basename "$case"): the reference model does not print $case.out"
    failed=1
  fi
done
exit $failed
