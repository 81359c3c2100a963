#!/usr/bin/env bash
# Feeds the planner input no user should type and checks that it still ends
# with status 0, quickly, once the input ends, and never writes to standard
# error.
#
#   hostile_input.sh PLANNER
set -euo pipefail
planner=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0

# check NAME SECONDS: runs the planner on $folder/NAME.in.
check() {
  local name=$1 seconds=$2
  local started=$SECONDS status=0
  (cd "$folder" && timeout "$seconds" "$planner" <"$folder/$name.in" >"$folder/$name.out" 2>"$folder/$name.err") ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: status $status (124 means it did not end within $seconds s)"
    failed=1
  elif [ -s "$folder/$name.err" ]; then
    echo "$name: wrote to standard error"
    failed=1
  elif [ "$(tail -c 2 "$folder/$name.out" | od -An -c | tr -d ' ')" != ':\n' ]; then
    echo "$name: did not end with a prompt and a line break"
    failed=1
  else
    echo "$name: ended with status 0 after $((SECONDS - started)) s"
  fi
}

cp "$here/hostile/random.bin" "$folder/random_bytes.in"
check random_bytes 10

head -c 100000 /dev/zero >"$folder/nul_bytes.in"
check nul_bytes 10

{
  head -c 1000000 /dev/zero | tr '\0' 'a'
  echo
  echo 1987 31
} >"$folder/million_letters.in"
check million_letters 10

# The table stops at the year counter's last value instead of running on.
printf '0 -1e30 14000 3800 12 6 3.25 90 750 10\n0 -40000 0 0 0 0 0 0 0 0\n' >"$folder/very_negative_age.in"
check very_negative_age 30
rows=$(grep -c '^ *[0-9-][0-9]* ' "$folder/very_negative_age.out" || true)
if [ "$rows" -ne $((2 * 32767)) ]; then
  echo "very_negative_age: $rows rows, expected two tables of 32767"
  failed=1
fi

# The largest table and the widest line are what the manual page says a
# reader of the output can count on: the widest as the page gives it.
manual=$here/../doc/planner.1
for figure in "32,767 rows" "never more\$" "^than [0-9][0-9]*,"; do
  grep -q "$figure" "$manual" || {
    echo "the manual page no longer says: $figure"
    failed=1
  }
done
promised=$(sed -n 's/^than \([0-9][0-9]*\),.*/\1/p' "$manual")
promised=${promised:-0}
printf '1987 -1e39 -1e39 -1e39 20 15 -1e39 -1e39 -1e39 -1e39\n0 -1e39 1e39 1e39 -1e39 -1e39 1e39 1e39 1e39 1e39\n' \
  >"$folder/widest.in"
check widest 30
widest=$(awk '{ if (length($0) + 1 > widest) widest = length($0) + 1 } END { print widest }' \
  "$folder/very_negative_age.out" "$folder/widest.out")
if [ "$widest" -gt "$promised" ]; then
  echo "widest: a line of $widest bytes, more than the $promised the manual page promises"
  failed=1
else
  echo "widest: the longest line has $widest bytes with its line break"
fi

exit $failed
