#!/usr/bin/env bash
# A graphics screen in a detached tmux session (no terminal to show a picture, on a tmux
# that draws sixel itself too): symbol art in colours, and
# the text screen exactly as before once a key brings it back. In 8 and 256 colours.
set -euo pipefail
BIN=${CURVEVIEW_BIN:?}
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 0; }
source "$(dirname "$0")/lib.sh"
T=""
trap '[ -n "$T" ] && $T kill-server 2>/dev/null || true; e2e_cleanup' EXIT

pane() { $T capture-pane -p "$@"; }
wait_for() { # text [absent]
    for _ in $(seq 100); do
        if pane | grep -qF -- "$1"; then [ "${2:-}" = absent ] || return 0
        else [ "${2:-}" = absent ] && return 0; fi
        sleep 0.05
    done
    echo "timed out waiting for '$1' ${2:-}"; pane; return 1
}

for term in screen tmux-256color; do
    T="tmux -u -f /dev/null -L curveview-symbols-${E2E_WORK##*/}-$term" # a server of its own each time
    $T new-session -d -x 100 -y 40 -e LANG=C.UTF-8 sh
    $T send-keys "TERM=$term $BIN/host_demo --terminal; echo EXIT=\$?" Enter
    wait_for "VOCE NUMERO 6"
    $T send-keys p
    wait_for "immagini: symbols"
    before=$(pane | sed 's/^tasti:.*//')

    $T send-keys G
    wait_for "VOCE NUMERO" absent
    art=$(pane)
    # The drawing's lines and circle as block and box symbols, many of them.
    symbols=$(printf '%s' "$art" | grep -o '[▁▂▃▄▅▆▇█▔▏▕─━│┃╴╵╶╷╸╹╺╻╱╲]' | wc -l)
    [ "$symbols" -gt 300 ] || { echo "$term: only $symbols symbols"; echo "$art"; exit 1; }
    # In colours: the lines are in fifteen, so many different foregrounds show.
    colours=$(pane -e | grep -oE '\[(3[0-7]|9[0-7]|38;5;[0-9]+)m' | sort -u | wc -l)
    [ "$colours" -ge 5 ] || { echo "$term: only $colours colours"; exit 1; }
    echo "$term: $symbols symbols in $colours foreground colours"

    $T send-keys x
    wait_for "VOCE NUMERO 6"
    after=$(pane | sed 's/^tasti:.*//')
    [ "$before" = "$after" ] || { echo "$term: text screen differs"; diff <(echo "$before") <(echo "$after"); exit 1; }

    $T send-keys Escape
    wait_for "EXIT=0"
    $T kill-server
    T=""
done
echo "symbol art shown and the text screen back, in tmux"
