# The real viewer in a detached tmux session (no terminal to show a picture, on a tmux
# that draws sixel itself too): a sample drawing as symbol art
# in its colours, Enter brings the menu back exactly as it was, a resize while the
# drawing is up draws it again at the new size, Esc ends with 0.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8 # the symbol ranges and widths below are in characters
samples="$E2E_WORK/samples"
mkdir -p "$samples"
"$CURVEVIEW_BIN/curveview-samples" "$samples" >/dev/null
[[ -f "$samples/ELLISSE.C92" ]] || fail "no sample ELLISSE.C92"

menu_rows() { e2e_screen | head -5; }
# Block, box-drawing and braille symbols on the pane, less the menu frame's double lines.
symbol_count() { e2e_screen | grep -oP '[\x{2500}-\x{254F}\x{2570}-\x{259F}\x{2801}-\x{28FF}]' | wc -l; }
# The xterm 256-colour foregrounds in use: the ellipse is yellow (255,255,85), whose
# nearest cube colour is 227 (255,255,95), and its axes are white or grey.
foregrounds() { tmux -L "$E2E_SOCKET" capture-pane -p -e -t e2e | grep -oE '38;5;[0-9]+' | sort -u; }
wait_symbols() {
  for _ in $(seq 1 100); do
    [[ $(symbol_count) -ge $1 ]] && return 0
    sleep 0.1
  done
  fail "no symbol art on the screen"
}

e2e_start "$samples"
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
[[ $(symbol_count) -eq 0 ]] || fail "the menu already counts as symbol art"
menu=$(menu_rows)

# Enter right after start is " VEDERE I DISEGNI ".
e2e_keys Enter
e2e_wait_request
e2e_keys ELLISSE.C92 Enter
e2e_wait_next_drawing # the whole picture, not the first rows of it
art=$(e2e_screen)
n=$(symbol_count)
colours=$(foregrounds)
grep -qx '38;5;227' <<<"$colours" || fail "the ellipse's yellow (colour 227) is not on the pane: $(tr '\n' ' ' <<<"$colours")"
[[ $(wc -l <<<"$colours") -ge 3 ]] || fail "too few colours: $colours"
grep -qF "VEDERE I DISEGNI" <<<"$art" && fail "the menu still shows under the drawing"
# The picture is at the PC screen's 4:3 shape: 80 x 25 cells of 8 x 16 pixels hold
# 66 columns by 25 rows; nothing is drawn right of it.
width=$(sed 's/ *$//' <<<"$art" | wc -L)
[[ $width -le 66 && $width -ge 50 ]] || fail "the picture is $width columns wide, not 4:3 in 80 x 25"
echo "drawing: $n symbols, $width columns wide, foregrounds $(tr '\n' ' ' <<<"$colours")"

# A key other than Enter leaves the drawing up.
e2e_keys Space
sleep 0.3
[[ "$(e2e_screen)" == "$art" ]] || fail "a Space changed the drawing"

# Resized while the drawing is up: drawn again, at the new size's 4:3 shape.
tmux -L "$E2E_SOCKET" resize-window -t e2e -x 120 -y 30
for _ in $(seq 1 100); do
  wide=$(e2e_screen | sed 's/ *$//' | wc -L)
  [[ $wide -gt 66 ]] && break
  sleep 0.1
done
[[ $wide -gt 66 && $wide -le 80 ]] || fail "after the resize to 120 x 30 the picture is $wide columns wide, not about 80"
echo "resized to 120 x 30: the drawing is $wide columns wide"
tmux -L "$E2E_SOCKET" resize-window -t e2e -x 80 -y 25
e2e_wait_output "$art" e2e_screen || fail "back at 80 x 25 the drawing is not as first drawn"

# Enter: the menu screen again, its rows exactly as before, no symbol art left.
e2e_keys Enter
e2e_wait_menu
e2e_wait_output "$menu" menu_rows ||
  fail "menu rows differ: $(diff <(echo "$menu") <(echo "$E2E_GOT"))"
[[ $(symbol_count) -eq 0 ]] || fail "symbol art left on the text screen"
e2e_screen | sed -n '6,25p' | grep -q '[^ ]' && fail "the lower window is not blank after the drawing"
e2e_screen | grep -qP '[\x{2580}-\x{259F}\x{2801}-\x{28FF}]' && fail "picture symbols left on the text screen"

e2e_keys Escape
code=$(e2e_exit_code)
[[ "$code" == 0 ]] || fail "exit code $code, not 0"
echo "terminal_viewer_tmux: ok"
