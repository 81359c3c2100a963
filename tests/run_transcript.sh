#!/usr/bin/env bash
# Runs the planner on one transcript case and compares what it printed, byte
# for byte, with the expected output.
#
#   run_transcript.sh [--crlf] CASE PLANNER [ARGUMENTS...]
#
# CASE.in holds the answers and CASE.out the expected output; CASE.model, if
# there is one, is put in the folder the planner runs in as its MODEL.DAT.
# PLANNER ARGUMENTS... is the command that runs the planner (an emulator and
# its arguments may come first). With --crlf the output's lines end in CR LF
# and a CR before each line break is ignored, and nothing else.
# The planner must end with status 0 and write nothing to standard error.
set -euo pipefail

crlf=false
if [ "${1:-}" = --crlf ]; then
  crlf=true
  shift
fi
[ $# -ge 2 ] || {
  echo "usage: run_transcript.sh [--crlf] CASE PLANNER [ARGUMENTS...]" >&2
  exit 2
}
# Resolve every path before the planner runs in a folder of its own.
case=$(realpath "$1")
shift
command=("$@")
for i in "${!command[@]}"; do
  if [ -e "${command[$i]}" ]; then
    command[i]=$(realpath "${command[$i]}")
  fi
done
name=$(basename "$case")

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
if [ -f "$case.model" ]; then
  cp "$case.model" "$folder/MODEL.DAT"
fi

status=0
(cd "$folder" && timeout 60 "${command[@]}" <"$case.in" >"$folder/raw" 2>"$folder/errors") ||
  status=$?
if $crlf; then
  perl -0777 -pe 's/\r\n/\n/g' "$folder/raw" >"$folder/printed"
else
  mv "$folder/raw" "$folder/printed"
fi

failed=0
if [ "$status" -ne 0 ]; then
  echo "$name: the planner ended with status $status"
  failed=1
fi
if [ -s "$folder/errors" ]; then
  echo "$name: the planner wrote to standard error:"
  head -c 2000 "$folder/errors"
  failed=1
fi
if ! cmp -s "$case.out" "$folder/printed"; then
  echo "$name: the output differs from $case.out (- expected, + printed):"
  diff -u --label expected --label printed "$case.out" "$folder/printed" | head -40 || true
  failed=1
fi
exit $failed
