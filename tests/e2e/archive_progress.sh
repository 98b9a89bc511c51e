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
# 6,000 drawings in 260 folders (links to the samples): longer than a second one at a
# time, and than a second at -j 3, on any machine.
for i in $(seq 1 260); do
  mkdir -p "tree/$((i % 8))/c$i"
  cp -l samples/*.[CBQ][0-9][0-9] "tree/$((i % 8))/c$i/"
done
total=$(find tree -type f | wc -l)
find tree -type f | sort >names.txt

# A pipe: the run's stderr holds nothing.
"$CURVEVIEW_BIN/curveview-png" -j 2 -r -o piped tree 2>piped.err ||
  fail "the piped run failed: $(cat piped.err)"
[[ ! -s piped.err ]] || fail "progress written to a pipe: $(head -c 200 piped.err | od -c | head -3)"
[[ $(find piped -type f | wc -l) == "$total" ]] || fail "the piped run made $(find piped -type f | wc -l) of $total"

python3 - "$CURVEVIEW_BIN/curveview-png" "$total" <<'PY' || fail "the terminal runs did not hold"
import os, pty, re, select, signal, sys, time, zlib

program, total = sys.argv[1], int(sys.argv[2])

def run(args, interrupt):
    """Runs the tool in a pty; with interrupt, types Ctrl-C once progress shows."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program, [program] + args)
    seen, typed, deadline = b"", False, time.monotonic() + 120
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        if interrupt and not typed and re.search(rb"\r\x1b\[K\d+ of %d, \d+ a second, " % total, seen):
            os.write(fd, b"\x03")  # Ctrl-C, as typed: SIGINT to the terminal's job
            typed = True
    _, status = os.waitpid(pid, 0)
    os.close(fd)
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

# A list from a pipe, written over some seconds: the total is not known until it ends.
with open("names.txt", "rb") as f:
    names = f.read().splitlines(keepends=True)
r, w = os.pipe()
pid, fd = pty.fork()
if pid == 0:
    os.dup2(r, 0)
    os.execv("/bin/sh", ["sh", "-c", 'exec "$0" --info --format=csv -j 2 --files-from - >/dev/null', program])
os.close(r)
start = time.monotonic()
seen, deadline, at = b"", start + 120, 0
while time.monotonic() < deadline:
    if at < len(names):
        # The names over 4 seconds, on any machine: the progress line, which comes after
        # the first, has 3 seconds in which the list is still open.
        upto = min(len(names), int(len(names) * (time.monotonic() - start) / 4))
        os.write(w, b"".join(names[at:upto]))
        at = upto
        if at >= len(names):
            os.close(w)
    ready, _, _ = select.select([fd], [], [], 0.1)
    if ready:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
_, status = os.waitpid(pid, 0)
os.close(fd)
text = seen.decode("latin-1")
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
    text, status = run(["-j", jobs, "-r", "-o", out, "tree"], True)
    if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT):
        sys.exit("-j %s after Ctrl-C: status %r, not SIGINT: %r" % (jobs, status, text[-300:]))
    made = check_made(out, False)
    if not 0 < made < total:
        sys.exit("-j %s after Ctrl-C: %d pictures" % (jobs, made))
    print("Ctrl-C at -j %s: ended by SIGINT, %d whole pictures kept, nothing half made" % (jobs, made))
PY
echo "archive_progress: ok"
