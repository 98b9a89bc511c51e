#!/usr/bin/env bash
# The window's start leaves the X server as it found it. An X server whose last client
# leaves resets itself and compiles its keymap again (xkbcomp); on a server with no
# other client (Xvfb, CI, a kiosk), a look at the display's socket closed before SDL
# connects would be that last client. Under an Xvfb traced for the programs it runs,
# the viewer (plain, so that the host chooser looks at the display first) reaches its
# first frame with no xkbcomp run since it started, and its end makes exactly one.
set -Eeuo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
bin="${CURVEVIEW_BIN:?}"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
x11_test_start
for tool in Xvfb strace; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 0; }
done
strace -f -qq -o /dev/null true 2>/dev/null || { echo "strace cannot trace here: skipped"; exit 0; }
mkdir "$work/samples"
"$bin/curveview-samples" "$work/samples" >/dev/null

# strace runs Xvfb as its child: the server is ended by its own id, and strace with it.
strace_pid=""
xvfb_stop() {
    [[ -n "$strace_pid" ]] || return 0
    local server
    server=$(ps -o pid= --ppid "$strace_pid" || true)
    [[ -n "$server" ]] && kill $server 2>/dev/null
    kill "$strace_pid" 2>/dev/null || true
    strace_pid=""
}
trap 'xvfb_stop; x11_test_cleanup' EXIT
: >"$work/display"
strace -f -qq -e trace=execve -e signal=none -o "$work/xvfb.trace" \
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
strace_pid=$!
for _ in $(seq 400); do
    [[ -s "$work/display" ]] && break
    kill -0 "$strace_pid" 2>/dev/null || break
    sleep 0.05
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY
# The server compiles its keymap once at its start, before it takes clients.
keymaps() { grep -c 'execve("[^"]*xkbcomp"' "$work/xvfb.trace" || true; }
before=$(keymaps)
(( before >= 1 )) || fail "the trace shows no xkbcomp at the server's start: $(head -5 "$work/xvfb.trace")"

# No other client is connected: the viewer is the server's only one. Its times, on
# standard error, tell of its first frame without a client of ours on the server.
(cd "$work/samples" && CURVEVIEW_WINDOW_TIMES=1 exec "$bin/curveview") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
viewer_pid=$!
for _ in $(seq 400); do
    grep -q '^present ' "$work/err.txt" && break
    kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended before its first frame"
    sleep 0.05
done
grep -q '^present ' "$work/err.txt" || fail "no frame from the viewer"
(( $(keymaps) == before )) ||
    fail "the server reset during the window's start: $(( $(keymaps) - before )) xkbcomp runs"

kill "$viewer_pid"
code=0
wait "$viewer_pid" || code=$?
viewer_pid=""
(( code == 143 )) || fail "SIGTERM ended the viewer with $code"
# The viewer's own connection was the last: its end resets the server, once.
for _ in $(seq 200); do (( $(keymaps) > before )) && break; sleep 0.05; done
(( $(keymaps) == before + 1 )) ||
    fail "after the viewer's end, $(( $(keymaps) - before )) xkbcomp runs, not 1"
echo "window start without an X server reset: ok"
