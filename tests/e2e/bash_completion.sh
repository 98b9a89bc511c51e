#!/usr/bin/env bash
# Bash completion of the three programs as installed: bash-completion loads each one's
# script by the command's name from the prefix on XDG_DATA_DIRS, and the functions
# offer the options (every one --help names), the adapters, folders and the files each
# program takes.
source "$(dirname "$0")/lib.sh"
main=/usr/share/bash-completion/bash_completion
if [[ ! -r $main ]]; then
  echo "SKIP: bash-completion is not installed (scripts/packages/test.txt)"
  exit 0
fi
work=$E2E_WORK
build=$(cd "$CURVEVIEW_BIN/.." && pwd)
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
for p in curveview curveview-png curveview-samples; do
  [[ -s "$work/prefix/share/bash-completion/completions/$p" ]] || fail "no completion installed for $p"
done
mkdir -p "$work/c/sub"
touch "$work/c/"{ELLISSE.C92,folium.b12,SERIE.FIL,notes.txt,pic.png,X.C9}

# The words of a command line ending in the word being completed ("" for a new one):
# prints what completion offers, sorted, on one line.
offers() {
  (cd "$work/c" && PATH="$CURVEVIEW_BIN:$PATH" XDG_DATA_DIRS="$work/prefix/share:/usr/share" \
    bash --norc --noprofile -c '
      source "$0"
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      cmd=$1 cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
      # The loader bash-completion runs for a command it has no completion for yet.
      loader=$(complete -p -D | sed -E "s/.*-F ([^ ]+).*/\1/")
      "$loader" "$cmd" "$cur" "$prev" >/dev/null 2>&1
      compspec=$(complete -p "$cmd" 2>/dev/null) || { echo "NOT LOADED"; exit; }
      func=$(sed -E "s/.*-F ([^ ]+).*/\1/" <<<"$compspec")
      COMPREPLY=()
      "$func" "$cmd" "$cur" "$prev"
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " " | sed "s/ $//"
    ' "$main" "$@")
}

while IFS='|' read -r line want; do
  read -ra words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  got=$(offers "${words[@]}")
  [[ $got == "$want" ]] || fail "completing '$line': '$got', not '$want'"
done <<'CASES'
curveview |ELLISSE.C92 SERIE.FIL folium.b12 sub
curveview E|ELLISSE.C92
curveview --ad|--adapter
curveview --adapter e|ega ega64 egamono
curveview --adapter |cga ega ega64 egamono hercules mcga pc3270 vga
curveview-png --sh|--sheet
curveview-png --sheet |pic.png sub
curveview-png -o |sub
curveview-png --size |
curveview-png --format |csv jsonl text
curveview-png --files-from n|notes.txt
curveview-png -j |
curveview-png --rec|--recursive
curveview-png --raw |ELLISSE.C92 SERIE.FIL folium.b12 sub
curveview-samples |sub
curveview-samples --v|--version
CASES

# Every long option a program's --help names is offered after "--".
for p in curveview curveview-png curveview-samples; do
  offered=" $(offers "$p" --) "
  for opt in $("$CURVEVIEW_BIN/$p" --help | grep -oE -- '--[a-z][-a-z]*' | sort -u); do
    [[ $offered == *" $opt "* ]] || fail "$p: $opt is not offered after --: $offered"
  done
done
echo "bash_completion: ok"
