#!/usr/bin/env bash
# The window under Wayland alone (weston on its X11 backend inside Xvfb, no DISPLAY for
# the viewer): SDL's Wayland driver gives a window no pixels of its own, so they go
# through OpenGL ES. The real viewer opens its window there, takes the keys (Enter,
# " VEDERE I DISEGNI ", ELLISSE.C92), shows the drawing in the VGA's yellow, and Esc
# ends it with 0, with nothing written (no shader cache in its cache folder, no file
# opened for writing). At weston's 1024 x 768 the window's title bar is below weston's
# panel and its close button ends the program with 255. Where no OpenGL ES can be had, --window says so with status 1
# and a plain run falls back to the terminal. Screenshots are left in the build folder
# (window_wayland_*.png) to look at.
set -Eeuo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
bin="${CURVEVIEW_BIN:?}"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
x11_test_start
# shellcheck source=weston_lib.sh
source "$(dirname "$0")/weston_lib.sh"
trap 'viewer_stop; weston_stop; x11_test_cleanup' EXIT
viewer_stop() { [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true; viewer_pid=""; }
out=$(dirname "$bin")

mkdir "$work/samples" "$work/cache"
"$bin/curveview-samples" "$work/samples" >/dev/null
weston_start

trace=()
command -v strace >/dev/null &&
    trace=(strace -y -f -qq -o "$work/strace.log" -e trace=open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,rmdir,truncate,ftruncate,link,linkat,symlink,symlinkat,chmod,fchmod,fchmodat)
(cd "$work/samples" && exec env -u DISPLAY XDG_CACHE_HOME="$work/cache" "${trace[@]}" "$bin/curveview") \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null &
viewer_pid=$!

# Waits (up to 10 s) until screenshot $1 holds at least $2 pixels that the command
# $3 counts (given the screenshot's name).
wait_for() {
    for _ in $(seq 50); do
        weston_shot "$1"
        (( $($3 "$1") >= $2 )) && { cp "$work/$1.png" "$out/window_wayland_$1.png"; return 0; }
        kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended: $(cat "$work/err.txt")"
        sleep 0.2
    done
    cp "$work/$1.png" "$out/window_wayland_$1.png"
    fail "$1: fewer than $2 pixels counted by $3"
}
white() { weston_count "$1" 'rgb(255,255,255)'; }
# The window's inside in screenshot $1, "W H X Y": the bounding box of its black, the
# only pure black on weston's desktop below its panel (32 px at the top, where the
# pointer rests); libdecor's title bar is above it.
inside() {
    convert "$work/$1.png" -crop 1024x736+0+32 +repage -fuzz 1% -fill white +opaque black \
        -negate -trim -format '%w %h %X %Y' info: | tr -d '+' | awk '{ print $1, $2, $3, $4 + 32 }'
}
# Inside the window, below its title bar.
yellow() { weston_yellowish "$1" "${iw}x${ih}+${ix}+${iy}"; }
# The directory prompt's text, white on the window's black, and nothing yellow.
wait_for prompt 500 white
read -r iw ih ix iy <<<"$(inside prompt)"
(( iw >= 320 && ih >= 240 )) || fail "no window's inside found: ${iw} x ${ih} at $ix,$iy"
(( $(yellow prompt) == 0 )) || fail "yellow on the directory prompt"
xdotool windowfocus "$weston_window" 2>/dev/null || true
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.3
xdotool type ELLISSE.C92
xdotool key Return
# The ellipse, scaled from 640 x 480 to the window (some 770 pixels at 720 x 540).
wait_for drawing 600 yellow
xdotool key Return
sleep 0.5
xdotool key Escape
x11_viewer_ended Esc
(( code == 0 )) || fail "Esc ended the viewer with $code"
[[ -z "$(ls -A "$work/cache")" ]] || fail "the cache folder has $(find "$work/cache" | head -5)"
if [[ -s "$work/strace.log" ]]; then
    # Shared memory for the compositor (memfd) is no file.
    writes=$(grep -E '^[0-9]+ +(open|openat)\(' "$work/strace.log" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
        grep -vE '"/dev/(tty|pts/[0-9]+|null|dri/[a-zA-Z0-9]+)"' | grep -v ENOENT || true)
    [[ -z "$writes" ]] || fail "files opened for writing: $writes"
    changes=$(grep -E '^[0-9]+ +(creat|rename|renameat|renameat2|unlink|unlinkat|mkdir|rmdir|truncate|link|linkat|symlink|symlinkat|chmod|fchmod|fchmodat|ftruncate)\(' "$work/strace.log" |
        grep -v 'memfd:' || true)
    [[ -z "$changes" ]] || fail "the file system changed: $changes"
else
    echo "no strace: the writes not checked"
fi

# The window fits weston's 1024 x 768 with its title bar below weston's panel (32 px at
# the top), and its close button, clicked, ends the program with 255 as Ctrl-Break does.
(cd "$work/samples" && exec env -u DISPLAY "$bin/curveview") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
viewer_pid=$!
wait_for close 500 white
# The title bar above the inside, its close button at its right end.
read -r iw ih ix iy <<<"$(inside close)"
(( iw >= 320 && ih >= 240 )) || fail "no window's inside found: ${iw} x ${ih} at $ix,$iy"
(( iy - 24 >= 32 )) || fail "the title bar (above $ix,$iy) is under weston's panel"
(( ix + iw <= 1024 && iy + ih <= 768 )) || fail "the window (${iw} x ${ih} at $ix,$iy) leaves the screen"
# weston takes the pointer once it enters its window: from outside, then to the button.
xdotool mousemove 1200 900 sleep 0.2 mousemove $((ix + iw - 30)) $((iy + ih / 2)) sleep 0.2 \
    mousemove $((ix + iw - 17)) $((iy - 12)) sleep 0.2 click 1
code=0
for _ in $(seq 100); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer_pid" 2>/dev/null && { weston_shot unclosed; cp "$work/unclosed.png" "$out/window_wayland_unclosed.png"; fail "the close button did not end the viewer"; }
wait "$viewer_pid" || code=$?
viewer_pid=""
(( code == 255 )) || fail "the close button ended the viewer with $code"

# No OpenGL ES to be had (libglvnd finds no EGL vendor): --window fails with a line and 1 ...
noegl=(env -u DISPLAY __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent)
code=0
(cd "$work/samples" && "${noegl[@]}" "$bin/curveview" --window) >"$work/out.txt" 2>"$work/err.txt" </dev/null || code=$?
(( code == 1 )) || fail "--window without OpenGL ES ended with $code"
grep -q "window" "$work/err.txt" || fail "--window without OpenGL ES said: $(cat "$work/err.txt")"
# ... and a plain run in a terminal goes on to the terminal.
if command -v tmux >/dev/null; then
    sock="curveview-wayland-${work##*/}"
    tmux -L "$sock" -f /dev/null new-session -d -x 90 -y 30 \
        "cd $work/samples && ${noegl[*]} $bin/curveview 2>$work/err.txt; echo \$? >$work/rc; sleep 30"
    shown=""
    for _ in $(seq 100); do
        shown=$(tmux -L "$sock" capture-pane -p 2>/dev/null || true)
        grep -q "Specifica in quale drive" <<<"$shown" && break
        sleep 0.1
    done
    tmux -L "$sock" send-keys C-c
    for _ in $(seq 50); do [[ -s "$work/rc" ]] && break; sleep 0.1; done
    tmux -L "$sock" kill-server 2>/dev/null || true
    grep -q "Specifica in quale drive" <<<"$shown" || fail "no terminal after the window failed: $shown"
    [[ "$(cat "$work/rc")" == 255 ]] || fail "Ctrl-C in the terminal ended with $(cat "$work/rc")"
else
    echo "no tmux: the fall-back to the terminal not checked"
fi
echo "window under Wayland: ok"
