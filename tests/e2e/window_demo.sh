#!/usr/bin/env bash
# The window host under Xvfb, through the host chooser: the demo program's text screen
# at 4:3 with its highlight, keys typed with xdotool arriving as PC key bytes, the
# blinking cursor, a graphics screen whose circle stays round, letterboxing after a
# resize, no busy waiting, Ctrl+C ending with 255, SIGTERM with 143, and the chooser's
# one-line refusal with neither display nor terminal.
set -Eeuo pipefail

# In the sanitizer build, the X11 and D-Bus libraries that SDL loads and unloads
# leave allocations LeakSanitizer can no longer name; every other check stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

demo="${CURVEVIEW_BIN:?}/host_demo"
for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/packages/test.txt)"; exit 1; }
done
[[ -x "$demo" ]] || { echo "missing $demo"; exit 1; }

work=$(mktemp -d)
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
demo_pid=""
cleanup() {
    [[ -n "$demo_pid" ]] && kill "$demo_pid" 2>/dev/null || true
    x11_stop
    wait 2>/dev/null || true
    if [[ "${keep:-0}" == 1 ]]; then echo "screenshots kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'echo "FAIL: command at line $LINENO failed"; keep=1' ERR
fail() {
    echo "FAIL: $*"
    echo "--- demo stdout:"; cat "$work/out.txt" 2>/dev/null || true
    echo "--- demo stderr:"; cat "$work/err.txt" 2>/dev/null || true
    keep=1
    exit 1
}

x11_start

shot() { xwd -root -silent | convert xwd:- "png:$work/$1.png"; }
# The colour of one screen pixel as RRGGBB.
pixel() { convert "$work/$1.png" -format "%[hex:u.p{$2,$3}]" info:; }
# Waits until the demo's standard output has a line matching the pattern.
await() {
    for _ in $(seq 50); do grep -q -- "$1" "$work/out.txt" && return 0; sleep 0.1; done
    fail "no output line matching '$1'"
}
start_demo() {
    : >"$work/out.txt"
    "$demo" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
    demo_pid=$!
    await '^host: window$'
    window=$(xdotool search --sync --onlyvisible --class '^host_demo$' | head -1)
    xdotool windowfocus --sync "$window"
    geometry
    dx=0 dy=0 dw=$ww dh=$wh
    # Its first picture is up: item 1 highlighted (up to 10 s).
    for _ in $(seq 50); do
        shot start
        [[ $(cell_pixel start 31 2) == "$grey" ]] && return 0
        sleep 0.2
    done
}
# Reads the window's position and size into wx wy ww wh.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
}
# Window pixel of the text screen's point (px, py) of 720 x 400, for a picture that
# fills dw x dh at (dx, dy) inside the window.
text_x() { echo $((wx + dx + ($1 * dw) / 720)); }
text_y() { echo $((wy + dy + ($1 * dh) / 400)); }
# The middle of the blank left half of cell (col, row) on the screen.
cell_pixel() { pixel "$1" "$(text_x $(($2 * 9 + 2)))" "$(text_y $(($3 * 16 + 8)))"; }
# Photographs the window as $1 until the highlight stands on the second item, at cell
# (31, 3) (up to 10 s); false where it never does.
highlight_on_second() {
    for _ in $(seq 50); do
        shot "$1"
        [[ $(cell_pixel "$1" 31 3) == "$grey" ]] && return 0
        sleep 0.2
    done
    return 1
}

grey=AAAAAA
white=FFFFFF
black=000000

# --- The text screen, filling the 4:3 window.
start_demo
geometry
(( ww * 3 == wh * 4 )) || fail "the window is ${ww}x${wh}, not 4:3"
dx=0 dy=0 dw=$ww dh=$wh
shot text
[[ $(cell_pixel text 31 2) == "$grey" ]] || fail "item 1 not highlighted: $(cell_pixel text 31 2)"
[[ $(cell_pixel text 31 3) == "$black" ]] || fail "item 2 highlighted before any key"
# The frame's double line at the top-left corner cell (30, 1): the glyph's left
# vertical stroke sits at dots 2 and 5 of 9, so sample the cell's lower middle rows.
frame=0
for x in 1 2 3 4 5 6; do
    [[ $(pixel text "$(text_x $((30 * 9 + x)))" "$(text_y $((1 * 16 + 14)))") == "$white" ]] && frame=1
done
(( frame )) || fail "no frame drawn at cell (30, 1)"

# --- Keys as PC key bytes.
xdotool key --delay 80 Down
await '^tasti: 00 50$'
# The next picture shows it.
highlight_on_second moved || fail "Down did not move the highlight"
[[ $(cell_pixel moved 31 2) == "$black" ]] || fail "item 1 still highlighted after Down"
xdotool key --delay 80 Return KP_Enter BackSpace Tab F1 shift+F10 ctrl+F1 alt+F10 Home Next \
    KP_Left Delete alt+q alt+m ctrl+a ctrl+z
xdotool type --delay 80 'Az+è'
for want in '0D' '0D' '08' '09' '00 3B' '00 5D' '00 5E' '00 71' '00 47' '00 51' '00 4B' \
    '00 53' '00 10' '00 32' '01' '1A' '41' '7A' '2B' '8A'; do
    await "^tasti: $want\$"
