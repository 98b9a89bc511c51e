# Shared by the scenarios that run the viewer inside GNU screen, itself in a tmux pane
# whose cells show what screen draws. Sourced, not run. The script sets BIN (the built
# programs) first, and T (its tmux command, with its own server) before it starts one.

# Skips the script where tmux, screen or a further tool ($@) is missing; makes `work`
# (kept when the script fails) with the samples in it and a screenrc; the tmux server
# goes with the script.
screen_test_start() {
    local tool
    for tool in tmux screen "$@"; do
        command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 0; }
    done
    work=$(mktemp -d)
    T=""
    trap '[ -n "$T" ] && $T kill-server 2>/dev/null || true; [ -n "${keep:-}" ] || rm -rf "$work"' EXIT
    "$BIN/curveview-samples" "$work/samples" >/dev/null
    # screen ends with its pane, never left detached behind.
    echo "autodetach off" >"$work/screenrc"
}
# The pane's text, its lines' trailing blanks left off (capture-pane's options: $@).
pane() { $T capture-pane -p "$@" | sed 's/ *$//'; }
# Waits (up to 10 s) until the pane shows the text $1.
wait_for() {
    for _ in $(seq 100); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the pane never showed: $1"
}
fail() { keep=1; echo "FAIL: $* (kept in $work)"; echo "--- pane ---"; $T capture-pane -p 2>/dev/null || true; exit 1; }
