#!/usr/bin/env bash
# The page stays light: planner.html, with everything it holds inlined (the
# program's wasm and the libraries of the terminal and the chart deflated,
# as base64, its script and styles minified), is at most LIMIT bytes; says
# how much of it is the wasm.
#
#   page_size_test.sh PAGE LIMIT
set -euo pipefail
shopt -s inherit_errexit
[ $# -eq 2 ] || {
  echo "usage: page_size_test.sh PAGE LIMIT" >&2
  exit 2
}
page=$1
limit=$2
size=$(wc -c <"$page")
wasm=$(sed -n 's/.*<script type="application\/octet-stream" id="planner-wasm">\([^<]*\)<.*/\1/p' "$page" |
  wc -c)
echo "$page: $size bytes, of which $wasm are the wasm in base64"
if [ "$size" -gt "$limit" ]; then
  echo "more than $limit bytes"
  exit 1
fi