done
expected=$(printf 'tasti: %s\n' '00 50' '0D' '0D' '08' '09' '00 3B' '00 5D' '00 5E' '00 71' \
    '00 47' '00 51' '00 4B' '00 53' '00 10' '00 32' '01' '1A' '41' '7A' '2B' '8A')
got=$(grep '^tasti:' "$work/out.txt")
[[ "$got" == "$expected" ]] || fail "key bytes differ: got
$got
expected
$expected"

# --- The cursor, shown with 'c' under cell (6, 10), blinks: its underline (lines 14
# and 15) is white in some screenshots and black in others.
xdotool key c
await '^tasti: 63$'
on=0 off=0
for i in $(seq 12); do
    shot "cursor$i"
    p=$(pixel "cursor$i" "$(text_x $((6 * 9 + 4)))" "$(text_y $((10 * 16 + 15)))")
    [[ $p == "$white" ]] && on=$((on + 1))
    [[ $p == "$black" ]] && off=$((off + 1))
    sleep 0.11
done
(( on > 0 && off > 0 )) || fail "the cursor does not blink: on $on, off $off of 12"

# --- No busy waiting: a second and a half of waiting, with the cursor blinking, costs
# the demo well under half of that in processor time (a busy loop takes all of it; how
# little the blink costs is a benchmark's figure, bench/window.sh, not a test's).
ticks() { awk '{print $14 + $15}' "/proc/$demo_pid/stat"; }
before=$(ticks)
sleep 1.5
used=$(($(ticks) - before))
hz=$(getconf CLK_TCK)
(( used * 2 < hz * 15 / 10 )) || fail "the wait used $used of $hz ticks per second"

# --- A graphics screen, 640 x 350 EGA: the colour bars and a round circle.
xdotool key g
await '^tasti: 67$'
for _ in $(seq 50); do
    shot graphics
    [[ $(pixel graphics $((wx + 40 * ww / 640)) $((wy + 20 * wh / 350))) == 0000AA ]] && break
    sleep 0.2
done
[[ $(pixel graphics $((wx + 40 * ww / 640)) $((wy + 20 * wh / 350))) == 0000AA ]] ||
    fail "first bar not blue: $(pixel graphics $((wx + 40 * ww / 640)) $((wy + 20 * wh / 350)))"
[[ $(pixel graphics $((wx + 600 * ww / 640)) $((wy + 20 * wh / 350))) == 555555 ]] ||
    fail "last bar not dark grey"
below=$((wh * 60 / 350))
read -r cw ch <<<"$(convert "$work/graphics.png" -crop "${ww}x$((wh - below))+${wx}+$((wy + below))" \
    +repage -trim -format '%w %h' info:)"
(( cw > ww / 3 )) || fail "no circle found (${cw}x${ch})"
(( cw * 100 <= ch * 102 && ch * 100 <= cw * 102 )) || fail "the circle is ${cw}x${ch}, not round"
xdotool key x
await '^tasti: 78$'

# --- Resized wide: the picture keeps 4:3 in the middle, black bars on both sides.
xdotool windowsize "$window" 1200 600
for _ in $(seq 50); do
    geometry
    (( ww == 1200 && wh == 600 )) && break
    sleep 0.2
done
(( ww == 1200 && wh == 600 )) || fail "the window did not resize: ${ww}x${wh}"
dw=800 dh=600 dx=200 dy=0
# Drawn again for the new size: the highlight where 4:3 puts it.
highlight_on_second wide || fail "the highlight is not where 4:3 puts it"
[[ $(pixel wide $((wx + 100)) $((wy + 300))) == "$black" ]] || fail "left bar not black"
[[ $(pixel wide $((wx + 1100)) $((wy + 300))) == "$black" ]] || fail "right bar not black"

# --- Ctrl+C is Ctrl-Break: exit code 255, the report line on standard error.
xdotool key ctrl+c
code=0
wait "$demo_pid" || code=$?
demo_pid=""
(( code == 255 )) || fail "Ctrl+C ended with $code"
grep -q '^break$' "$work/out.txt" || fail "Ctrl+C did not reach the program as Ctrl-Break"
[[ "$(cat "$work/err.txt")" == "^C" ]] || fail "report line: '$(cat "$work/err.txt")'"
if xdotool search --class '^host_demo$' >/dev/null 2>&1; then fail "the window is still open"; fi

# --- SIGTERM ends the program with 128 + 15, as in the terminal.
start_demo
kill -TERM "$demo_pid"
code=0
wait "$demo_pid" || code=$?
demo_pid=""
(( code == 143 )) || fail "SIGTERM ended with $code, not 128 + 15"

# --- Neither a display nor a terminal: one line saying so, and no host.
code=0
env -u DISPLAY -u WAYLAND_DISPLAY "$CURVEVIEW_BIN/curveview" </dev/null >"$work/out.txt" 2>"$work/err.txt" || code=$?
(( code == 1 )) || fail "without a display and a terminal the viewer ended with $code"
[[ $(wc -l <"$work/err.txt") == 1 ]] || fail "the refusal is not one line"
grep -q '^curveview: no display and no terminal' "$work/err.txt" || fail "refusal: $(cat "$work/err.txt")"

echo "window host end-to-end: ok"
