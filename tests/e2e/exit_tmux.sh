# Every way the viewer ends gives the terminal back in its normal mode, with the last
# screen readable on it: each exit code, and the signals sent to the process.
# Exit 1 (no graphics adapter) cannot come from the terminal, which always reports a
# VGA: the headless hostile suite covers it; here exit 1 is the host's own failure.
# Exit 203 (no memory for a drawing) needs a failing allocation of 64 KiB at one
# moment only; the headless hostile suite makes it, an address-space limit cannot.
source "$(dirname "$0")/lib.sh"

dir="$E2E_WORK/dis"
mkdir -p "$dir"
chmod 755 "$E2E_WORK" "$dir"
printf 'A.C92\r\n' >"$dir/LOCKED.FIL"
chmod 000 "$dir/LOCKED.FIL"
# A kernel attribute file: its size says 4,096 bytes, a read gives far fewer.
ln -s /sys/kernel/mm/transparent_hugepage/enabled "$dir/SHORT.C92"


# $1 name, $2 expected code, $3 text the last screen must show, $4 prefix; the keys
# that lead to the end come from the function named ${1}_keys.
check_exit() {
  local name=$1 want=$2 shows=$3 prefix=${4:-}
  e2e_shell_start "$dir"
  e2e_shell_run_viewer "$prefix"
  "${name}_keys"
  local code
  code=$(e2e_shell_exit_code)
  [[ "$code" == "$want" ]] || fail "$name: exit code $code, not $want"
  e2e_screen | grep -qF -- "$shows" || fail "$name: the last screen does not show: $shows"
  e2e_expect_terminal_restored "$name"
  echo "exit $name: $code, terminal restored"
}

to_request() {
  e2e_wait_prompt
  e2e_keys Enter
  e2e_wait_menu
  e2e_keys Enter
  e2e_wait_request
}

esc_keys() { e2e_wait_prompt; e2e_keys Enter; e2e_wait_menu; e2e_keys Escape; }
missing_list_keys() { to_request; e2e_keys "NONE.FIL" Enter; }
missing_folder_keys() { to_request; e2e_keys 'NODIR\L.FIL' Enter; }
locked_keys() { to_request; e2e_keys "LOCKED.FIL" Enter; }
short_keys() { to_request; e2e_keys "SHORT.C92" Enter; }
ctrl_c_keys() { e2e_wait_prompt; e2e_keys "C:"; e2e_wait_for ": C:"; e2e_keys C-c; }
host_failure_keys() { :; }
signal_keys() {
  to_request
  e2e_keys "AB"
  e2e_wait_for "AB"
  kill "-$SIGNAL" "$(e2e_shell_child_pid)"
}

check_exit esc 0 " CAMBIARE DRIVE "
check_exit missing_list 2 "Runtime error 002 at"
check_exit missing_folder 3 "Runtime error 003 at"
check_exit locked 5 "Runtime error 005 at" "setpriv --reuid=65534 --regid=65534 --clear-groups"
check_exit short 100 "Runtime error 100 at"
check_exit ctrl_c 255 "C:^C"
check_exit host_failure 1 "terminal type \"dumb\" cannot move the cursor" "TERM=dumb"
SIGNAL=TERM check_exit signal 143 "$E2E_REQUEST"
SIGNAL=HUP check_exit signal 129 "$E2E_REQUEST"
SIGNAL=INT check_exit signal 255 "^C"
echo "exit_tmux: ok"
