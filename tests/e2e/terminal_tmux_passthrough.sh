#!/usr/bin/env bash
# tmux inside xterm -ti vt340 (sixel), the demo in the right-hand pane of a window
# split in two. With allow-passthrough on, the outer xterm says through tmux that it
# has sixel (tmux 3.3), or tmux draws sixel itself on that terminal (3.4 and later
# built with it), and the 640 x 480 screen shows as a sixel picture over the pane
# (right of the left pane, at the top), round, and goes when the text comes back. With
# it off, tmux 3.3 lets nothing through: symbol art, and the note names the option;
# a tmux that draws sixel shows the picture still. With the session on a second
# terminal, one without sixel, as well (tmux 3.3: the pane's place on each is not known
# for sure; later: tmux draws it on the sixel one only), the drawing is symbol art.
# The note at the end says why and what to do, in lines of 80 columns. Screenshots are
# left in the build folder (terminal_tmux_passthrough_*.png) to look at.
SHOTS=terminal_tmux_passthrough
# shellcheck source=xterm_lib.sh
source "$(dirname "$0")/xterm_lib.sh"
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 0; }
version=$(tmux -V | sed 's/[^0-9.]//g')
awk -v v="$version" 'BEGIN { exit !(v + 0 >= 3.3) }' || { echo "tmux $version has no allow-passthrough: skipped"; exit 0; }
command -v script >/dev/null || { echo "no script: skipped"; exit 0; }
# A server of its own for each start: one being killed may still answer.
servers=0
T="tmux -L curveview-passthrough-${WORK##*/}-0"
trap '$T kill-server 2>/dev/null || true; cleanup' EXIT
LIGHTRED='rgb(255,84,84)' # the circle: 85 is 33% in a sixel register, 84 back
BLACK='rgb(0,0,0)'

# Xterm's cells are 6 x 13 here; the window 170 x 45, the right pane 90 wide.
start() { # allow-passthrough on|off
    printf 'set -g allow-passthrough %s\n' "$1" >"$WORK/tmux.conf"
    rm -f "$WORK/exit" "$WORK/err"
    servers=$((servers + 1))
    T="tmux -L curveview-passthrough-${WORK##*/}-$servers"
    if [ -z "${started:-}" ]; then
        xterm_start 1280x1024 170x45 "$T -f $WORK/tmux.conf new-session -s pt"
        started=1
    else
        # The same Xvfb, a new xterm.
        xterm -ti vt340 -geometry 170x45+0+0 -e "$T -f $WORK/tmux.conf new-session -s pt" &
        XTERM=$!
    fi
    for _ in $(seq 100); do $T has-session -t pt 2>/dev/null && break; sleep 0.05; done
    $T split-window -h -l 90 -t pt "$BIN/host_demo --terminal 2>$WORK/err; echo \$? > $WORK/exit"
    for _ in $(seq 100); do $T capture-pane -p -t pt.1 | grep -q "VOCE NUMERO 6" && return 0; sleep 0.05; done
    fail "the demo did not start in the pane"
}
pane_left() { $T display -p -t pt.1 '#{pane_left}'; }
end_demo() {
    $T send-keys -t pt.1 Escape
    for _ in $(seq 100); do [ -s "$WORK/exit" ] && break; sleep 0.1; done
    [ "$(cat "$WORK/exit" 2>/dev/null)" = 0 ] || fail "the demo ended with '$(cat "$WORK/exit" 2>/dev/null)': $($T capture-pane -p -t pt.1 2>&1 | head -14)"
    awk 'length > 80 { exit 1 }' "$WORK/err" || fail "the note has lines over 80 columns: $(cat "$WORK/err")"
    # xterm first, while it runs: once tmux is gone it ends by itself, and its number
    # may soon be another program's on a busy machine.
    kill "$XTERM" 2>/dev/null || true
    $T kill-server 2>/dev/null || true
    # Its window gone before the next one takes its place.
    wait "$XTERM" 2>/dev/null || true
    XTERM=""
}
# Waits (up to 20 s) until the demo's pane shows symbol art: the drawing's output has
# reached tmux, which passed a picture on by then or never will.
wait_pane_symbols() {
    for _ in $(seq 200); do
        (($($T capture-pane -p -t pt.1 | { grep -oP '[\x{2500}-\x{259F}\x{2801}-\x{28FF}]' || true; } | wc -l) >= 150)) && return 0
        sleep 0.1
    done
    fail "no symbol art in the pane: $($T capture-pane -p -t pt.1)"
}

