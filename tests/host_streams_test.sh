#!/usr/bin/env bash
# The wasm planner under node when its standard streams fail: a full disk, a
# reader that has gone, an input that cannot be read. Each ends the program
# with status 1 and one line on standard error, as the native program does.
#
#   host_streams_test.sh PLANNER [ARGUMENTS...]
set -euo pipefail
shopt -s inherit_errexit
command=("$@")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
echo "1987 31 14000 3800 12 6 3.25 90 750 10" >"$folder/answers"
failed=0

# expect NAME MESSAGE STATUS ERRORS: the run ended with status 1 and MESSAGE.
expect() {
  if [ "$3" -eq 1 ] && [ "$4" = "planner: $2" ]; then
    echo "$1: as expected"
  else
    echo "$1: FAILED: status $3, standard error '$4', expected 1 and 'planner: $2'"
    failed=1
  fi
}

status=0
"${command[@]}" <"$folder/answers" >/dev/full 2>"$folder/errors" || status=$?
expect "a full disk" "cannot write standard output: No space left on device" "$status" \
  "$(cat "$folder/errors")"

# With pipefail the pipeline's status is the planner's.
status=0
(trap '' PIPE && "${command[@]}" <"$folder/answers" 2>"$folder/errors" | head -c 100 >/dev/null) ||
  status=$?
expect "a reader that has gone" "cannot write standard output: Broken pipe" "$status" \
  "$(cat "$folder/errors")"

status=0
"${command[@]}" <"$folder" >"$folder/out" 2>"$folder/errors" || status=$?
expect "a folder as input" "cannot read standard input: Is a directory" "$status" \
  "$(cat "$folder/errors")"

exit $failed
