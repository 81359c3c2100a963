#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed planner
# on a transcript case; the manual page and the licence must be installed
# beside it.
#
#   install_test.sh CMAKE BUILD_FOLDER CASE
set -euo pipefail
cmake=$1
build=$2
case=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || {
  echo "install failed"
  exit 1
}
for file in bin/planner share/man/man1/planner.1.gz share/doc/planner/LICENSE; do
  if [ ! -f "$prefix/$file" ]; then
    echo "not installed: $file"
    exit 1
  fi
done
[ -x "$prefix/bin/planner" ] || {
  echo "bin/planner is not executable"
  exit 1
}
bash "$here/run_transcript.sh" "$case" "$prefix/bin/planner"
echo "installed planner prints $(basename "$case").out"