# --- Passthrough on: the picture over the pane.
start on
# A tmux that draws sixel itself knows the feature, and finds it in xterm -ti vt340.
tmux_sixel=0
$T list-clients -t pt -F '#{client_termfeatures}' | tr , '\n' | grep -qx sixel && tmux_sixel=1
echo "$(tmux -V): draws sixel itself on this xterm: $tmux_sixel"
$T send-keys -t pt.1 p
for _ in $(seq 100); do $T capture-pane -p -t pt.1 | grep -q "immagini: sixel" && break; sleep 0.05; done
$T capture-pane -p -t pt.1 | grep -q "immagini: sixel" || fail "through tmux: $($T capture-pane -p -t pt.1 | grep immagini)"
$T send-keys -t pt.1 G
wait_colour picture 100 "$LIGHTRED"
wait_whole picture "$LIGHTRED"
read -r w h x y <<<"$whole_box"
left=$(( $(pane_left) * 6 ))
echo "picture: the circle is $w x $h at $x,$y; the pane starts at x $left"
[ "$x" -ge "$left" ] || fail "the picture is not over the pane (x $x, the pane from $left)"
[ $((w * 100 / h)) -ge 96 ] && [ $((w * 100 / h)) -le 104 ] || fail "the circle is not round"
[ "$y" -lt 200 ] || fail "the picture is not at the pane's top (circle at y $y)"
$T send-keys -t pt.1 x
for _ in $(seq 50); do
    sleep 0.2
    shot back
    [ "$(count back "$LIGHTRED")" -eq 0 ] && break
done
[ "$(count back "$LIGHTRED")" -eq 0 ] || fail "the picture stays after the text came back"
$T capture-pane -p -t pt.1 | grep -q "VOCE NUMERO 6" || fail "the text is not back"
end_demo
[ ! -s "$WORK/err" ] || fail "a note after pictures: $(cat "$WORK/err")"

# --- Passthrough off: tmux 3.3 lets nothing through, symbol art, and the note names
# the option; a tmux that draws sixel shows the picture on this sixel terminal still.
start off
$T send-keys -t pt.1 G
for _ in $(seq 100); do $T capture-pane -p -t pt.1 | grep -q "VOCE NUMERO" || break; sleep 0.05; done
if ((tmux_sixel)); then
    wait_colour tmuxdrawn 100 "$LIGHTRED"
    wait_whole tmuxdrawn "$LIGHTRED"
    read -r w h x y <<<"$whole_box"
    echo "drawn by tmux: the circle is $w x $h at $x,$y"
    [ "$x" -ge "$left" ] && [ "$y" -lt 200 ] || fail "tmux's picture is not at the pane's top left"
    $T send-keys -t pt.1 x
    end_demo
    [ ! -s "$WORK/err" ] || fail "a note after pictures: $(cat "$WORK/err")"
else
    wait_pane_symbols
    shot symbols
    [ "$(count symbols "$LIGHTRED")" -eq 0 ] || fail "a sixel picture although tmux lets none through"
    $T send-keys -t pt.1 x
    end_demo
    grep -q "allow-passthrough on" "$WORK/err" || fail "the note does not name the option: $(cat "$WORK/err")"
fi

# --- The session on a second terminal too: the place is not known, symbol art.
start on
# Of the same size, so that the window stays as it is; read-only, since script passes
# the end of its empty input on as a typed Ctrl+D, which reached the demo as a key.
# Its own TERM: where the run has none (CI), tmux refuses a terminal it cannot clear.
TERM=xterm-256color script -qfc "stty cols 170 rows 45; $T attach -r -t pt" /dev/null \
    </dev/null >"$WORK/second.txt" 2>&1 &
second=$!
for _ in $(seq 100); do [ "$($T display -p -t pt '#{session_attached}')" = 2 ] && break; sleep 0.05; done
[ "$($T display -p -t pt '#{session_attached}')" = 2 ] ||
    fail "the second terminal did not attach: $(tr -d '\r' <"$WORK/second.txt")"
$T send-keys -t pt.1 G
for _ in $(seq 100); do $T capture-pane -p -t pt.1 | grep -q "VOCE NUMERO" || break; sleep 0.05; done
wait_pane_symbols
shot twoclients
[ "$(count twoclients "$LIGHTRED")" -eq 0 ] || fail "a sixel picture although two terminals show the session"
$T send-keys -t pt.1 x
end_demo
# The second terminal's tmux ended with the server.
wait "$second" 2>/dev/null || true
if ((tmux_sixel)); then
    why="tmux shows sixel pictures only on a terminal that has sixel graphics"
else
    why="more than one terminal"
fi
[[ $(tr -s ' \n' '  ' <"$WORK/err") == *"$why"* ]] || fail "the note does not say why: $(cat "$WORK/err")"
echo "tmux passthrough: the picture over the pane, symbol art where it cannot be placed: ok"
