#!/bin/bash
# Adds to the seed corpus, tests/fuzz/corpus, what the latest fuzzing run of
# tests/check.sh reached that the corpus does not, for a commit:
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
known=$(find "$seeds" -type f | wc -l)
"$fuzz/planner_fuzz" -merge=1 -max_len=512 -timeout=30 "$seeds" "$fuzz/corpus" \
  2>"$fuzz/merge.log" || {
  tail -20 "$fuzz/merge.log" >&2
  exit 1
}
echo "$(($(find "$seeds" -type f | wc -l) - known)) new inputs in tests/fuzz/corpus"
