#!/usr/bin/env bash
# Shared by the zsh and fish completion tests: each shell's completions checked
# against what the programs' own --help says, and the files each takes.
# `complete WORDS...` (defined by the test) prints a shell's candidates for WORDS.

# The options a program's --help names, one a line, sorted.
help_options() {
  "$CURVEVIEW_BIN/$1" --help | grep -oE -- '(^|[ ,[])(--[A-Za-z]|-[A-Za-z0-9])[-A-Za-z0-9]*' | tr -d ' ,[' | sort -u
}

check_completions() {
  local dir=$E2E_WORK/files prog got want
  mkdir -p "$dir/sub"
  touch "$dir"/{ELLISSE.C92,folium.b12,Lemnisca.Q31,SERIE.FIL,serie.fil,x.txt,p.png,D.C9,D.C921,D.X92}
  cd "$dir" || fail "no folder $dir"
  for prog in curveview curveview-png curveview-samples; do
    want=$(help_options "$prog")
    got=$(complete "$prog -" | cut -f 1 | sed 's/=.*//' | sort -u)
    [[ $got == "$want" ]] || fail "$prog's options offered differ from its --help:
$(diff <(echo "$want") <(echo "$got"))"
  done
  want=$("$CURVEVIEW_BIN/curveview" --help | sed -n 's/^Adapters: //p' | tr -d ',.' | tr ' ' '\n' | sort)
  [[ -n $want ]] || fail "curveview --help names no adapters"
  got=$(complete "curveview --adapter " | cut -f 1 | sort)
  [[ $got == "$want" ]] || fail "the adapters offered are '$got', --help says '$want'"
  # The files each program takes, in any case, and folders.
  while IFS='|' read -r words want; do
    got=$(complete "$words" | cut -f 1 | sed 's|/$||' | LC_ALL=C sort | tr '\n' ' ')
    [[ ${got% } == "$want" ]] || fail "'$words' offers '${got% }', not '$want'"
  done <<'CASES'
curveview |ELLISSE.C92 Lemnisca.Q31 SERIE.FIL folium.b12 serie.fil sub
curveview-png |ELLISSE.C92 Lemnisca.Q31 SERIE.FIL folium.b12 serie.fil sub
curveview-png --sheet |p.png sub
curveview-png -o |sub
curveview-samples |sub
CASES
}
