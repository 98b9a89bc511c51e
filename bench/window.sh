#!/usr/bin/env bash
# Figures of the window host under Xvfb (printed, not checked): the time from a key
# sent with xdotool to the frame presented, for the menu (Up/Down) and for a 640 x 480
# drawing (Enter on its name); the processor time over 10 s of waiting in the menu, at
# a prompt with the blinking cursor, and in a drawing; the peak memory.
# Usage: bench/window.sh [BUILD-BIN-FOLDER] [ROUNDS]   (default: build/bin, 40)
set -Eeuo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd)
rounds=${2:-40}
rounds=$(( (rounds + 1) / 2 * 2 )) # even: the Up presses must leave " VEDERE I DISEGNI " chosen
work=$(mktemp -d)
viewer_pid=""
cleanup() {
    [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
    x11_stop
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$here/tests/platform/hosts/window_expect/x11.sh"
fail() { echo "bench/window: $*" >&2; exit 1; }
x11_need
mkdir "$work/samples"
"$bin/curveview-samples" "$work/samples" >/dev/null

x11_start
(cd "$work/samples" && CURVEVIEW_WINDOW_TIMES=1 exec "$bin/curveview") \
    >/dev/null 2>"$work/times.txt" </dev/null &
viewer_pid=$!
x11_window
now() { date +%s%N; }
presents() { grep -c '^present ' "$work/times.txt" || true; }
# Sends the keys, then waits for the next present and prints key-to-present, in ms,
# and sent-to-received: "TOTAL RECEIVED".
timed_key() {
    local before t0 p
    before=$(presents)
    t0=$(now)
    xdotool key "$@"
    for _ in $(seq 200); do (( $(presents) > before )) && break; sleep 0.01; done
    (( $(presents) > before )) || fail "no frame after the key $*"
    p=$(grep '^present ' "$work/times.txt" | sed -n "$((before + 1))p" | cut -d' ' -f2)
    k=$(awk -v t0="$t0" '$1 == "key" && $2 >= t0 { print $2; exit }' "$work/times.txt")
    awk -v t0="$t0" -v p="$p" -v k="${k:-$t0}" 'BEGIN { printf "%.3f %.3f\n", (p - t0) / 1e6, (k - t0) / 1e6 }'
}
stats() { # NAME, then lines "TOTAL RECEIVED" on stdin
    sort -n | awk -v name="$1" '{ t[NR] = $1; r += $2; s += $1 }
        END { printf "%-34s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   (of which xdotool to the key event: mean %.2f ms; %d rounds)\n",
              name, t[int((NR + 1) / 2)], t[int(NR * 0.9 + 0.5)], t[NR], r / NR, NR }'
}
ticks() { awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat"; }
idle() { # NAME
    local before after hz
    hz=$(getconf CLK_TCK)
    sleep 0.5
    before=$(ticks)
    sleep 10
    after=$(ticks)
    awk -v n="$1" -v d="$((after - before))" -v hz="$hz" \
        'BEGIN { printf "%-34s %.2f s of processor time in 10 s (%.2f %% of one processor)\n", n, d / hz, d / hz * 10 }'
}

xdotool key Return # the directory prompt: the current folder
sleep 0.5
for _ in $(seq "$rounds"); do timed_key Up; sleep 0.05; done >"$work/menu.txt"
stats "key to frame, menu (Up/Down):" <"$work/menu.txt"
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
stats "key to frame, 640 x 480 drawing:" <"$work/drawing.txt"

xdotool key Return
sleep 0.2
idle "waiting at a prompt (cursor blinks):"
xdotool type ELLISSE.C92
xdotool key Return
idle "waiting in a 640 x 480 drawing:"
awk '/^VmHWM/ { printf "%-34s %.1f MB (VmHWM)\n", "peak memory:", $2 / 1024 }' "/proc/$viewer_pid/status"
