# In the menu the PC's cursor is hidden, and the terminal's cursor (hidden too) stands
# on the highlighted item after every arrow key, so that a screen reader following it
# reads that item; at the prompts it is the PC's own cursor again.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8 # cursor columns count characters

cursor() { tmux -L "$E2E_SOCKET" display -p -t e2e '#{cursor_x},#{cursor_y}'; }
# The text from the cursor to the end of its row.
at_cursor() {
  local x=${1%,*} y=${1#*,} line
  line=$(e2e_screen | sed -n "$((y + 1))p")
  printf '%s\n' "${line:x}" # in characters, in the UTF-8 locale
}
wait_cursor() { # x,y
  for _ in $(seq 1 100); do
    [[ "$(cursor)" == "$1" ]] && return 0
    sleep 0.05
  done
  fail "the cursor is at $(cursor), not $1"
}

e2e_start "$E2E_WORK"
e2e_wait_for "Specifica in quale drive e/o path sono i disegni :"
e2e_keys Enter
e2e_wait_for "per scegliere, <Enter> per confermare, <Esc> per finire"
# Each key and the item then highlighted: its first letter's cell, and its words.
steps=(
  "start|31,3|VEDERE I DISEGNI"
  "Right|55,3|CAMBIARE DRIVE"
  "Up|55,2|ELENCO QUARTICHE"
  "Right|7,2|ELENCO CONICHE"
  "Left|55,2|ELENCO QUARTICHE"
  "Left|31,2|ELENCO CUBICHE"
  "Down|31,3|VEDERE I DISEGNI"
  "Left|7,3|ELENCO FILE DI NOMI"
)
for step in "${steps[@]}"; do
  IFS='|' read -r key place item <<<"$step"
  [[ $key == start ]] || e2e_keys "$key"
  wait_cursor "$place"
  [[ "$(at_cursor "$place")" == "$item"* ]] || fail "after $key the cursor is on: $(at_cursor "$place")"
  # The item under the cursor is the highlighted one: black on grey.
  line=$(tmux -L "$E2E_SOCKET" capture-pane -p -e -t e2e | sed -n "$((${place#*,} + 1))p")
  grep -qE $'\e\\[[0-9;]*m'" $item " <<<"$line" || fail "after $key no highlight on $item"
  echo "$key: the cursor on $item"
done
# The PC's cursor where it shows it: after the typed name at a prompt.
e2e_keys Right Enter # VEDERE I DISEGNI
e2e_wait_for "(oppure inserisci # per caricare una serie di disegni) :"
e2e_keys AB
e2e_wait_for "AB"
row=$(( $(e2e_screen | grep -nx "AB *" | tail -n 1 | cut -d: -f1) - 1 ))
wait_cursor "2,$row"
echo "menu_cursor_tmux: ok"
