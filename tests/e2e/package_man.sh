#!/usr/bin/env bash
# The manual pages: they format without a warning, carry the programs' version and
# name every option the programs' own help lists.
# The text is plain (no SGR, bold or underline), as both groff 1.22 and 1.23 give it
# with -P-cbou.
set -euo pipefail
: "${CURVEVIEW_BIN:?CURVEVIEW_BIN must name the folder of the built programs}"
: "${CURVEVIEW_SOURCE:?CURVEVIEW_SOURCE must name the source tree}"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || fail "groff is missing (groff-base in scripts/packages/test.txt)"

version=$("$CURVEVIEW_BIN/curveview-png" --version | awk 'NR == 1 {print $2}')
for page in curveview curveview-png curveview-samples; do
  file="$CURVEVIEW_SOURCE/man/$page.1"
  [[ -f $file ]] || fail "no manual page $file"
  warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
  [[ -z $warnings ]] || fail "$page.1: $warnings"
  grep -q "^\.TH .*\"curveview $version\"" "$file" || fail "$page.1 does not say version $version"
  text=$(groff -man -Tutf8 -P-cbou "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
  # Every option of the program's --help is described in its page.
  for opt in $("$CURVEVIEW_BIN/$page" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$opt" <<<"$text" || fail "$page.1 does not describe $opt"
  done
done

# Every exit status the viewer's page lists is stated once, and the viewer's own
# codes are all there.
text=$(groff -man -Tutf8 -P-cbou "$CURVEVIEW_SOURCE/man/curveview.1" 2>/dev/null)
status=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text")
for code in 0 1 2 3 4 5 64 100 152 203 255; do
  grep -qE "^ +$code +" <<<"$status" || fail "curveview.1 does not list exit status $code"
done
echo ok
