# Fast typing loses no key: bursts of about 1,000 keys sent to the terminal at once.
source "$(dirname "$0")/lib.sh"


# 1. 1,000 characters at the start-up prompt: the line input echoes the first 126 in
# order and keeps 79; the listing header shows those 79.
burst=""
for i in $(seq 0 999); do burst+=$(printf '%x' $((i % 16))); done
e2e_start "$E2E_WORK"
e2e_wait_prompt
e2e_keys -l "$burst"
# The prompt stands on row 2 (51 characters and a blank); the echo wraps onto row 4.
want="${E2E_PROMPT} ${burst:0:126}"
echo_rows() { e2e_screen | sed -n 2,4p | tr -d '\n'; }
e2e_wait_output "$want" echo_rows || fail "the echo is not the first 126 keys in order: $E2E_GOT"
e2e_keys Enter
e2e_wait_menu
e2e_keys Up Left Enter
e2e_wait_for "Ecco le coniche presenti in"
header=$(e2e_screen | grep -A1 -F "Ecco le coniche presenti in" | tr -d "\n")
[[ "$header" == "Ecco le coniche presenti in ${burst:0:79}" ]] ||
  fail "the header does not show the 79 kept characters: $header"
e2e_keys Escape
[[ "$(e2e_exit_code)" == 0 ]] || fail "the first run did not end with 0"
tmux -L "$E2E_SOCKET" kill-server

# 2. 167 changes of folder sent as one burst of 1,002 keys (Enter on " CAMBIARE DRIVE ",
# four characters, Enter): a lost or misplaced key puts the menu and the prompt out of
# step, and the answers on the screen and the last folder show it.
E2E_SOCKET="$E2E_SOCKET-2"
e2e_start "$E2E_WORK"
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
e2e_keys Right
burst=""
for i in $(seq 1 167); do burst+=$'\r'$(printf 'D%03d' "$i")$'\r'; done
e2e_keys -l "$burst"
e2e_wait_for ": D167"
# From " CAMBIARE DRIVE ", Up and Left reach " ELENCO CUBICHE ".
e2e_keys Up Left Enter
e2e_wait_for 'Ecco le cubiche presenti in D167\'
# The last answers still on the screen follow one another without a gap.
answers=$(e2e_screen | grep -oE ': D[0-9]{3}$' | tr -d ': ' | tr '\n' ' ')
expected=""
first=$((167 - $(wc -w <<<"$answers") + 1))
for i in $(seq "$first" 167); do expected+=$(printf 'D%03d ' "$i"); done
[[ "$answers" == "$expected" ]] || fail "answers out of order: $answers"
[[ $(wc -w <<<"$answers") -ge 5 ]] || fail "too few answers on the screen: $answers"
e2e_keys Escape
[[ "$(e2e_exit_code)" == 0 ]] || fail "the second run did not end with 0"
echo "typing_tmux: ok (1,000 and 1,002 keys at once)"
