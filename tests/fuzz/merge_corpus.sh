#!/bin/bash
# Adds to the seed corpus, tests/fuzz/corpus, what the latest fuzzing run
# (tests/fuzz/run.sh, which tests/check.sh runs) reached that the corpus and
# the suggested answers (tests/transcripts/suggested_with_model.in, which
# the run starts from too) do not, for every fuzz target, for a commit:
#
#   bash tests/fuzz/merge_corpus.sh
#
# The run keeps each target's inputs in the build folder (PLANNER_BUILD,
# default build/ in the repository), under fuzz/corpus/NAME for the target
# planner_fuzz_NAME; a test run never changes the checkout itself. The
# targets share the seeds: each merge adds what reaches code of its target
# that the seeds, and what the merges before it added, do not.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
fuzz=${PLANNER_BUILD:-$top/build}/fuzz
if [ ! -d "$fuzz/corpus" ]; then
  echo "merge_corpus.sh: no fuzzing run in $fuzz: run bash tests/fuzz/run.sh first" >&2
  exit 1
fi
seeds=$top/tests/fuzz/corpus
# The merges add to a copy of the seeds and the suggested answers; what is
# new there goes to the seeds.
merged=$fuzz/merged
rm -rf "$merged"
mkdir -p "$merged"
cp "$seeds"/* "$merged"/
cp "$top/tests/transcripts/suggested_with_model.in" "$merged/suggested"
for corpus in "$fuzz"/corpus/*/; do
  target=$(basename "$corpus")
  if [ ! -x "$fuzz/planner_fuzz_$target" ]; then
    echo "merge_corpus.sh: $fuzz has inputs for planner_fuzz_$target but not the target" >&2
    exit 1
  fi
  "$fuzz/planner_fuzz_$target" -merge=1 -max_len=512 -timeout=30 "$merged" "$corpus" \
    2>"$fuzz/merge-$target.log" || {
    tail -20 "$fuzz/merge-$target.log" >&2
    exit 1
  }
done
new=0
for input in "$merged"/*; do
  name=$(basename "$input")
  if [ "$name" != suggested ] && [ ! -e "$seeds/$name" ]; then
    cp "$input" "$seeds/"
    new=$((new + 1))
  fi
done
echo "$new new inputs in tests/fuzz/corpus"
