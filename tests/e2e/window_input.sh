#!/usr/bin/env bash
# The real viewer in its window under Xvfb: 1,000 keys sent at once at the directory
# prompt all arrive, in order (the listing's header then shows what was typed, compared
# with the headless host's picture for the same keys); the window's close button ends
# the program as Ctrl-Break does, in the menu and in a drawing.
set -Eeuo pipefail
bin="${CURVEVIEW_BIN:?}"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
x11_window_scenario curveview curveview-samples window_expect window_close window_drag
mkdir "$work/samples" "$work/expected"
"$bin/curveview-samples" "$work/samples" >/dev/null

start_viewer() {
    (cd "$work/samples" && exec env ${quit_hint:+SDL_QUIT_ON_LAST_WINDOW_CLOSE=$quit_hint} "$bin/curveview") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
    viewer_pid=$!
    x11_window
}

# --- 1,000 keys at once. The answer kept is 61 letters and digits; between them 939
# keys that must cancel out: a letter and Backspace, 469 times, and one Backspace on
# the empty line. A key lost, doubled or swapped leaves a different answer.
kept=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxy
junk=zyxwvutsrqponmlkjihgfedcba
x_seq=(BackSpace)
h_seq=$'\b'
pairs=0
for ((i = 0; i < ${#kept}; i++)); do
    c=${kept:i:1}
    x_seq+=("$c")
    h_seq+=$c
    # 469 pairs over 61 letters: 8 after each of the first 42, 7 after the rest.
    for ((k = 0; k < (i < 42 ? 8 : 7); k++)); do
        j=${junk:pairs % 26:1}
        x_seq+=("$j" BackSpace)
        h_seq+=$j$'\b'
        pairs=$((pairs + 1))
    done
done
(( ${#x_seq[@]} == 1000 )) || fail "the key series has ${#x_seq[@]} keys, not 1000"

# Then Enter, and " ELENCO CONICHE " (Up, Left, Enter): its header names the folder.
(cd "$work/samples" && "$bin/window_expect" "$work/expected" "text:$h_seq" enter up left enter esc) \
    >"$work/expected.txt" || fail "the headless run failed"
grep -q '^end 0 $' "$work/expected.txt" || fail "the headless run: $(tail -1 "$work/expected.txt")"

x11_start
start_viewer
limit=$((ww * wh / 20000))
x11_shows 00 prompt
xdotool key --delay 0 "${x_seq[@]}"
x11_shows 01 typed
xdotool key Return Up Left Return
x11_shows 05 listing
xdotool key Escape
x11_viewer_ended
(( code == 0 )) || fail "Esc ended the viewer with $code"

# --- An event that names a window gone by the time it is answered (here a drag whose
# source has quit; SDL's own wake-up of a window being closed is another) ends nothing:
# the viewer goes on, and Esc ends it with 0 and nothing on standard error.
rm -f "$work"/expected/*
(cd "$work/samples" && "$bin/window_expect" "$work/expected" enter esc) >"$work/expected.txt" ||
    fail "the headless run failed"
start_viewer
x11_shows 00 prompt-before-drag
"$bin/window_drag" "$window" || fail "window_drag could not send the drag"
xdotool key Return
x11_shows 01 menu-after-drag
xdotool key Escape
x11_viewer_ended
(( code == 0 )) || fail "after a drag from a window gone, Esc ended the viewer with $code"
[[ ! -s "$work/err.txt" ]] || fail "after a drag from a window gone: stderr '$(cat "$work/err.txt")'"

# --- The close button, in the menu and in a drawing: exit code 255, as Ctrl-Break
# gives, but nothing on standard error (no "^C": no key was typed), and the window gone.
close_ends() {
    "$bin/window_close" "$window" || fail "window_close could not send the message"
    x11_viewer_ended
    (( code == 255 )) || fail "the close button in $1 ended the viewer with $code"
    [[ ! -s "$work/err.txt" ]] || fail "the close button in $1: stderr '$(cat "$work/err.txt")'"
    if xdotool search --class '^curveview$' >/dev/null 2>&1; then fail "the window is still open"; fi
}
rm -f "$work"/expected/*
(cd "$work/samples" && "$bin/window_expect" "$work/expected" enter enter text:ELLISSE.C92 enter break) \
    >"$work/expected.txt" || fail "the headless run failed"
start_viewer
xdotool key Return
x11_shows 01 close-menu
close_ends "the menu"
start_viewer
xdotool key Return Return
x11_shows 02 close-request
xdotool type ELLISSE.C92
xdotool key Return
x11_shows 04 close-drawing
close_ends "a drawing"
# The button works even where SDL is told not to make a quit of the last window closed.
quit_hint=0 start_viewer
xdotool key Return
x11_shows 01 close-menu-no-quit
close_ends "the menu, with SDL_QUIT_ON_LAST_WINDOW_CLOSE=0"

echo "window input end-to-end: ok"
