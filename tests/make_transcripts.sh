#!/usr/bin/env bash
# Makes FOLDER the transcript cases as the tests run them: a link to each
# file of tests/transcripts, and the answers of the cases that type the
# suggested answers, made from the one file that holds them,
# tests/transcripts/suggested_with_model.in.
#
#   make_transcripts.sh FOLDER
#
# What was in FOLDER before is removed.
set -euo pipefail
[ $# -eq 1 ] || {
  echo "usage: make_transcripts.sh FOLDER" >&2
  exit 2
}
transcripts=$(cd "$(dirname "$0")/transcripts" && pwd)
folder=$1
rm -rf "$folder"
mkdir -p "$folder"
ln -s "$transcripts"/* "$folder"/

read -ra suggested <"$transcripts/suggested_with_model.in"
made() {
  if [ -e "$transcripts/$1.in" ]; then
    echo "make_transcripts.sh: $1.in is made from the suggested answers; remove it" >&2
    exit 1
  fi
  cat >"$folder/$1.in"
}
# The suggested answers, with a MODEL.DAT whose mark is in lower case.
printf '%s\n' "${suggested[*]}" | made suggested_lower_case_mark
# Two cycles: the suggested answers, then the same with 0 for the year and
# the age, which keeps their suggestions.
printf '%s\n0 0 %s\n' "${suggested[*]}" "${suggested[*]:2}" | made suggested_two_cycles
# One answer a line, each line ended by CR LF.
printf '%s\r\n' "${suggested[@]}" | made windows_line_endings
printf '%s\r\n' "${suggested[@]}" | made carriage_return_before_the_mark

# Every case has its answers.
for expected in "$folder"/*.out; do
  [ -e "${expected%.out}.in" ] || {
    echo "make_transcripts.sh: $(basename "${expected%.out}") has no answers" >&2
    exit 1
  }
done
