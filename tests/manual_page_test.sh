#!/usr/bin/env bash
# The manual page formats without a single warning.
#
#   manual_page_test.sh GROFF PAGE
set -euo pipefail
shopt -s inherit_errexit
warnings=$("$1" -man -Tutf8 -ww -z "$2" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
  grep -q "^\.SH \"\?$section\"\?\$" "$2" || {
    echo "no section $section"
    exit 1
  }
done
echo "the manual page formats cleanly"
