#!/usr/bin/env bash
# foot, a Wayland terminal with sixel, under weston (its X11 backend inside Xvfb), at
# 100 x 32: foot starts its shell at 80 x 24 and then takes its window's size, after
# which ncurses kept a scroll region of 24 rows, and foot scrolled the sixel picture
# in it and cut its top off. The demo's 640 x 480 screen must show whole, at 4:3,
# from the top of the window; the text screens fill the window in the PC's black, not
# foot's own greys; a key brings the text back with no picture left. Screenshots are
# left in the build folder (terminal_foot_*.png) to look at.
set -Eeuo pipefail
bin="${CURVEVIEW_BIN:?}"
command -v foot >/dev/null || { echo "no foot: skipped"; exit 0; }
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
x11_test_start
# shellcheck source=weston_lib.sh
source "$(dirname "$0")/weston_lib.sh"
foot_pid=""
trap '[[ -z "${foot_pid:-}" ]] || kill "$foot_pid" 2>/dev/null || true; weston_stop; x11_test_cleanup' EXIT
out=$(dirname "$bin")
weston_start
# The pointer, which weston draws with black in it, up on the panel, out of the boxes
# looked for below.
xdotool mousemove 512 0
# foot's font pinned, in pixels: its default is the system's monospace (Noto, DejaVu,
# ...) at a size in points that foot turns into pixels by the screen's DPI on one
# release and not on another, which would give cells of any size.
foot --config=/dev/null --font='DejaVu Sans Mono:pixelsize=14' \
    --override=initial-window-size-chars=100x32 \
    sh -c "$bin/host_demo --terminal; echo \$? > $work/exit" >"$work/foot.log" 2>&1 &
foot_pid=$!

# The box (W H X Y) of colour $2 in screenshot $1, below weston's panel, or within the
# box "W H X Y" $3 (X and Y still counted from the panel's foot).
# (The colour is marked first, so that black itself can be looked for.)
box() {
    local w=1024 h=728 x=0 y=0 bw=0 bh=0 bx=0 by=0
    [[ -z "${3:-}" ]] || read -r w h x y <<<"$3"
    read -r bw bh bx by < <(convert "$work/$1.png" -crop "${w}x${h}+${x}+$((y + 40))" +repage \
        -fuzz 2% -fill 'rgb(1,2,3)' -opaque "$2" -fuzz 0 -fill black +opaque 'rgb(1,2,3)' \
        -fill white -opaque 'rgb(1,2,3)' -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+') || true
    echo "$bw $bh $((bx + x)) $((by + y))"
}
# Waits (up to 10 s) until the command $2 says yes of screenshot $1; keeps it to look at.
wait_shot() {
    for _ in $(seq 50); do
        weston_shot "$1"
        if $2 "$1"; then cp "$work/$1.png" "$out/terminal_foot_$1.png"; return 0; fi
        sleep 0.2
    done
    cp "$work/$1.png" "$out/terminal_foot_$1.png"
    fail "$1: $3"
}
BLACK='rgb(0,0,0)'
WHITE='rgb(255,255,255)'
LIGHTRED='rgb(255,84,84)' # the circle: 85 is 33% in a sixel register, 84 back
# The text screen: the demo's menu, and the whole window's cells in black.
grid_black() {
    local w h
    read -r w h _ _ <<<"$(box "$1" "$BLACK")"
    (( w >= 600 && h >= 450 ))
}
wait_shot text grid_black "the window's cells are not black (foot's own grey shows)"
read -r gw gh gx gy <<<"$(box text "$BLACK")"
echo "text: the black grid is $gw x $gh at $gx,$gy"
# Below and right of the PC's 80 x 25 cells (foot's cells are 8 x 17 in that font), where
# foot's own background (17,17,17) or black (34,34,34) would show: all the PC's black.
read -r fx fy <<<"$(awk -v w="$gw" -v h="$gh" 'BEGIN { print int(w * 81 / 100), int(h * 26 / 32) }')"
other=$(convert "$work/text.png" -crop "$((gw - fx))x$((gh - fy))+$((gx + fx))+$((gy + 40 + fy))" +repage \
    -fill white +opaque black -fill black -opaque black -format '%[fx:int(mean*w*h+0.5)]' info:)
(( other == 0 )) || fail "text: $other pixels outside the PC's cells are not black"

xdotool windowfocus "$weston_window" 2>/dev/null || true
xdotool type G
picture() { (( $(weston_count "$1" "$LIGHTRED") >= 100 )); }
wait_shot picture picture "no picture"
sleep 0.5
weston_shot picture
cp "$work/picture.png" "$out/terminal_foot_picture.png"
# The white frame around the 640 x 480 screen, within foot's cells (weston 14 draws the
# focused window's title bar white): whole, so 4:3, and at the grid's top.
read -r fw fh fx fy <<<"$(box picture "$WHITE" "$gw $gh $gx $gy")"
echo "picture: the frame is $fw x $fh at $fx,$fy (the grid at $gx,$gy)"
(( fh >= 400 )) || fail "the picture is cut: its frame is $fw x $fh"
(( fw * 100 / fh >= 130 && fw * 100 / fh <= 137 )) || fail "the frame is $fw x $fh, not 4:3"
(( fy - gy <= 2 && fy >= gy - 2 )) || fail "the picture starts at $fy, the window's cells at $gy"
read -r cw ch _ _ <<<"$(box picture "$LIGHTRED")"
(( cw * 100 / ch >= 96 && cw * 100 / ch <= 104 )) || fail "the circle is $cw x $ch, not round"

xdotool type x
back() { (( $(weston_count "$1" "$LIGHTRED") == 0 )) && grid_black "$1"; }
wait_shot back back "the picture stays, or the text is not back on black"
xdotool key Escape
for _ in $(seq 100); do [[ -s "$work/exit" ]] && break; sleep 0.1; done
[[ "$(cat "$work/exit" 2>/dev/null)" == 0 ]] || fail "the demo ended with '$(cat "$work/exit" 2>/dev/null)'"
echo "foot under weston: the picture whole at 4:3, the text on black: ok"
