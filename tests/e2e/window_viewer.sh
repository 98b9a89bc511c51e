#!/usr/bin/env bash
# The real viewer in its window under Xvfb, in a folder of sample drawings: keys typed
# with xdotool (the directory, arrows, Enter on " VEDERE I DISEGNI ", a drawing's name,
# Enter, Enter, Esc), and after each the window's inside compared with what the
# renderer makes of the screen model for the same keys on the headless host, shown at
# 4:3 the way the window scales it. The drawing's own rectangle is compared with
# curveview-png's exact pixels too. Then the report line of a run-time error on
# standard error, with its exit code.
set -Eeuo pipefail
bin="${CURVEVIEW_BIN:?}"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
x11_window_scenario curveview curveview-samples curveview-png window_expect

mkdir "$work/samples" "$work/expected"
"$bin/curveview-samples" "$work/samples" >/dev/null
drawing=ELLISSE.C92 # 640 x 204 in VGA's 640 x 480
[[ -f "$work/samples/$drawing" ]] || fail "the samples have no $drawing"

# Each step: the keys xdotool sends, and the same keys for the headless run.
x_keys=("" "key Return" "key Up" "key Down" "key Return" "type $drawing" "key Return" "key Return")
h_keys=(enter up down enter "text:$drawing" enter enter esc)
(cd "$work/samples" && "$bin/window_expect" "$work/expected" "${h_keys[@]}") >"$work/expected.txt" ||
    fail "the headless run failed"
grep -q '^end 0 $' "$work/expected.txt" || fail "the headless run did not end with 0: $(tail -1 "$work/expected.txt")"
[[ "$(awk '$2 == "06" { print $3 "x" $4 }' "$work/expected.txt")" == 640x480 ]] ||
    fail "step 6 is not the 640 x 480 drawing: $(cat "$work/expected.txt")"

x11_start
(cd "$work/samples" && exec "$bin/curveview") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
viewer_pid=$!
x11_window
(( ww * 3 == wh * 4 )) || fail "the window is ${ww}x${wh}, not 4:3"

limit=$((ww * wh / 20000)) # the linear fit may round a few edge pixels otherwise

for i in "${!x_keys[@]}"; do
    n=$(printf '%02d' "$i")
    # shellcheck disable=SC2086 # the step is an xdotool command and its arguments
    [[ -n "${x_keys[$i]}" ]] && xdotool ${x_keys[$i]}
    x11_shows "$n" "step-$n"
done

# The comparison tells pictures apart: the menu with " ELENCO CUBICHE " chosen is not
# the menu with " VEDERE I DISEGNI " chosen, nor the drawing the menu.
for pair in "02 03" "06 07"; do
    read -r a b <<<"$pair"
    other=$(x11_differ "$work/step-$a.png" "$work/want-$b.png")
    (( other > 10 * limit )) || fail "step $a's window matches step $b's picture ($other pixels differ)"
done

# The drawing's rectangle, from curveview-png's exact pixels, in the top-left corner of
# the 640 x 480 screen: 960 x 720 shows it 1.5 times as large.
"$bin/curveview-png" --raw -o "$work" "$work/samples/$drawing" >/dev/null
read -r rw rh <<<"$(identify -format '%w %h' "$work/$drawing.png")"
convert "$work/$drawing.png" -background black -extent 640x480 "png24:$work/raw-screen.png"
x11_as_shown "$work/raw-screen.png" "$work/want-raw.png" 1
band=$((rh * wh / 480 - 2)) # the last rows blend with what lies below the rectangle
convert "$work/want-raw.png" -crop "${ww}x${band}+0+0" +repage "png24:$work/want-rect.png"
convert "$work/step-06.png" -crop "${ww}x${band}+0+0" +repage "png24:$work/got-rect.png"
got=$(x11_differ "$work/got-rect.png" "$work/want-rect.png")
(( got <= ww * band / 20000 )) || fail "the drawing's rectangle differs in $got pixels"
lit=$(convert "$work/got-rect.png" -fuzz 10% -fill black -opaque black -format '%[fx:mean>0?1:0]' info:)
[[ "$lit" == 1 ]] || fail "the drawing's rectangle is all black"

# Esc in the menu: the program ends with 0, says nothing on standard error, and the
# window is gone.
xdotool key Escape
x11_viewer_ended Esc
(( code == 0 )) || fail "Esc ended the viewer with $code"
[[ ! -s "$work/err.txt" ]] || fail "standard error after Esc: $(cat "$work/err.txt")"
if xdotool search --class '^curveview$' >/dev/null 2>&1; then fail "the window is still open"; fi

# A run-time error with the window: a name-list in a folder that does not exist. The
# report line goes to standard error too, and the exit code is the error's number.
rm -f "$work"/expected/*
(cd "$work/samples" && "$bin/window_expect" "$work/expected" text:NOSUCH enter enter text:SERIE.FIL enter) \
    >"$work/expected.txt" || fail "the headless run failed"
(cd "$work/samples" && exec "$bin/curveview") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
viewer_pid=$!
x11_window
xdotool type NOSUCH
xdotool key Return
x11_shows 02 nosuch-menu
xdotool key Return
x11_shows 03 nosuch-request
xdotool type SERIE.FIL
xdotool key Return
x11_viewer_ended "the missing folder"
(( code == 3 )) || fail "the missing folder ended the viewer with $code"
grep -qE '^Runtime error 003 at 0000:[0-9A-F]{4}\.$' "$work/err.txt" ||
    fail "no report line on standard error: '$(cat "$work/err.txt")'"
[[ $(wc -l <"$work/err.txt") == 1 ]] || fail "standard error has more than the report line"

echo "window viewer end-to-end: ok"
