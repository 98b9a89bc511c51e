#!/usr/bin/env bash
# The real viewer inside GNU screen (TERM=screen, 8 colours), itself in a tmux pane
# whose cells show what screen draws: the CGA's brown drawing of FOLIUM.B12 keeps its
# yellow as symbol art (not red), beside the red and green; after Esc the screen left
# behind is the menu in whole rows of white on black (80 cells each, no black block of
# the viewer's last frame above it), and the note says why there was symbol art.
set -euo pipefail
BIN=${CURVEVIEW_BIN:?}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=screen_lib.sh
source "$here/screen_lib.sh"
screen_test_start python3
T="tmux -u -f /dev/null -L curveview-screen-${work##*/}"

# screen gets TERM=screen from tmux's pane and gives it on; no TMUX, so the viewer
# sees screen alone.
$T new-session -d -x 100 -y 35 -e LANG=C.UTF-8 \
    "cd $work/samples && env -u TMUX -u DISPLAY -u WAYLAND_DISPLAY screen -c $work/screenrc sh -c 'echo TERM=\$TERM; $BIN/curveview 2>$work/err.txt; echo rc=\$?; sleep 30'"
wait_for "Specifica in quale drive"
$T send-keys Enter
wait_for "VEDERE I DISEGNI"
$T send-keys Enter
wait_for "inserisci #"
$T send-keys FOLIUM.B12 Enter
# The menu gone (it may be already), then the symbol art.
for _ in $(seq 50); do
    $T capture-pane -p | grep -qF "VEDERE I DISEGNI" || break
    sleep 0.1
done
# The whole drawing, standing still: the viewer waits for a key once it is shown.
last=""
for _ in $(seq 200); do
    now=$($T capture-pane -p)
    if (($(grep -oP '[\x{2500}-\x{259F}\x{2801}-\x{28FF}]' <<<"$now" | wc -l) >= 150)); then
        [[ $now == "$last" ]] && break
        last=$now
    fi
    sleep 0.1
done
[[ -n "$last" && $now == "$last" ]] || fail "the drawing never stood still as symbol art"
$T capture-pane -p -e >"$work/drawing.txt"
# Cells by foreground colour (screen says 8 colours as SGR 30-37).
read -r red green yellow <<<"$(PYTHONPATH=$here python3 - "$work/drawing.txt" <<'PY'
import sys
import pane_cells
counts = {31: 0, 32: 0, 33: 0}
for row in pane_cells.rows(sys.argv[1]):
    for ch, fg, _ in row:
        if fg in counts and not ch.isspace():
            counts[fg] += 1
print(counts[31], counts[32], counts[33])
PY
)"
echo "symbol art: $red red, $green green, $yellow yellow cells"
(( red >= 20 && green >= 20 )) || fail "the drawing's red and green are not there"
(( yellow >= 20 )) || fail "the CGA's brown is not yellow: $yellow cells"

$T send-keys Enter
wait_for "VEDERE I DISEGNI"
$T send-keys Escape
wait_for "rc=0"
# The menu's rows whole: 80 cells each on a black background; above them nothing of
# the viewer's last frame (the menu, on black), once the screen was given back.
$T capture-pane -p -e -N >"$work/end.txt"
PYTHONPATH=$here python3 - "$work/end.txt" <<'PY' || fail "the screen left behind is not whole rows of white on black"
import sys
import pane_cells
rows = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
shown = [[(ch, bg) for ch, _, bg in row] for row in pane_cells.rows(sys.argv[1])]
menu = [i for i, r in enumerate(rows) if "ELENCO CONICHE" in r]
assert len(menu) == 1, f"the menu {len(menu)} times on the screen"
first = menu[0] - 2  # the help line and the frame's top above it
for i in range(first, first + 5):
    black = [b for ch, b in shown[i][:80]]
    assert black == [40] * 80, f"row {i}: {black.count(40)} of 80 cells on black"
for i in range(0, first):
    assert all(b == 49 and ch == " " for ch, b in shown[i]), f"row {i}: something left above the menu"
print(f"rows {first + 1} to {first + 5}: 80 cells each on black, nothing above")
PY
grep -q "GNU screen" "$work/err.txt" || fail "the note: $(cat "$work/err.txt")"
awk 'length > 80 { exit 1 }' "$work/err.txt" || fail "the note has lines over 80 columns"
echo "GNU screen: 8-colour symbol art and the screen left behind: ok"
