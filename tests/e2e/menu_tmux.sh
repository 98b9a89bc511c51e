# The real viewer in a terminal: the prompt, the menu, the arrows, Esc.
source "$(dirname "$0")/lib.sh"

e2e_start "$E2E_WORK"
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
screen=$(e2e_screen)
grep -qF "→,↑,↓,← per scegliere" <<<"$screen" || fail "help line with the arrows missing"
grep -qF "╔════" <<<"$screen" || fail "frame top missing"
grep -qF "║ " <<<"$screen" || fail "frame sides missing"
grep -qF "ELENCO CONICHE" <<<"$screen" || fail "menu items missing"
e2e_keys Right
e2e_keys Down
e2e_keys Escape
code=$(e2e_exit_code)
[[ "$code" == 0 ]] || fail "exit code $code, not 0"
screen=$(e2e_screen)
grep -qF " CAMBIARE DRIVE " <<<"$screen" || fail "rows 1 to 5 of the menu not left on the terminal"
grep -qF "╚════" <<<"$screen" || fail "frame bottom not left on the terminal"
echo "menu_tmux: ok"
