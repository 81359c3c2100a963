#!/bin/bash
# Adds to the seed corpus, tests/fuzz/corpus, what the latest fuzzing run of
# tests/check.sh reached that the corpus and the suggested answers
# (tests/transcripts/suggested_with_model.in, which the run starts from too)
# do not, for a commit:
#
#   bash tests/fuzz/merge_corpus.sh
#
# The run keeps its inputs in the build folder (PLANNER_BUILD, default build/
# in the repository), under fuzz/corpus; a test run never changes the
# checkout itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
fuzz=${PLANNER_BUILD:-$top/build}/fuzz
if [ ! -x "$fuzz/planner_fuzz" ] || [ ! -d "$fuzz/corpus" ]; then
  echo "merge_corpus.sh: no fuzzing run in $fuzz: run bash tests/check.sh first" >&2
  exit 1
fi
seeds=$top/tests/fuzz/corpus
# The merge adds to a copy of the seeds and the suggested answers; what is
# new there goes to the seeds.
merged=$fuzz/merged
rm -rf "$merged"
mkdir -p "$merged"
cp "$seeds"/* "$merged"/
cp "$top/tests/transcripts/suggested_with_model.in" "$merged/suggested"
"$fuzz/planner_fuzz" -merge=1 -max_len=512 -timeout=30 "$merged" "$fuzz/corpus" \
  2>"$fuzz/merge.log" || {
  tail -20 "$fuzz/merge.log" >&2
  exit 1
}
new=0
for input in "$merged"/*; do
  name=$(basename "$input")
  if [ "$name" != suggested ] && [ ! -e "$seeds/$name" ]; then
    cp "$input" "$seeds/"
    new=$((new + 1))
  fi
done
echo "$new new inputs in tests/fuzz/corpus"
