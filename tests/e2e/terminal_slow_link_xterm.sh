#!/usr/bin/env bash
# The real viewer over a slow link: between xterm -ti vt340 and the viewer a
# pseudo-terminal holds every byte 150 ms each way (a 300 ms round trip), so the
# terminal's answer comes after the start's 250 ms wait and the first drawing, named on
# the command line, is symbol art at first. The answer still counts: that drawing
# and the next are sixel pictures (the palette's exact colours on the screen), and the
# note at the end says the answer came late. Screenshots are left in the build folder
# (terminal_slow_link_*.png) to look at.
SHOTS=terminal_slow_link
# shellcheck source=xterm_lib.sh
source "$(dirname "$0")/xterm_lib.sh"
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 0; }
mkdir "$WORK/samples"
"$BIN/curveview-samples" "$WORK/samples" >/dev/null
cat >"$WORK/relay.py" <<'PY'
# The program in a pseudo-terminal of its own; bytes each way held DELAY seconds.
import fcntl, heapq, os, pty, select, sys, termios, time, tty
delay = 0.15
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
fcntl.ioctl(fd, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))
tty.setraw(0)
queue, n = [], 0
while True:
    now = time.monotonic()
    while queue and queue[0][0] <= now:
        _, _, dest, data = heapq.heappop(queue)
        os.write(dest, data)
    ready, _, _ = select.select([0, fd], [], [], max(0, queue[0][0] - now) if queue else None)
    for src in ready:
        try:
            data = os.read(src, 65536)
        except OSError:
            data = b""
        if not data:  # the program has ended: what it wrote last still arrives
            time.sleep(delay)
            for _, _, dest, d in sorted(queue):
                os.write(dest, d)
            sys.exit(0)
        n += 1
        heapq.heappush(queue, (time.monotonic() + delay, n, fd if src == 0 else 1, data))
PY
# The viewer itself must not see the X display, or it opens its window instead.
xterm_start 1280x1024 100x40 \
    "cd $WORK/samples && python3 $WORK/relay.py sh -c 'env -u DISPLAY -u WAYLAND_DISPLAY $BIN/curveview ELLISSE.C92 CASSINI.Q91 2>$WORK/err'"

# The VGA palette as sixel registers carry it (whole percents): 85 is 33%, 84 back.
# Symbol art's colours are the 256-colour cube's, never these.
wait_colour ellipse 1000 'rgb(255,255,84)' # yellow
xdotool key Return
wait_colour cassini 1000 'rgb(255,84,84)' # light red
xdotool key Return
# The menu: the picture gone, the red with it.
for _ in $(seq 50); do
    shot menu
    [ "$(count menu 'rgb(255,84,84)')" -eq 0 ] && break
    sleep 0.2
done
[ "$(count menu 'rgb(255,84,84)')" -eq 0 ] || fail "the menu never came back"
xdotool key Escape
xterm_exit_is 0
grep -q "came late" "$WORK/err" || { echo "the note does not say the answer came late:"; cat "$WORK/err"; exit 1; }
grep -q "a terminal with sixel" "$WORK/err" && { echo "the note sends the user to another terminal"; exit 1; }
echo "slow link: both drawings sixel pictures after the late answer; $(tr '\n' ' ' <"$WORK/err")"
