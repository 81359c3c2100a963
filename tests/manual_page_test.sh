#!/usr/bin/env bash
# The manual page formats without a single warning, in groff, in mandoc's
# lint and in man (the last two where they are installed; tests/check.sh
# installs them).
#
#   manual_page_test.sh GROFF PAGE
set -euo pipefail
shopt -s inherit_errexit
warnings=$("$1" -man -Tutf8 -ww -z "$2" 2>&1)
if command -v mandoc >/dev/null; then
  warnings+=$(mandoc -Tlint -W style "$2" 2>&1 || true)
else
  echo "mandoc is not installed: its lint is left out"
fi
if command -v man >/dev/null; then
  warnings+=$(MANWIDTH=80 man --warnings -l "$2" 2>&1 >/dev/null || true)
else
  echo "man is not installed: its warnings are left out"
fi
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
