# Started in the background from an interactive shell (`curveview --terminal &`), the
# viewer stops until `fg`, as a terminal program does, without taking the terminal or
# asking it anything meanwhile: no busy loop, no answer of the terminal typed into the
# shell. `fg` brings the viewer up; a signal sent while it waits ends it once it goes
# on, with 128 + the signal, and leaves the terminal as it was.
source "$(dirname "$0")/lib.sh"


# Starts the viewer in the background of a fresh shell; its pid in `pid`.
start_in_background() {
  e2e_shell_start "$E2E_WORK"
  e2e_keys "'$CURVEVIEW_BIN/curveview' --terminal &" Enter
  pid=$(e2e_shell_child_pid)
  local state=""
  for _ in $(seq 1 50); do
    state=$(ps -o stat= -p "$pid" | tr -d ' ')
    [[ "$state" == T* ]] && break
    sleep 0.1
  done
  [[ "$state" == T* ]] || fail "in the background the viewer is '$state', not stopped"
}

start_in_background
# Stopped, it costs nothing and leaves the shell alone: what the shell reads next is
# what is typed, with no answer of the terminal in front of it.
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep 1
(( $(ticks) - before <= 1 )) || fail "stopped in the background it still uses the processor"
e2e_keys "echo typed-\$((6 * 7))" Enter
e2e_wait_for "typed-42"
e2e_screen | grep -qF "[?" && fail "a terminal's answer reached the shell"
e2e_screen | grep -qF "$E2E_PROMPT" && fail "the viewer drew in the background"
e2e_keys "clear; fg; echo rc=\$?" Enter
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
e2e_keys Escape
code=$(e2e_shell_exit_code)
[[ "$code" == 0 ]] || fail "after fg, Esc ended with $code, not 0"
e2e_expect_terminal_restored "fg"
echo "background: stopped, quiet, then shown by fg; status 0"

for sig in TERM HUP INT; do
  start_in_background
  kill "-$sig" "$pid"
  # On its own line: a shell drops the rest of a line whose job SIGINT ended.
  e2e_keys "clear; fg" Enter
  e2e_wait_for "curveview\" --terminal"
  e2e_keys "echo rc=\$?" Enter
  code=$(e2e_shell_exit_code)
  want=$((128 + $(kill -l "$sig")))
  [[ "$code" == "$want" ]] || fail "SIG$sig in the background: status $code, not $want"
  e2e_expect_terminal_restored "SIG$sig"
  echo "background: SIG$sig ends it with $code, terminal as it was"
done
