# Helpers for the window's end-to-end scripts and benchmarks: a private Xvfb display,
# the viewer's window found and photographed, and pictures compared the way the window
# scales them. Sourced, not run. The caller sets `work` (a scratch folder) and `fail`.

# The start of an end-to-end script: a scratch folder `work` (kept when it fails),
# the viewer (`viewer_pid`) and Xvfb stopped however it ends, and `fail`.
x11_test_start() {
    work=$(mktemp -d)
    viewer_pid=""
    trap x11_test_cleanup EXIT
    trap 'echo "FAIL: command at line $LINENO failed"; x11_say_if_gone; keep=1' ERR
}
x11_test_cleanup() {
    [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
    x11_stop
    wait 2>/dev/null || true
    if [[ "${keep:-0}" == 1 ]]; then echo "screenshots kept in $work"; else rm -rf "$work"; fi
}
# A server that ended under the script is said so, with its log.
x11_say_if_gone() {
    if [[ -n "${x11_xvfb_pid:-}" ]] && ! kill -0 "$x11_xvfb_pid" 2>/dev/null; then
        echo "--- the X server (pid $x11_xvfb_pid, display ${DISPLAY:-}) is gone; its log:"
        cat "$work/xvfb.log" 2>/dev/null || true
    fi
}
fail() {
    echo "FAIL: $*"
    x11_say_if_gone
    echo "--- viewer stderr:"; cat "$work/err.txt" 2>/dev/null || true
    keep=1
    exit 1
}
# Waits (up to 20 s: a sanitizer build under strace on a busy machine is slow) for the
# process $1 to end; fails where it does not, the key or event that should have ended
# it ($2) named.
x11_wait_end() { # PID [WHAT]
    for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    fail "the viewer did not end${2:+ after $2}"
}
# Waits for the end of the viewer this script started (`viewer_pid`) and reads its
# exit code into `code`.
x11_viewer_ended() { # [WHAT]
    x11_wait_end "$viewer_pid" "${1:-}"
    code=0
    wait "$viewer_pid" || code=$?
    viewer_pid=""
}

x11_need() {
    local tool
    for tool in Xvfb xdotool xwd convert compare "$@"; do
        command -v "$tool" >/dev/null || fail "missing $tool (see scripts/packages/test.txt)"
    done
}
# A scenario of the viewer's window: started, the tools and the built programs it
# runs checked. The window's libraries (X, GL) keep memory to the end, which a
# sanitizer build would report as leaks.
x11_window_scenario() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    x11_test_start
    x11_need
    x11_need_programs "$@"
}
# The built programs the script runs, in $bin.
x11_need_programs() {
    local program
    for program in "$@"; do
        [[ -x "$bin/$program" ]] || fail "missing $bin/$program"
    done
}

# Starts Xvfb on a display it picks itself and exports DISPLAY. Needs `work` and `fail`. The server takes the
# first number it can really listen on (-displayfd), so runs at the same time, and a
# chroot beside its host (which share the abstract sockets but not /tmp), never pick
# one number twice, and no run talks to another run's server.
x11_xvfb_pid=""
x11_start() { # [SCREEN: WxHxDEPTH, 1280x1024x24 unless given]
    : >"$work/xvfb.display"
    # -noreset: a server resets when its last client leaves (the check below is the
    # first), and refuses the clients that come meanwhile.
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/xvfb.display" \
        >"$work/xvfb.log" 2>&1 &
    x11_xvfb_pid=$!
    # Up to 20 s: a loaded machine (the sanitizer build's tests side by side) is slow.
    for _ in $(seq 400); do
        [[ -s "$work/xvfb.display" ]] && break
        kill -0 "$x11_xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [[ -s "$work/xvfb.display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -1 "$work/xvfb.display")"
    unset WAYLAND_DISPLAY
    xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}
x11_stop() {
    [[ -n "$x11_xvfb_pid" ]] && kill "$x11_xvfb_pid" 2>/dev/null || true
    x11_xvfb_pid=""
}

# Finds the viewer's window, focuses it, and reads its place and size into wx wy ww wh.
x11_window() {
    window=$(xdotool search --sync --onlyvisible --class '^curveview$' | head -1)
    [[ -n "$window" ]] || fail "no curveview window"
    xdotool windowfocus --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
}

# The window's inside as $work/NAME.png.
x11_shot() {
    xwd -root -silent | convert xwd:- -crop "${ww}x${wh}+${wx}+${wy}" +repage "png24:$work/$1.png"
}

# The native picture IN shown as the window shows it in a ww x wh window: at 4:3,
# enlarged by whole factors with nearest sampling, then fitted with linear filtering
# and centred on black. ASPECT is the shown height of a picture pixel over its width.
x11_as_shown() {
    local in=$1 out=$2 aspect=$3
    local pw ph
    read -r pw ph <<<"$(identify -format '%w %h' "$in")"
    # The same arithmetic as the window's layout.
    read -r dw dh fx fy <<<"$(awk -v W="$ww" -v H="$wh" -v pw="$pw" -v ph="$ph" -v a="$aspect" '
        function round(v) { return int(v + 0.5) }
        BEGIN {
            sh = ph * a; s = W / pw; if (H / sh < s) s = H / sh
            w = round(pw * s); h = round(sh * s)
            fx = int(w / pw); if (fx < 1) fx = 1
            fy = int(h / ph); if (fy < 1) fy = 1
            print w, h, fx, fy
        }')"
    convert "$in" -sample "$((pw * fx))x$((ph * fy))!" -filter Triangle -resize "${dw}x${dh}!" \
        -background black -gravity center -extent "${ww}x${wh}" "png24:$out"
}

# How many pixels of A and B differ by more than a tenth of the colour range.
x11_differ() {
    compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true
}

# Waits (up to 20 s: a machine busy with other builds is slow) until the window shows the picture window_expect wrote for wait N
# into $work/expected (its lines in $work/expected.txt), with the blinking text cursor
# in either phase; the photograph is kept as $work/NAME.png. At most `limit` pixels
# may differ (the linear fit may round a few edge pixels otherwise).
x11_shows() {
    local n=$1 name=$2 got="" on="" aspect
    aspect=$(awk -v n="$n" '$1 == "wait" && $2 == n { print $5 }' "$work/expected.txt")
    [[ -n "$aspect" ]] || fail "the headless run has no wait $n"
    x11_as_shown "$work/expected/wait-$n.png" "$work/want-$n.png" "$aspect"
    x11_as_shown "$work/expected/wait-$n-cursor.png" "$work/want-$n-cursor.png" "$aspect"
    for _ in $(seq 100); do
        [[ -z "${viewer_pid:-}" ]] || kill -0 "$viewer_pid" 2>/dev/null ||
            fail "$name: the viewer ended before it showed the picture"
        x11_shot "$name"
        got=$(x11_differ "$work/$name.png" "$work/want-$n.png")
        on=$(x11_differ "$work/$name.png" "$work/want-$n-cursor.png")
        (( got <= limit || on <= limit )) && return 0
        sleep 0.2
    done
    (( on < got )) && got=$on
    fail "$name: the window differs from the expected picture in $got pixels (allowed $limit)"
}
