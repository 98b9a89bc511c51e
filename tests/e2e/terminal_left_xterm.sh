#!/usr/bin/env bash
# The screen left at the end on a light theme: xterm's own colours are black on
# white. With TERM=xterm (8 colours) and TERM=xterm-256color the demo's last screen
# stays in the PC's colours, white on black, each of its rows black across all 80
# columns (never the terminal's white), and the terminal's own white after them.
# Screenshots are left in the build folder (terminal_left_*.png) to look at.
SHOTS=terminal_left
# shellcheck source=xterm_lib.sh
source "$(dirname "$0")/xterm_lib.sh"
# xterm's cells are 6 x 13 here, inside a border of 2 pixels. The demo's second row is
# blank: its cells 0-79 black, 80-99 the theme's white. Photographs the screen as $1
# until it shows that (up to 10 s), leaving the counts in `black` and `after`.
rows_shown() {
    local f
    f=$(shot_file "$1")
    for _ in $(seq 50); do
        shot "$1"
        black=$(convert "$f" -crop 480x1+2+20 +repage -fill white +opaque black -fill black -opaque black \
            -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
        after=$(convert "$f" -crop 100x13+484+15 +repage -fill black +opaque white \
            -format '%[fx:int(mean*w*h+0.5)]' info:)
        [ "$black" -ge 470 ] && [ "$after" -ge 1250 ] && return 0
        sleep 0.2
    done
    return 1
}
started=""
for term in xterm xterm-256color; do
    rm -f "$WORK/exit"
    cmd="TERM=$term $BIN/host_demo --terminal; echo \$? > $WORK/exit; sleep 30"
    if [ -z "$started" ]; then
        xterm_start 1024x768 100x35 "$cmd"
        started=1
    else
        xterm -ti vt340 -geometry 100x35+0+0 -e sh -c "$cmd" &
        XTERM=$!
        xdotool mousemove 200 200
    fi
    # The demo's screen is up (its keys are read then): black across all 100 columns
    # of the second row, where Xvfb's background is dots and the theme white.
    f=$(shot_file "$term-start")
    for _ in $(seq 50); do
        shot "$term-start"
        black=$(convert "$f" -crop 600x1+2+20 +repage -fill white +opaque black -fill black -opaque black \
            -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
        [ "$black" -ge 590 ] && break
        sleep 0.2
    done
    [ "$black" -ge 590 ] || fail "$term: the demo's screen did not come"
    WIN=$(xdotool search --class xterm | tail -1)
    xdotool windowfocus "$WIN" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 100); do [ -s "$WORK/exit" ] && break; sleep 0.1; done
    [ "$(cat "$WORK/exit" 2>/dev/null)" = 0 ] || fail "$term: the demo ended with '$(cat "$WORK/exit" 2>/dev/null)'"
    rows_shown "$term" || true
    f=$(shot_file "$term")
    echo "$term: $black of 480 pixels black along the second row, ${after} of 1300 white after it"
    [ "$black" -ge 470 ] || fail "$term: the second row is not black across its 80 columns"
    [ "$after" -ge 1250 ] || fail "$term: the row goes on past its 80 columns"
    # The text itself white, not the theme's black.
    white=$(convert "$f" -crop 480x13+2+2 +repage -fill black +opaque white -fill white -opaque white \
        -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$white" -ge 100 ] || fail "$term: the text is not white ($white pixels)"
    kill "$XTERM" 2>/dev/null || true
    # Its window gone before the next one takes its place.
    wait "$XTERM" 2>/dev/null || true
    XTERM=""
done
echo "the screen left behind on a light theme: white on black, whole rows: ok"
