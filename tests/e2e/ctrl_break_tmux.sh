# Ctrl-C in the terminal is the PC's Ctrl-Break: "^C" and exit code 255.
source "$(dirname "$0")/lib.sh"

e2e_start "$E2E_WORK"
e2e_wait_prompt
e2e_keys C-c
code=$(e2e_exit_code)
[[ "$code" == 255 ]] || fail "exit code $code, not 255"
e2e_screen | grep -qF "^C" || fail "no ^C on the screen"
echo "ctrl_break_tmux: ok"
