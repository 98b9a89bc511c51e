#!/usr/bin/env bash
# --adapter NAME on the real viewer in the terminal: the emulated PC has that adapter,
# shows the sample drawings it can show and names itself for the others; --help lists
# the names, and an unknown one is a usage error that leaves the terminal alone.
source "$(dirname "$0")/lib.sh"

dir="$E2E_WORK/samples"
"$CURVEVIEW_BIN/curveview-samples" "$dir" >/dev/null

help=$("$CURVEVIEW_BIN/curveview" --help)
grep -q -- "--adapter NAME" <<<"$help" || fail "--help has no --adapter line: $help"
grep -q "cga, mcga, ega, ega64, egamono, hercules, vga, pc3270" <<<"$help" ||
  fail "--help does not list the adapters: $help"
code=0
err=$("$CURVEVIEW_BIN/curveview" --adapter herc 2>&1 >/dev/null) || code=$?
[[ $code == 64 ]] || fail "an unknown adapter ended with $code, not 64"
grep -q "Try 'curveview --help'" <<<"$err" || fail "no hint after the unknown adapter: $err"

# Starts the viewer with --adapter $1 in the sample folder.
start_with() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -f "$E2E_WORK/rc"
  e2e_start "$dir" --adapter "$1"
  e2e_wait_prompt
  e2e_keys Enter
  e2e_wait_menu
}

# Asks for drawing $1 from the menu.
ask() {
  e2e_keys Enter
  e2e_wait_request
  e2e_keys "$1" Enter
}

# $1 adapter, $2 its name in the message, $3 a drawing it shows, $4 one it does not.
check_adapter() {
  local adapter=$1 name=$2 shown=$3 other=$4
  start_with "$adapter"
  # The menu's highlight stays visible: black on light grey (the 256-colour cube's 16
  # on 145), the rest bright white.
  e2e_screen_attrs | grep -qF $'\e[38;5;16m\e[48;5;145m VEDERE I DISEGNI ' ||
    fail "$adapter: the highlighted item is not black on grey"
  ask "$other"
  e2e_wait_for "non compatibile con la $name"
  e2e_keys Space
  e2e_wait_menu
  ask "$shown"
  # The drawing replaces the text screen (a file passed over would bring the menu
  # straight back); Enter brings the menu back.
  e2e_wait_drawing "$adapter: $shown"
  grep -qF -e "$E2E_REQUEST" -e "$E2E_MENU" <<<"$(e2e_screen)" && fail "$adapter: $shown was not shown"
  e2e_keys Enter
  e2e_wait_menu
  e2e_keys Escape
  [[ "$(e2e_exit_code)" == 0 ]] || fail "$adapter: the viewer did not end with 0"
  echo "adapter $adapter: shows $shown, names itself for $other"
}

e2e_screen_attrs() { tmux -L "$E2E_SOCKET" capture-pane -p -e -t e2e; }

check_adapter hercules Hercules FOLIUM.B70 CUBICA.B92
check_adapter cga CGA FOLIUM.B12 ELLISSE.C92
check_adapter egamono "EGA Monocromatica" ELLISSE.C53 FOLIUM.B70
echo "adapter_tmux: ok"
