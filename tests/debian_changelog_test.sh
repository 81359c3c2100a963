#!/usr/bin/env bash
# Fails unless the newest entry of the Debian changelog is for VERSION, the
# version that project() in CMakeLists.txt gives the program: the package is
# native, so the two are the same string, with no Debian revision.
#
#   debian_changelog_test.sh VERSION CHANGELOG
set -euo pipefail
version=$1
changelog=$2

# The first line of the newest entry: planner (VERSION) DISTRIBUTION; urgency=...
heading=$(head -1 "$changelog")
entry=$(sed -n '1s/^planner (\([^)]*\)) .*/\1/p' "$changelog")
if [ "$entry" != "$version" ]; then
  echo "$changelog begins with \"$heading\", but project() in CMakeLists.txt is at $version:"
  echo "add an entry for $version (dch -v $version), or correct the version"
  exit 1
fi
echo "the Debian changelog's newest entry is for $version, as project() says"
