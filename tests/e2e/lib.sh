# Helpers for the end-to-end scripts: the real viewer in a tmux pane of 80 x 25.
# Sourced, not run (its name has no test of its own: see tests/CMakeLists.txt).
set -euo pipefail
: "${CURVEVIEW_BIN:?CURVEVIEW_BIN must name the folder of the built programs}"

E2E_SOCKET="curveview-e2e-$$"
E2E_WORK=$(mktemp -d)
e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 1
}

# Starts the viewer in folder $1 inside a detached 80 x 25 session; the exit code
# lands in $E2E_WORK/rc when it ends.
e2e_start() {
  local dir=$1
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd '$dir' && env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color '$CURVEVIEW_BIN/curveview'; echo \$? > '$E2E_WORK/rc'; sleep 30"
  tmux -L "$E2E_SOCKET" set-option -t e2e remain-on-exit on >/dev/null
}

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys -t e2e "$@"; }
e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p -t e2e; }

# Waits (up to 10 s) until the screen shows the text $1.
e2e_wait_for() {
  local text=$1
  for _ in $(seq 1 100); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $text"
}

# Waits (up to 10 s) for the program's exit code and prints it.
e2e_exit_code() {
  for _ in $(seq 1 100); do
    if [[ -s "$E2E_WORK/rc" ]]; then cat "$E2E_WORK/rc"; return 0; fi
    sleep 0.1
  done
  fail "the program did not end"
}
