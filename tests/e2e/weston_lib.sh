# Helpers for the scripts that run a program under weston, a Wayland compositor, on
# its X11 backend inside a private Xvfb. Sourced, not run, after x11_lib.sh (which gives
# x11_start, `work` and `fail`). Tools that are missing skip the script with a word.
for tool in weston Xvfb xdotool xwd convert; do
    command -v $tool >/dev/null || { echo "no $tool: skipped"; exit 0; }
done
weston_pid=""
weston_stop() {
    [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null || true
    weston_pid=""
}
# Starts Xvfb and weston in it (software drawing, 1024 x 768, never idle) and sets
# what a Wayland client needs: XDG_RUNTIME_DIR and WAYLAND_DISPLAY exported for the
# clients this script starts, DISPLAY still Xvfb's for xdotool and screenshots. Sets
# `weston_window`, the X window that takes the keys for the focused Wayland client.
weston_start() {
    x11_start
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    weston --backend=x11-backend.so --use-pixman --socket=wl-test --width=1024 --height=768 \
        --idle-time=0 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    # Up to 20 s: a loaded machine is slow.
    weston_window=""
    for _ in $(seq 400); do
        [[ -S "$XDG_RUNTIME_DIR/wl-test" ]] &&
            weston_window=$(xdotool search --class weston 2>/dev/null | head -1 || true)
        [[ -n "$weston_window" ]] && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.05
    done
    [[ -n "$weston_window" ]] || fail "weston did not start: $(tail -5 "$work/weston.log")"
    export WAYLAND_DISPLAY=wl-test
    xdotool windowfocus "$weston_window" 2>/dev/null || true
}
# The whole Xvfb screen (weston's output at its top-left) as $work/NAME.png.
weston_shot() { xwd -root -silent | convert xwd:- -crop 1024x768+0+0 +repage "png24:$work/$1.png"; }
# Pixels of screenshot $1 within 2% of colour $2.
weston_count() {
    convert "$work/$1.png" -fuzz 2% -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Pixels of screenshot $1, inside the crop $2 (WxH+X+Y), whose red exceeds their blue
# by a quarter of the range: yellow and its blends with black where a window scales a
# one-pixel line smoothly, never white, grey or black.
weston_yellowish() {
    convert "$work/$1.png" -crop "$2" +repage -color-matrix '1 0 -1 0 0 0 0 0 0' -channel R \
        -separate -threshold 25% -format '%[fx:int(mean*w*h+0.5)]' info:
}
