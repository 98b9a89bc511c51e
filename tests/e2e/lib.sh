# Helpers for the end-to-end scripts: the real viewer in a tmux pane of 80 x 25.
# Sourced, not run (its name has no test of its own: see tests/CMakeLists.txt).
set -euo pipefail
: "${CURVEVIEW_BIN:?CURVEVIEW_BIN must name the folder of the built programs}"

E2E_WORK=$(mktemp -d)
# Named after the scratch folder, which no other run has while this one lives: a
# process number comes round again soon on a busy machine, to a run that may find the
# server of the one before still going away.
E2E_SOCKET="curveview-e2e-${E2E_WORK##*/}"
E2E_SERVERS=0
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

# Starts the viewer in folder $1 inside a detached 80 x 25 session, with the further
# arguments (shell words); the exit code lands in $E2E_WORK/rc when it ends.
e2e_start() {
  local dir=$1
  shift
  # A server of its own each time: a server being killed may still answer.
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  E2E_SERVERS=$((E2E_SERVERS + 1))
  E2E_SOCKET="curveview-e2e-${E2E_WORK##*/}-$E2E_SERVERS"
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd '$dir' && env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color '$CURVEVIEW_BIN/curveview' $*; echo \$? > '$E2E_WORK/rc'; sleep 30"
  tmux -L "$E2E_SOCKET" set-option -t e2e remain-on-exit on >/dev/null
}

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys -t e2e "$@"; }
e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p -t e2e; }

# Waits (up to 20 s: a machine busy with other builds is slow) until the screen shows
# the text $1.
e2e_wait_for() {
  local text=$1
  for _ in $(seq 1 200); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $text"
}

# Waits (up to 20 s) until the command ($2 on, a function or program) prints $1; false
# where it never does. What it printed last is in E2E_GOT, for the failure's words.
e2e_wait_output() {
  local want=$1
  shift
  for _ in $(seq 1 200); do
    E2E_GOT=$("$@" || true)
    [[ $E2E_GOT == "$want" ]] && return 0
    sleep 0.1
  done
  return 1
}

# Waits (up to 20 s) until the screen no longer shows the text $1.
e2e_wait_gone() {
  local text=$1
  for _ in $(seq 1 200); do
    if ! e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the screen still shows: $text"
}

# The viewer's own lines that the scripts wait for: the directory prompt, the menu's
# help line, and the request for a drawing's name.
E2E_PROMPT="Specifica in quale drive e/o path sono i disegni :"
E2E_MENU="per scegliere, <Enter> per confermare, <Esc> per finire"
E2E_REQUEST="(oppure inserisci # per caricare una serie di disegni) :"
e2e_wait_prompt() { e2e_wait_for "$E2E_PROMPT"; }
e2e_wait_menu() { e2e_wait_for "$E2E_MENU"; }
e2e_wait_request() { e2e_wait_for "$E2E_REQUEST"; }

# Waits (up to 20 s) for the program's exit code and prints it.
e2e_exit_code() {
  for _ in $(seq 1 200); do
    if [[ -s "$E2E_WORK/rc" ]]; then cat "$E2E_WORK/rc"; return 0; fi
    sleep 0.1
  done
  fail "the program did not end"
}

# --- A shell in the pane, so that what the viewer leaves behind can be looked at. ---

# Starts an interactive dash (no line editor of its own: what it echoes is the
# terminal's own echo) in folder $1 inside a fresh 80 x 25 session.
e2e_shell_start() {
  local dir=$1
  # A server of its own each time: a server being killed may still answer.
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  E2E_SERVERS=$((E2E_SERVERS + 1))
  E2E_SOCKET="curveview-e2e-${E2E_WORK##*/}-$E2E_SERVERS"
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd '$dir' && env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color PS1='$ ' dash -i"
  e2e_wait_for '$'
}

# Runs the viewer from the pane's shell, with an optional command prefix ($1, e.g.
# setpriv ...); its exit code is then shown as "rc=N" on a line of its own.
e2e_shell_run_viewer() {
  local prefix=${1:-}
  e2e_keys "clear; $prefix '$CURVEVIEW_BIN/curveview'; echo rc=\$?" Enter
}

# Waits (up to 20 s) for the "rc=N" line and prints N. The shell's prompt may stand
# before it: a command typed while the program still ran is echoed then, and its
# output comes after the next prompt.
e2e_shell_exit_code() {
  local line
  for _ in $(seq 1 200); do
    line=$(e2e_screen | grep -E '^(\$ )?rc=[0-9]+$' | tail -n 1 || true)
    if [[ -n "$line" ]]; then echo "${line#*rc=}"; return 0; fi
    sleep 0.1
  done
  fail "the program did not end"
}

# The pid of the program running in the pane's shell.
e2e_shell_child_pid() {
  local shell_pid pid
  shell_pid=$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_pid}')
  for _ in $(seq 1 100); do
    pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1)
    if [[ -n "$pid" ]]; then echo "$pid"; return 0; fi
    sleep 0.1
  done
  fail "no program runs in the pane"
}

# After the viewer has ended: the terminal is back in its normal mode. A typed command
# is echoed by the terminal and runs (a Return is a line end again), and stty reports
# echo, canonical input, signals and output processing on.
e2e_expect_terminal_restored() {
  local what=$1 token="ok-$RANDOM$RANDOM"
  e2e_keys "echo $token" Enter
  e2e_wait_for "echo $token"
  for _ in $(seq 1 50); do
    if e2e_screen | grep -qx -- "$token"; then break; fi
    sleep 0.1
  done
  e2e_screen | grep -qx -- "$token" || fail "$what: the typed command did not run"
  e2e_keys "echo modes: \$(stty -a | tr ' ;' '\\n\\n' | grep -x -e echo -e icanon -e isig -e icrnl -e opost -e onlcr | sort | tr '\\n' ' ')" Enter
  e2e_wait_for "modes: echo icanon icrnl isig onlcr opost"
}

# The block, box-drawing and braille symbols on the pane: symbol art is made of them.
# A drawing shows at least this many beside its prompt, which stands over the art as
# words (a sparse one, the ovals of Cassini, some 90).
E2E_ART_SYMBOLS=40
e2e_symbol_count() {
  e2e_screen | { grep -oP '[\x{2500}-\x{254F}\x{2570}-\x{259F}\x{2801}-\x{28FF}]' || true; } | wc -l
}

# Waits (up to 20 s) for a drawing as symbol art, its prompt's last word on it, that
# differs from the screen $1 (if given) and has no menu on it, and then until it stands
# still: a frame of symbol art may reach the pane in more than one write.
e2e_wait_next_drawing() {
  local before=${1:-} now last=""
  for _ in $(seq 1 200); do
    now=$(e2e_screen)
    if grep -q "^CONTINUARE" <<<"$now" && (($(e2e_symbol_count) >= E2E_ART_SYMBOLS)) &&
      [[ $now != "$before" ]] && ! grep -qF "$E2E_MENU" <<<"$now"; then
      [[ $now == "$last" ]] && return 0
      last=$now
    else
      last=""
    fi
    sleep 0.1
  done
  fail "no drawing came"
}

# Waits (up to 10 s) for a drawing on the pane as symbol art. A
# detached test session has no terminal that could show a picture, so symbol art it is
# on every tmux, one that draws sixel itself too.
e2e_wait_drawing() {
  for _ in $(seq 1 100); do
    e2e_screen | grep -q "^CONTINUARE" && (($(e2e_symbol_count) >= E2E_ART_SYMBOLS)) && return 0
    sleep 0.1
  done
  fail "${1:-a drawing} is not shown"
}
