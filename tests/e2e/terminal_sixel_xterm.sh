#!/usr/bin/env bash
# xterm started as a VT340 says it has sixel only in its device attributes: the demo's
# 640 x 480 and 640 x 350 screens must show as sixel pictures in the palette's colours,
# round circles, and the text screen must come back without them. Screenshots are
# left in the build folder (terminal_sixel_*.png) to look at.
SHOTS=terminal_sixel
# shellcheck source=xterm_lib.sh
source "$(dirname "$0")/xterm_lib.sh"
xterm_start 1024x768 100x35 "$BIN/host_demo --terminal"
wait_black_row start

# EGA colours as sixel registers carry them (whole percents): 85 is 33%, 170 is 67%.
LIGHTRED='rgb(255,84,84)'
YELLOW='rgb(255,255,84)'
EGA=('rgb(0,0,171)' 'rgb(0,171,0)' 'rgb(0,171,171)' 'rgb(171,0,0)' 'rgb(171,0,171)'
     'rgb(171,84,0)' 'rgb(171,171,171)' 'rgb(84,84,84)' 'rgb(84,84,255)' 'rgb(84,255,84)'
     'rgb(84,255,255)' 'rgb(255,84,255)' "$YELLOW" 'rgb(255,255,255)')

shot text
[ "$(count text "$LIGHTRED")" -eq 0 ] || { echo "light red before any picture"; exit 1; }

for key in G E; do
    xdotool type "$key"
    # A busy machine draws late: look again for up to 10 s.
    for _ in $(seq 50); do
        sleep 0.2
        shot "$key"
        [ "$(count "$key" "$LIGHTRED")" -ge 100 ] && break
    done
    wait_whole "$key" "$LIGHTRED"
    for c in "${EGA[@]}"; do
        n=$(count "$key" "$c")
        [ "$n" -ge 100 ] || { echo "$key: colour $c shows in only $n pixels"; exit 1; }
    done
    read -r w h _ _ <<<"$whole_box"
    echo "$key: all line colours shown; the circle is $w x $h pixels"
    # Round at the PC screen's shape (one pixel of rounding either way).
    [ $((w * 100 / h)) -ge 96 ] && [ $((w * 100 / h)) -le 104 ] || { echo "$key: not round"; exit 1; }
    [ "$w" -ge 200 ] || { echo "$key: circle too small"; exit 1; }

    xdotool type x
    for _ in $(seq 50); do
        sleep 0.2
        shot "back$key"
        [ "$(count "back$key" "$LIGHTRED")" -eq 0 ] &&
            [ "$(count "back$key" 'rgb(255,255,255)')" -ge 500 ] && break
    done
    [ "$(count "back$key" "$LIGHTRED")" -eq 0 ] || { echo "$key: picture left behind"; exit 1; }
    [ "$(count "back$key" "$YELLOW")" -eq 0 ] || { echo "$key: picture left behind"; exit 1; }
    [ "$(count "back$key" 'rgb(255,255,255)')" -ge 500 ] || { echo "$key: no text back"; exit 1; }
done

xdotool key Escape
xterm_exit_is 0
echo "sixel pictures shown in xterm -ti vt340, and the text screen back"
