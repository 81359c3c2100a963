#!/usr/bin/env bash
# Runs the planner on one transcript case and compares what it printed, byte
# for byte, with the expected output.
#
#   run_transcript.sh PLANNER CASE
#
# CASE.in holds the answers and CASE.out the expected output; CASE.model, if
# there is one, is put in the folder the planner runs in as its MODEL.DAT.
# The planner must end with status 0 and write nothing to standard error.
set -u
planner=$1
case=$2
name=$(basename "$case")

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
if [ -f "$case.model" ]; then
  cp "$case.model" "$folder/MODEL.DAT"
fi

(cd "$folder" && timeout 60 "$planner" <"$case.in" >"$folder/printed" 2>"$folder/errors")
status=$?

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
  # Show the first line that differs, numbered, as expected and as printed.
  line=$(cmp "$case.out" "$folder/printed" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p')
  [ -n "$line" ] || line=$(($(wc -l <"$case.out") + 1))
  echo "$name: output differs from $case.out at line $line"
  echo "expected: $(sed -n "${line}p" "$case.out" | cat -A | head -c 400)"
  echo "printed:  $(sed -n "${line}p" "$folder/printed" | cat -A | head -c 400)"
  failed=1
fi
exit $failed
