#!/usr/bin/env bash
# Symbol art keeps a drawing's words readable: in tmux (no pictures), on TERM=linux in
# tmux and in GNU screen, at 80 x 25, a drawing's caption and the prompt under it are
# terminal text at their places (whole words on rows of their own), read back from the
# pane's text; the caption in its colour.
set -euo pipefail
BIN=${CURVEVIEW_BIN:?}
export LC_ALL=C.UTF-8
# shellcheck source=screen_lib.sh
source "$(dirname "$0")/screen_lib.sh"
screen_test_start

wait_line() { # a whole line, as an extended regular expression
    for _ in $(seq 100); do
        pane | grep -qxE -- "$1" && return 0
        sleep 0.1
    done
    fail "no line of the pane is: $1"
}

# Each setup: a name, and the command run in the pane's folder of samples.
run=(env -u DISPLAY -u WAYLAND_DISPLAY)
setups=(
    "tmux|${run[*]} TERM=tmux-256color $BIN/curveview"
    "linux|${run[*]} TERM=linux $BIN/curveview"
    "screen|env -u TMUX -u DISPLAY -u WAYLAND_DISPLAY screen -c $work/screenrc $BIN/curveview"
)
# Each drawing: its file and caption; VGA's prompt is stroked, EGA's and CGA's bitmap.
drawings=(
    "ELLISSE.C92|ELLISSE  x^2/16 + y^2/9 = 1"
    "CASSINI.Q40|OVALI DI CASSINI  a = 2, b = 2.1"
    "CUBICA.B11|CUBICA  y = x^3 - 3x"
)
for setup in "${setups[@]}"; do
    name=${setup%%|*}
    T="tmux -u -f /dev/null -L curveview-words-$$-$name"
    $T new-session -d -x 80 -y 25 -e LANG=C.UTF-8 "cd $work/samples && ${setup#*|}; sleep 30"
    wait_for "Specifica in quale drive"
    $T send-keys Enter
    for drawing in "${drawings[@]}"; do
        file=${drawing%%|*}
        caption=${drawing#*|}
        wait_for "VEDERE I DISEGNI"
        $T send-keys Enter # the item highlighted from the start, and kept
        wait_for "inserisci #"
        $T send-keys "$file" Enter
        wait_for "CONTINUARE"
        # The caption on the top row, from its first column, in its place.
        wait_line "$(sed 's/[][^$.*+?(){}|\\]/\\&/g' <<<"$caption")( .*)?"
        [[ "$(pane | head -n 1)" == "$caption"* ]] || fail "$name $file: the top row is not the caption"
        # The prompt's four words, each at the start of a row of its own, a blank after
        # it, in order, one under the other.
        lines=$(pane | grep -noE '^(PREMI|<ENTER>|PER|CONTINUARE)( |$)' | sed 's/ $//') || true
        [[ "$(cut -d: -f2 <<<"$lines" | tr '\n' ' ')" == "PREMI <ENTER> PER CONTINUARE " ]] ||
            fail "$name $file: the prompt reads: $lines"
        first=$(head -n 1 <<<"$lines" | cut -d: -f1)
        last=$(tail -n 1 <<<"$lines" | cut -d: -f1)
        [[ $((last - first)) -eq 3 ]] || fail "$name $file: the prompt's rows are $first to $last"
        # The caption in a colour of its own: written in a foreground the art has.
        $T capture-pane -p -e | head -n 1 | grep -qE $'\e\\[([0-9;]*;)?(3[0-7]|9[0-7]|38;5;[0-9]+)(;[0-9;]*)?m(\e\\[[0-9;]*m)*'"${caption%% *}" ||
            fail "$name $file: the caption comes with no colour"
        echo "$name $file: caption and prompt read as text"
        $T send-keys Enter
    done
    wait_for "VEDERE I DISEGNI"
    $T kill-server
    T=""
done
echo "the words on drawings read as text in tmux, TERM=linux and GNU screen"
