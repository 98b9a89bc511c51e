#!/usr/bin/env bash
# Figures of the window host under Xvfb (printed, not checked), all from the viewer's
# own times (CURVEVIEW_WINDOW_TIMES=1 logs each key event and each present on the wall
# clock): the start to the first frame (from just before the program is run), the key
# event to the frame presented for the menu (Up) and for a 640 x 480 drawing (Enter on
# its name), the processor time over 10 s of waiting in the menu, at a prompt with the
# blinking cursor, and in a drawing; the peak memory. xdotool's own start and the X
# server's delivery are not the viewer's and are printed apart.
# Usage: bench/window.sh [BUILD-BIN-FOLDER] [ROUNDS]   (default: build/bin, 40)
set -Eeuo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd)
rounds=${2:-40}
rounds=$(( (rounds + 1) / 2 * 2 )) # even: the Up presses must leave " VEDERE I DISEGNI " chosen
starts=10
work=$(mktemp -d)
viewer_pid=""
cleanup() {
    [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
    x11_stop
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$here/tests/e2e/x11_lib.sh"
fail() { echo "bench/window: $*" >&2; exit 1; }
x11_need
mkdir "$work/samples"
"$bin/curveview-samples" "$work/samples" >/dev/null
x11_start

# Starts the viewer, its times in $work/times.txt and the time just before it runs
# (microseconds, bash's own clock: no process between) in $work/start.txt.
start_viewer() {
    : >"$work/times.txt"
    (cd "$work/samples" && echo "$EPOCHREALTIME" >"$work/start.txt" &&
        CURVEVIEW_WINDOW_TIMES=1 exec "$bin/curveview") >/dev/null 2>"$work/times.txt" </dev/null &
    viewer_pid=$!
}
presents() { grep -c '^present ' "$work/times.txt" || true; }
stop_viewer() {
    kill "$viewer_pid" 2>/dev/null || true
    wait "$viewer_pid" 2>/dev/null || true
    viewer_pid=""
}

# --- Start to the first frame, over several starts (the libraries warm in the page
# cache after the first).
for i in $(seq "$starts"); do
    start_viewer
    for _ in $(seq 500); do (( $(presents) > 0 )) && break; sleep 0.01; done
    (( $(presents) > 0 )) || fail "no frame after the start"
    awk -v s="$(tr -d . <"$work/start.txt")" '$1 == "present" { printf "%.3f\n", ($2 / 1000 - s) / 1000; exit }' \
        "$work/times.txt"
    stop_viewer
done >"$work/start-times.txt"
sort -n "$work/start-times.txt" | awk -v first="$(head -1 "$work/start-times.txt")" '{ t[NR] = $1 }
    END { printf "%-42s %.2f (%.2f-%.2f)   (median (min-max); first, cold: %.2f ms; %d starts)\n",
          "start to the first frame (ms):", t[int((NR + 1) / 2)], t[1], t[NR], first, NR }'

# --- The start beside its anchor: a tiny SDL2 program (bench/sdl_window.c) that puts
# one frame in a window of the same size, at the same settings, on the same server, the
# two run in turn; on an Xvfb as started above, which resets when its last client
# leaves, and on one started with -noreset. Each on the benchmarks' core where
# CURVEVIEW_BENCH_CORE names one (scripts/bench.sh pins this whole script).
anchor="$work/sdl-window"
# shellcheck disable=SC2046 # pkg-config's words
cc -O2 -o "$anchor" "$here/bench/sdl_window.c" $(pkg-config --cflags --libs sdl2) ||
    fail "cannot build the anchor bench/sdl_window.c"
# Becomes the command (on the core), so that a job started with it is the command itself
# and its $! the one to end: a shell left between would be ended and the server kept.
exec_on_core() { if [[ -n "${CURVEVIEW_BENCH_CORE:-}" ]]; then exec taskset -c "$CURVEVIEW_BENCH_CORE" "$@"; else exec "$@"; fi; }
# The shell that is about to become the program, pinned before the clock starts.
pin_self() { [[ -z "${CURVEVIEW_BENCH_CORE:-}" ]] || taskset -cp "$CURVEVIEW_BENCH_CORE" "$BASHPID" >/dev/null; }
side_pid=""
side_server=""
side_stop() {
    [[ -n "$side_pid" ]] && kill "$side_pid" 2>/dev/null && wait "$side_pid" 2>/dev/null
    side_pid=""
    [[ -n "$side_server" ]] && kill "$side_server" 2>/dev/null && wait "$side_server" 2>/dev/null
    side_server=""
    return 0
}
trap 'side_stop; cleanup' EXIT
# Milliseconds from just before PROGRAM runs to its first present, on DISPLAY.
first_frame() { # PROGRAM
    : >"$work/side.txt"
    (cd "$work/samples" && pin_self && echo "$EPOCHREALTIME" >"$work/side-start.txt" &&
        CURVEVIEW_WINDOW_TIMES=1 exec "$1") >/dev/null 2>"$work/side.txt" </dev/null &
    side_pid=$!
    for _ in $(seq 500); do grep -q '^present ' "$work/side.txt" && break; sleep 0.01; done
    grep -q '^present ' "$work/side.txt" || fail "no frame from $1: $(head -3 "$work/side.txt")"
    awk -v s="$(tr -d . <"$work/side-start.txt")" \
        '$1 == "present" { printf "%.3f\n", ($2 / 1000 - s) / 1000; exit }' "$work/side.txt"
    kill "$side_pid" 2>/dev/null || true
    wait "$side_pid" 2>/dev/null || true
    side_pid=""
}
side_by_side() { # LABEL [XVFB OPTION]...
    local label=$1 saved=$DISPLAY
    shift
    : >"$work/side.display"
    exec_on_core Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$work/side.display" \
        >/dev/null 2>&1 &
    side_server=$!
    for _ in $(seq 400); do [[ -s "$work/side.display" ]] && break; sleep 0.05; done
    [[ -s "$work/side.display" ]] || fail "Xvfb $* did not start"
    export DISPLAY=":$(head -1 "$work/side.display")"
    : >"$work/ours.txt"
    : >"$work/anchor.txt"
    for _ in $(seq "$starts"); do
        first_frame "$bin/curveview" >>"$work/ours.txt"
        first_frame "$anchor" >>"$work/anchor.txt"
    done
    export DISPLAY=$saved
    kill "$side_server" 2>/dev/null || true
    wait "$side_server" 2>/dev/null || true
    side_server=""
    read -r om olo ohi <<<"$(spread <"$work/ours.txt")"
    read -r am alo ahi <<<"$(spread <"$work/anchor.txt")"
    read -r rm rlo rhi <<<"$(ratios "$work/ours.txt" "$work/anchor.txt" | spread)"
    printf '%-42s %.2f (%.2f-%.2f) against %.2f (%.2f-%.2f): %.2f x (%.2f-%.2f)   (warm, %d starts each in turn)\n' \
        "start to the first frame, $label (ms):" "$om" "$olo" "$ohi" "$am" "$alo" "$ahi" "$rm" "$rlo" "$rhi" "$starts"
}
# shellcheck source=stats.sh
source "$here/bench/stats.sh"
echo "(the viewer against a tiny SDL2 window on the same Xvfb: median (min-max), then the ratio of each pair)"
first_frame "$bin/curveview" >/dev/null 2>&1 || true # the libraries into the page cache
side_by_side "Xvfb as above"
side_by_side "Xvfb -noreset" -noreset

start_viewer
x11_window
# Sends the keys, waits for the next present and prints the viewer's key event to that
# present and xdotool's start to the key event, in ms: "VIEWER SENDING".
timed_key() {
    local before t0
    before=$(presents)
    t0=$(now)
    xdotool key "$@"
    for _ in $(seq 200); do (( $(presents) > before )) && break; sleep 0.01; done
    (( $(presents) > before )) || fail "no frame after the key $*"
    awk -v t0="$t0" '
        $1 == "key" && $2 >= t0 && !k { k = $2 }
        $1 == "present" && k && $2 >= k { printf "%.3f %.3f\n", ($2 - k) / 1e6, (k - t0) / 1e6; exit }
    ' "$work/times.txt"
}
stats() { # NAME, then lines "VIEWER SENDING" on stdin
    sort -n | awk -v name="$1" '{ t[NR] = $1; r += $2 }
        END { printf "%-42s %.2f (%.2f-%.2f)   (median (min-max), p90 %.2f; xdotool start to the key event, not ours: mean %.2f ms; %d rounds)\n",
              name, t[int((NR + 1) / 2)], t[1], t[NR], t[int(NR * 0.9 + 0.5)], r / NR, NR }'
}
# Processor time in nanoseconds, as the scheduler counts it (finer than clock ticks).
cpu_ns() { awk '{ print $1 }' "/proc/$viewer_pid/schedstat"; }
idle() { # NAME
    local before after
    sleep 0.5
    before=$(cpu_ns)
    sleep 10
    after=$(cpu_ns)
    awk -v n="$1" -v d="$((after - before))" \
        'BEGIN { printf "%-42s %.1f ms of processor time in 10 s (%.3f %% of one processor)\n", n, d / 1e6, d / 1e6 / 100 }'
}

xdotool key Return # the directory prompt: the current folder
sleep 0.5
for _ in $(seq "$rounds"); do timed_key Up; sleep 0.05; done >"$work/menu.txt"
stats "key event to frame, menu (Up) (ms):" <"$work/menu.txt"
idle "waiting in the menu:"

# " VEDERE I DISEGNI " is chosen after an even number of Up presses.
for _ in $(seq "$rounds"); do
    xdotool key Return
    sleep 0.2
    xdotool type ELLISSE.C92
    sleep 0.3
    timed_key Return
    sleep 0.1
    xdotool key Return # back to the menu
    sleep 0.3
done >"$work/drawing.txt"
stats "key event to frame, 640 x 480 drawing (ms):" <"$work/drawing.txt"

xdotool key Return
sleep 0.2
idle "waiting at a prompt (cursor blinks):"
xdotool type ELLISSE.C92
xdotool key Return
idle "waiting in a 640 x 480 drawing:"
awk '/^VmHWM/ { printf "%-42s %.1f MB (VmHWM)\n", "peak memory:", $2 / 1024 }' "/proc/$viewer_pid/status"
echo "(a $(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }') window on Xvfb; $(nproc) processors)"
