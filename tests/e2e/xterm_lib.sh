# Helpers for the scripts that run a program in `xterm -ti vt340` under Xvfb and
# look at its pictures. Sourced, not run. The caller sets SHOTS, the prefix of the
# screenshots' names; they are left in the build folder to look at.
set -euo pipefail
BIN=${CURVEVIEW_BIN:?}
for tool in Xvfb xterm xdotool xwd convert; do
    command -v $tool >/dev/null || { echo "no $tool: skipped"; exit 0; }
done
OUT=$(dirname "$BIN")
WORK=$(mktemp -d)
XTERM=""
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
work=$WORK
fail() { echo "$*"; exit 1; }
cleanup() {
    [ -n "$XTERM" ] && kill "$XTERM" 2>/dev/null || true
    x11_stop
    cp "$WORK/${SHOTS}"_*.png "$OUT/" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# Starts Xvfb with a screen of $1 (WxH) and in it xterm as a VT340 of $2 cells (CxR),
# running the shell command $3; its exit code lands in $WORK/exit. Sets WIN.
xterm_start() {
    x11_start "$1x24"
    xterm -ti vt340 -geometry "$2+0+0" -e sh -c "$3; echo \$? > $WORK/exit" &
    XTERM=$!
    WIN=""
    for _ in $(seq 400); do
        WIN=$(xdotool search --class xterm 2>/dev/null | head -1 || true)
        [ -n "$WIN" ] && break
        sleep 0.05
    done
    [ -n "$WIN" ] || { echo "xterm did not start"; exit 1; }
    # No window manager: the keyboard goes to the window under the pointer.
    xdotool mousemove 200 200
}

# The screenshot named $1.
# Made in the scratch folder, so that runs side by side never read each other's, and
# copied to the build folder at the end.
shot_file() { echo "$WORK/${SHOTS}_$1.png"; }
shot() { xwd -root | convert xwd:- "png:$(shot_file "$1")"; }
# Pixels of screenshot $1 within 2% of the colour $2.
count() { convert "$(shot_file "$1")" -fuzz 2% -fill black +opaque "$2" \
    -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }
# The bounding box of colour $2 in screenshot $1, as W H X Y.
box() { convert "$(shot_file "$1")" -fuzz 2% -fill black +opaque "$2" -trim \
    -format '%w %h %X %Y' info:; }

# Waits (up to 10 s) until screenshot $1 holds at least $2 pixels of colour $3.
wait_colour() {
    for _ in $(seq 50); do
        shot "$1"
        [ "$(count "$1" "$3")" -ge "$2" ] && return 0
        sleep 0.2
    done
    fail "$1: fewer than $2 pixels of $3"
}
# Waits (up to 10 s) for the program's exit code and checks it is $1.
xterm_exit_is() {
    for _ in $(seq 100); do [ -s "$WORK/exit" ] && break; sleep 0.05; done
    [ "$(cat "$WORK/exit" 2>/dev/null)" = "$1" ] || { echo "exit code $(cat "$WORK/exit" 2>/dev/null), not $1"; exit 1; }
}
