#!/usr/bin/env bash
# curveview-png over many drawings as a person runs it in a terminal (a pty): the
# progress line comes once the work is long, is redrawn in place, and is wiped at the
# end; written to a pipe, nothing of it. Ctrl-C in the terminal stops the run cleanly,
# one at a time and many at once: ended by SIGINT (130 in the shell), no half picture
# nor temporary file left, the pictures made so far whole. Names read from a pipe still
# being written: "N done" until the list ends, then "N of TOTAL".
source "$(dirname "$0")/lib.sh"
work=$E2E_WORK
cd "$work"
"$CURVEVIEW_BIN/curveview-samples" samples >/dev/null
# 2,645 drawings in 115 folders (links to the samples): the whole run, one at a time,
# outlasts the second before the progress line on any machine. The other runs take
# their folders from a pipe written slowly, so that they last as long as they must
# whatever the machine's speed, at a fraction of the work.
for i in $(seq 1 115); do
  mkdir -p "tree/$((i % 8))/c$i"
  cp -l samples/*.[CBQ][0-9][0-9] "tree/$((i % 8))/c$i/"
done
total=$(find tree -type f | wc -l)
find tree -type f | sort >names.txt
find tree -mindepth 1 -maxdepth 1 -type d | sort >folders.txt

python3 - "$CURVEVIEW_BIN/curveview-png" "$total" <<'PY' || fail "the terminal runs did not hold"
import os, pty, re, select, signal, subprocess, sys, time, zlib

program, total = sys.argv[1], int(sys.argv[2])

with open("folders.txt", "rb") as f:
    folders = f.read().splitlines(keepends=True)

with open("names.txt", "rb") as f:
    names = f.read().splitlines(keepends=True)

def feeder(lines, seconds, close):
    """Writes `lines` to a pipe over `seconds`; closes it after the last only if
    `close` (an open list keeps the run going until it is stopped)."""
    r, w = os.pipe()
    start = time.monotonic()
    state = {"at": 0, "w": w}
    def feed():
        if state["w"] is None:
            return
        # The first at once, the others spread over the time.
        upto = min(len(lines), 1 + int((len(lines) - 1) * (time.monotonic() - start) / seconds))
        os.write(state["w"], b"".join(lines[state["at"]:upto]))
        state["at"] = upto
        if upto >= len(lines) and close:
            os.close(state["w"])
            state["w"] = None
    return r, feed, state

def run(args, interrupt, feed_seconds=None, lines=folders, catalogue=False):
    """Runs the tool in a pty; with interrupt, types Ctrl-C once progress shows. With
    feed_seconds, `lines` come on its standard input, over that time, the list left
    open when it is to be interrupted. With catalogue, its standard output is a file."""
    r = feed = state = None
    if feed_seconds:
        r, feed, state = feeder(lines, feed_seconds, not interrupt)
        args = args + ["--files-from", "-"]
    pid, fd = pty.fork()
    if pid == 0:
        if r is not None:
            os.dup2(r, 0)
        if catalogue:
            os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
        os.execv(program, [program] + args)
    if r is not None:
        os.close(r)
    seen, typed, deadline = b"", False, time.monotonic() + 120
    while time.monotonic() < deadline:
        if feed:
            feed()
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        if interrupt and not typed and re.search(rb"\r\x1b\[K\d+ (of \d+|done), \d+ a second, ", seen):
            os.write(fd, b"\x03")  # Ctrl-C, as typed: SIGINT to the terminal's job
            typed = True
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    if state and state["w"] is not None:
        os.close(state["w"])
    return seen.decode("latin-1"), status

def check_made(folder, whole):
    made = []
    for root, _, files in os.walk(folder):
        for name in files:
            if not name.endswith(".png"):
                sys.exit("a temporary file was left: %s/%s" % (root, name))
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if not (data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")):
                sys.exit("a half picture: %s/%s" % (root, name))
            made.append(name)
    if whole and len(made) != total:
        sys.exit("%d pictures of %d" % (len(made), total))
    return len(made)

# A pipe: the run's standard error holds nothing, though the run outlasts the second
# after which a terminal would have the line.
r, feed, state = feeder(folders, 1.5, True)
with open("piped.err", "wb") as err:
    piped = subprocess.Popen([program, "-j", "2", "-r", "-o", "piped", "--files-from", "-"],
                             stdin=r, stdout=subprocess.DEVNULL, stderr=err)
os.close(r)
began = time.monotonic()
while piped.poll() is None:
    feed()
    time.sleep(0.05)  # the list's pace, not a wait for the run
took = time.monotonic() - began
if piped.returncode != 0:
    sys.exit("the piped run ended with %d: %r" % (piped.returncode, open("piped.err").read()[-300:]))
if os.path.getsize("piped.err"):
    sys.exit("progress written to a pipe: %r" % open("piped.err", "rb").read()[:200])
if took < 1.2:
    sys.exit("the piped run took %.2f s, too short to show anything" % took)
check_made("piped", True)
print("a pipe: nothing on standard error over %.1f s, %d pictures" % (took, total))

# Whole: the line came, was redrawn, and the terminal is left clean of it.
text, status = run(["-j", "1", "-r", "-o", "whole", "tree"], False)
if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
    sys.exit("the run ended with %r: %r" % (status, text[-300:]))
lines = re.findall(r"\r\x1b\[K(\d+) of %d, \d+ a second, \d+:\d\d left, 0 failed" % total, text)
if len(lines) < 2:
    sys.exit("progress not redrawn: %r" % text[-300:])
if not text.endswith("\r\x1b[K"):
    sys.exit("the progress line is not wiped at the end: %r" % text[-100:])
check_made("whole", True)
print("progress: %d redraws, the last %s of %d, wiped at the end" % (len(lines), lines[-1], total))

# A list from a pipe, written over 4 seconds on any machine: the total is not known
# until it ends, and the progress line, which comes after the first, has 3 seconds in
# which the list is still open.
text, status = run(["--info", "--format=csv", "-j", "2"], False, feed_seconds=4, lines=names,
                   catalogue=True)
if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
    sys.exit("the listed run ended with %r: %r" % (status, text[-300:]))
before = re.findall(r"\r\x1b\[K(\d+) done, \d+ a second, 0 failed", text)
after = re.findall(r"\r\x1b\[K(\d+) of %d, \d+ a second, \d+:\d\d left, 0 failed" % total, text)
if not before or not after or text.find(" of %d," % total) < text.rfind(" done, "):
    sys.exit("not \"done\" and then \"of %d\": %r" % (total, text[-400:]))
print("a list from a pipe: %d lines of N done, then %d of N of %d" % (len(before), len(after), total))

# Ctrl-C, one at a time and many at once.
for jobs in ("1", "3"):
    out = "stopped" + jobs
    text, status = run(["-j", jobs, "-r", "-o", out], True, feed_seconds=10)
    if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT):
        sys.exit("-j %s after Ctrl-C: status %r, not SIGINT: %r" % (jobs, status, text[-300:]))
    made = check_made(out, False)
    if not 0 < made < total:
        sys.exit("-j %s after Ctrl-C: %d pictures" % (jobs, made))
    print("Ctrl-C at -j %s: ended by SIGINT, %d whole pictures kept, nothing half made" % (jobs, made))
PY
echo "archive_progress: ok"
