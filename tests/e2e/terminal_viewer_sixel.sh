#!/usr/bin/env bash
# The real viewer in xterm started as a VT340 (sixel known only from its device
# attributes): " VEDERE I DISEGNI " and ELLISSE.C92 show the drawing as a sixel picture
# in the palette's colours, at the PC screen's 4:3 shape, with its triplex prompt;
# a resize draws it again; Enter brings the text menu back with no picture colours
# left; Esc ends with 0. Screenshots are left in the build folder
# (terminal_viewer_sixel_*.png) to look at.
SHOTS=terminal_viewer_sixel
# shellcheck source=xterm_lib.sh
source "$(dirname "$0")/xterm_lib.sh"
mkdir "$WORK/samples"
"$BIN/curveview-samples" "$WORK/samples" >/dev/null
# The viewer itself must not see the X display, or it opens its window instead.
xterm_start 1280x1024 100x40 \
    "cd $WORK/samples && env -u DISPLAY -u WAYLAND_DISPLAY $BIN/curveview"

# The VGA palette as sixel registers carry it (whole percents): 85 is 33%, 84 back.
YELLOW='rgb(255,255,84)'
WHITE='rgb(255,255,255)'
# The menu's text, in xterm's own colours: anything not black in its first rows.
text_pixels() { convert "$(shot_file "$1")" -crop 600x60+4+4 +repage -fuzz 2% \
    -fill black -opaque 'rgb(0,0,0)' -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:; }

sleep 1.5 # the start's queries and the first prompt
xdotool key Return # the drawing folder: where the viewer started
sleep 0.5
for _ in $(seq 50); do
    shot menu
    [ "$(text_pixels menu)" -ge 2000 ] && break
    sleep 0.2
done
[ "$(text_pixels menu)" -ge 2000 ] || { echo "no menu on the screen"; exit 1; }
[ "$(count menu "$YELLOW")" -eq 0 ] || { echo "yellow on the menu before any picture"; exit 1; }
xdotool key Return # " VEDERE I DISEGNI "
sleep 0.5
xdotool type ELLISSE.C92
xdotool key Return
wait_colour drawing 1000 "$YELLOW"

# The ellipse: many yellow pixels, and wider than tall as drawn at 640 x 480.
yellow=$(count drawing "$YELLOW")
read -r w h x y <<<"$(box drawing "$YELLOW")"
echo "drawing: $yellow yellow pixels, the ellipse $w x $h at $x,$y"
[ "$w" -gt "$h" ] && [ "$w" -ge 200 ] || { echo "the ellipse is too small or the wrong shape"; exit 1; }
# The white prompt (triplex strokes) at the left, below the ellipse's middle.
read -r pw ph px py <<<"$(convert "$(shot_file drawing)" -crop 160x400+0+$((y + h / 2))+0 +repage \
    -fuzz 2% -fill black +opaque "$WHITE" -trim -format '%w %h %X %Y' info:)"
white=$(convert "$(shot_file drawing)" -crop 160x400+0+$((y + h / 2)) +repage \
    -fuzz 2% -fill black +opaque "$WHITE" -fill white -opaque "$WHITE" -format '%[fx:int(mean*w*h+0.5)]' info:)
echo "prompt: $white white pixels in $pw x $ph"
[ "$white" -ge 300 ] || { echo "no prompt under the drawing"; exit 1; }

# Resized, past xterm's largest sixel picture (1000 x 1000 unless set otherwise):
# drawn again, larger, still yellow, inside the limit.
read -r W0 H0 <<<"$(xdotool getwindowgeometry --shell "$WIN" | awk -F= '/WIDTH|HEIGHT/ { printf "%s ", $2 }')"
xdotool windowsize "$WIN" 1270 1010
# A busy machine redraws late: look again for up to 10 s.
for _ in $(seq 50); do
    sleep 0.2
    shot resized
    read -r rw rh _ _ <<<"$(box resized "$YELLOW")"
    [ "$rw" -gt "$w" ] && break
done
echo "resized: the ellipse $rw x $rh"
[ "$rw" -gt "$w" ] || { echo "the drawing was not drawn again larger after the resize"; exit 1; }
# The same shape: the ratio of width to height within 3%.
[ $((rw * h * 100 / (rh * w))) -ge 97 ] && [ $((rw * h * 100 / (rh * w))) -le 103 ] ||
    { echo "the ellipse changed shape with the resize"; exit 1; }

xdotool windowsize "$WIN" "$W0" "$H0"
for _ in $(seq 50); do
    sleep 0.2
    shot shrunk
    read -r sw sh _ _ <<<"$(box shrunk "$YELLOW")"
    [ "$sw" = "$w" ] && [ "$sh" = "$h" ] && break
done
[ "$sw" = "$w" ] && [ "$sh" = "$h" ] || { echo "back at the first size the ellipse is $sw x $sh"; exit 1; }

xdotool key Return # back to the menu
for _ in $(seq 50); do
    sleep 0.2
    shot back
    # The text screen exactly as before: the xterm window's pixels as on the first menu.
    diff=$(compare -metric AE -crop 640x560+0+0 "$(shot_file menu)" \
        "$(shot_file back)" null: 2>&1 || true)
    [ "$(count back "$YELLOW")" -eq 0 ] && [ "$diff" = 0 ] && break
done
[ "$(count back "$YELLOW")" -eq 0 ] || { echo "picture left behind"; exit 1; }
echo "back: $diff pixels differ from the first menu"
[ "$diff" = 0 ] || { echo "the menu screen is not as it was"; exit 1; }

xdotool key Escape
xterm_exit_is 0
echo "terminal_viewer_sixel: ok"
