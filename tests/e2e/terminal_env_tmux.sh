# What the environment says of the terminal, taken with care: the terminal's own size
# wins over LINES and COLUMNS exported for another (a 60 x 20 pane shows the "too
# small" notice, not a screen wrapped in it), and a TERM holding control codes (no
# terminal type: taken for plain ANSI) is named escaped in the end's note, never
# written to the terminal as it is.
source "$(dirname "$0")/lib.sh"

e2e_shell_start "$E2E_WORK"
tmux -L "$E2E_SOCKET" resize-window -t e2e -x 60 -y 20
e2e_keys "export COLUMNS=80 LINES=25; clear; '$CURVEVIEW_BIN/curveview' --terminal; echo rc=\$?" Enter
e2e_wait_for "Finestra troppo piccola: allargala ad almeno 80 x 25"
e2e_wait_for "(ora 60 x 20)"
e2e_keys C-c
code=$(e2e_shell_exit_code)
[[ "$code" == 255 ]] || fail "Ctrl+C on the notice ended with $code, not 255"
echo "terminal_env: a 60 x 20 pane with COLUMNS=80 LINES=25 shows the notice"

e2e_shell_start "$E2E_WORK"
err="$E2E_WORK/term.err"
e2e_keys "clear; TERM=\"\$(printf 'vt\\033]2;owned\\007')\" '$CURVEVIEW_BIN/curveview' --terminal 2>'$err'; echo rc=\$?" Enter
e2e_wait_for "Specifica in quale drive e/o path sono i disegni :"
e2e_keys C-c
code=$(e2e_shell_exit_code)
[[ "$code" == 255 ]] || fail "the unknown TERM ended with $code, not 255"
grep -qF 'vt\033]2;owned\007" is not known here; it was taken for "ansi"' "$err" ||
  fail "the note does not name TERM escaped: $(cat -v "$err")"
if grep -q $'\033' "$err"; then fail "the note writes TERM's control codes: $(cat -v "$err")"; fi
[[ "$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_title}')" != owned ]] ||
  fail "the pane's title was set from TERM"
echo "terminal_env: TERM with control codes named escaped: $(cat "$err")"
