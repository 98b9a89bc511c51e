#!/usr/bin/env bash
# The three programs' standard streams and options, run as a shell runs them: output
# that cannot be written (/dev/full, a closed stdout) is reported and ends non-zero;
# a closed stderr never turns a file the program opens into its reports; GNU's option
# habits (-oDIR, --opt=VALUE, abbreviations, options after operands) work.
source "$(dirname "$0")/lib.sh"
work=$E2E_WORK
cd "$work"
"$CURVEVIEW_BIN/curveview-samples" samples >/dev/null
mkdir out joined
export PATH="$CURVEVIEW_BIN:$PATH"
unset DISPLAY WAYLAND_DISPLAY
full="cannot write to standard output: No space left on device"
closed="cannot write to standard output: Bad file descriptor"

# command | status | what stderr holds ("" : nothing) | a file that must then exist
while IFS='|' read -r cmd status err made; do
  rc=0
  bash -c "$cmd" >"$work/stdout" 2>"$work/stderr" </dev/null || rc=$?
  [[ $rc == "$status" ]] || fail "$cmd: status $rc, not $status; stderr: $(cat "$work/stderr")"
  if [[ -z $err ]]; then
    [[ ! -s "$work/stderr" ]] || fail "$cmd: stderr '$(cat "$work/stderr")'"
  else
    grep -qF -- "$err" "$work/stderr" || fail "$cmd: stderr '$(cat "$work/stderr")' lacks '$err'"
  fi
  [[ -z $made || -s $made ]] || fail "$cmd: made no $made"
done <<CASES
curveview --help >/dev/full|1|curveview: $full|
curveview --version >/dev/full|1|curveview: $full|
curveview --help >&-|1|curveview: $closed|
curveview --vers >/dev/null|0||
curveview-png --help >/dev/full|1|curveview-png: $full|
curveview-png --version >/dev/full|1|curveview-png: $full|
curveview-png --info samples/ELLISSE.C92 >/dev/full|1|curveview-png: $full|
curveview-png --info samples/ELLISSE.C92 >&-|1|curveview-png: $closed|
curveview-png --inf samples/ELLISSE.C92 >/dev/null|0||
curveview-samples --help >/dev/full|1|curveview-samples: $full|
curveview-samples --version >/dev/full|1|curveview-samples: $full|
curveview-samples --version >&-|1|curveview-samples: $closed|
curveview-samples more >/dev/full|1|curveview-samples: $full|more/SERIE.FIL
curveview-png -ojoined samples/ELLISSE.C92|0||joined/ELLISSE.C92.png
curveview-png samples/CUBICA.B92 --out=out|0||out/CUBICA.B92.png
curveview-png --s 64 samples/CUBICA.B92 x.png|2|option '--s' is ambiguous ('--sheet', '--size')|
curveview-png --siz 64 samples/CUBICA.B92 thumb.png|0||thumb.png
curveview-png --raw=yes samples/CUBICA.B92|2|option '--raw' takes no value|
curveview-samples --vers|0||
curveview-samples --help=x|2|option '--help' takes no value|
curveview NONE.C92 2>&-|64||
curveview --version <&- 2>&-|0||
CASES
echo "streams and options: the table holds"

# A closed stderr: the reports of a sheet with a missing drawing go nowhere, never into
# the picture (the first file it opens would have been descriptor 2).
rc=0
curveview-png --sheet sheet.png samples/ELLISSE.C92 NONE.C92 2>&- || rc=$?
[[ $rc == 1 ]] || fail "the sheet with stderr closed: status $rc, not 1"
[[ $(head -c 8 sheet.png | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "sheet.png is no PNG"
if grep -qa 'curveview-png:' sheet.png; then fail "the report went into sheet.png"; fi
identify sheet.png >/dev/null 2>&1 || fail "sheet.png does not decode"
echo "a closed stderr: the sheet is whole, no report in it"
echo "streams_options: ok"
