# Two ways the viewer departs from the old program, on the real program in tmux:
# - memory that runs out anywhere (here a conic listing of 60,000 names under an
#   address-space limit a little above what the menu needs) ends with the run-time
#   error report and 203, the terminal given back;
# - a typed drawing name with a wildcard (S?.C92, which would match S1.C92) names no
#   file: it is passed over without a word, back to the menu, as a missing file is.
source "$(dirname "$0")/lib.sh"

dir="$E2E_WORK/dis"
mkdir -p "$dir"
python3 - "$dir" <<'EOF'
import os, sys
for i in range(60000):
    os.close(os.open(os.path.join(sys.argv[1], "K%07d.C92" % i), os.O_CREAT | os.O_WRONLY, 0o644))
EOF
"$CURVEVIEW_BIN/curveview-samples" "$E2E_WORK/samples" >/dev/null
cp "$E2E_WORK/samples/ELLISSE.C92" "$dir/S1.C92"


# What the menu needs: the viewer's peak address space there, with no limit.
e2e_shell_start "$dir"
e2e_shell_run_viewer
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
peak_kb=$(awk '/^VmPeak:/ { print $2 }' "/proc/$(e2e_shell_child_pid)/status")
e2e_keys Escape
[[ $(e2e_shell_exit_code) == 0 ]] || fail "the viewer did not end with Esc"
if (( peak_kb > 1000000 )); then
  # A sanitizer build reserves terabytes of address space: no limit can be set a little
  # above what it needs.
  echo "departures_tmux: SKIP the memory limit (the viewer's address space is ${peak_kb} kB: a sanitizer build)"
else
  # 60,000 matches need some 4 MB more; 1.5 MB more than the menu is not enough.
  limit=$(( (peak_kb + 1536) * 1024 ))
  e2e_shell_start "$dir"
  e2e_shell_run_viewer "prlimit --as=$limit"
  e2e_wait_prompt
  e2e_keys Enter
  e2e_wait_menu
  e2e_keys Up Left Enter # ELENCO CONICHE
  code=$(e2e_shell_exit_code)
  [[ "$code" == 203 ]] || fail "out of memory in a listing: exit code $code, not 203"
  e2e_screen | grep -qF "Runtime error 203 at" || fail "no run-time error report on the last screen"
  e2e_screen | grep -qF "bad_alloc" && fail "the C++ exception's own name reached the screen"
  e2e_expect_terminal_restored "out of memory"
  echo "departures_tmux: out of memory in a listing: 203, terminal restored"
fi

e2e_shell_start "$dir"
e2e_shell_run_viewer
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
e2e_keys Enter # VEDERE I DISEGNI
e2e_wait_request
e2e_keys "S?.C92" Enter
# Back at the menu: the menu screen drawn afresh, the request gone.
for _ in $(seq 1 100); do
  screen=$(e2e_screen)
  if ! grep -qF "$E2E_REQUEST" <<<"$screen" && grep -qF "$E2E_MENU" <<<"$screen"; then break; fi
  sleep 0.1
done
grep -qF "$E2E_REQUEST" <<<"$screen" && fail "the request stayed on the screen after S?.C92"
grep -qF "PREMI" <<<"$screen" && fail "S?.C92 was shown as a drawing"
grep -qF "Runtime error" <<<"$screen" && fail "S?.C92 ended the program"
e2e_keys Escape
[[ $(e2e_shell_exit_code) == 0 ]] || fail "the viewer did not go on after S?.C92"
echo "departures_tmux: S?.C92 passed over without a word"
echo "departures_tmux: ok"
