# The real viewer in tmux with Linux names DOS could not hold: a folder "My drawings"
# holding "ellisse grande.C92" is reached by a typed path through its alias, the drawing
# is listed by its alias and shown. A name-list file that is a link to an endless file
# (/proc/self/pagemap) or a sparse file of 2 TB is read no further than its longest
# line: the menu comes back, Ctrl-C then ends the program within a second with 255,
# SIGTERM with 143, and the terminal is restored both times.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8 # the symbol ranges below are in characters
root="$E2E_WORK/root"
mkdir -p "$root/My drawings" "$root/Other"
"$CURVEVIEW_BIN/curveview-samples" "$E2E_WORK/samples" >/dev/null
cp "$E2E_WORK/samples/ELLISSE.C92" "$root/My drawings/ellisse grande.C92"
ln -s /proc/self/pagemap "$root/My drawings/ENDLESS.FIL"
truncate -s 2T "$root/My drawings/BIG.FIL" 2>/dev/null || ln -s /proc/self/pagemap "$root/My drawings/BIG.FIL"

# The menu is back after a request: the drawing prompt is gone, the help line stands.
ask_list() {
  e2e_keys Enter
  e2e_wait_request
  e2e_keys "$1" Enter
  e2e_wait_gone "$E2E_REQUEST"
  e2e_wait_menu
}

e2e_shell_start "$root/Other"
e2e_shell_run_viewer
e2e_wait_prompt
e2e_keys '..\MYDRAW~1\' Enter
e2e_wait_menu
# ELENCO CONICHE (Up, Left): the drawing's alias.
e2e_keys Up Left Enter
e2e_wait_for 'Ecco le coniche presenti in ..\MYDRAW~1\'
e2e_wait_for "ELLISS~1.C92"
# Back to VEDERE I DISEGNI (Down, Right), the drawing by its alias.
e2e_keys Down Right Enter
e2e_wait_request
e2e_keys 'elliss~1.c92' Enter
e2e_wait_drawing "the drawing ELLISS~1.C92"
e2e_keys Enter
e2e_wait_menu

# Lists that never end: each is read no further than its longest line.
ask_list ENDLESS.FIL
ask_list BIG.FIL
e2e_keys C-c
for _ in $(seq 1 10); do
  e2e_screen | grep -qE '^rc=[0-9]+$' && break
  sleep 0.1
done
e2e_screen | grep -qE '^rc=[0-9]+$' || fail "Ctrl-C did not end the program within a second"
code=$(e2e_shell_exit_code)
[[ "$code" == 255 ]] || fail "Ctrl-C: exit code $code, not 255"
e2e_expect_terminal_restored "after Ctrl-C"

e2e_shell_start "$root/Other"
e2e_shell_run_viewer
e2e_wait_prompt
e2e_keys '..\MYDRAW~1\' Enter
e2e_wait_menu
ask_list ENDLESS.FIL
kill -TERM "$(e2e_shell_child_pid)"
code=$(e2e_shell_exit_code)
[[ "$code" == 143 ]] || fail "SIGTERM: exit code $code, not 143"
e2e_expect_terminal_restored "after SIGTERM"
echo "dos_names_tmux: ok"
