#!/usr/bin/env bash
# The start of the real viewer: its command line from a shell (--help and --version
# touch no screen, usage errors give 64 and two lines, a FILE at fault one), FOLDER as where it starts, and
# the choice of host: a display that leads nowhere, or one of SDL's invisible drivers,
# gives the terminal silently (in tmux), and a run in the terminal never keeps SDL
# loaded; --terminal and --window force a host. The window's title names the start
# folder and its icon is the project's 64 x 64 picture.
source "$(dirname "$0")/lib.sh"
# shellcheck source=x11_lib.sh
source "${CURVEVIEW_SOURCE:?}/tests/e2e/x11_lib.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
x11_need xprop strace
work=$E2E_WORK
viewer_pid=""
trap '[[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null; x11_stop; e2e_cleanup' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 1
}
viewer="$CURVEVIEW_BIN/curveview"
"$CURVEVIEW_BIN/curveview-samples" "$work/dis" >/dev/null
touch "$work/file.txt"

# --- The command line from a shell, with neither display nor terminal: the exit code,
# the first line of standard output and all of standard error (TRY: the usage
# errors' second line; USAGE: the help's first line, which holds a "|").
usage="Usage: curveview [OPTION]... [FOLDER | FILE...]"
try="Try 'curveview --help' for more information."
version=$("$CURVEVIEW_BIN/curveview-png" --version | awk 'NR == 1 { print $2 }')
while IFS='|' read -r args code out err; do
  read -ra argv <<<"$args"
  rc=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$viewer" "${argv[@]}") \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null || rc=$?
  [[ "$rc" == "$code" ]] || fail "curveview $args: exit $rc, not $code; stderr: $(cat "$work/err.txt")"
  out=${out//USAGE/$usage}
  [[ "$(head -n 1 "$work/out.txt")" == "${out//VERSION/$version}" ]] ||
    fail "curveview $args: stdout begins '$(head -n 1 "$work/out.txt")'"
  [[ "$(cat "$work/err.txt")" == "${err//TRY/$'\n'$try}" ]] ||
    fail "curveview $args: stderr '$(cat "$work/err.txt")'"
done <<'CASES'
--help|0|USAGE|
-h|0|USAGE|
-hh|0|USAGE|
--version|0|curveview VERSION|
--vers|0|curveview VERSION|
--bogus|64||curveview: unknown option '--bogus'TRY
-x dis|64||curveview: unknown option '-x'TRY
--window=no|64||curveview: option '--window' takes no valueTRY
dis/ELLISSE.C92 dis|64||curveview: 'dis' is not an ordinary file
file.txt|64||curveview: 'file.txt' is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode digit) nor name-list (NAME.FIL)
none.c92|64||curveview: cannot open 'none.c92': No such file or directory
nothere|64||curveview: cannot start in 'nothere': No such file or directoryTRY
CASES

# --help and --version open no terminal, load no window module and reach no display.
x11_start
for opt in --help --version; do
  strace -f -qq -o "$work/help.log" -e trace=openat,connect "$viewer" "$opt" >/dev/null 2>&1 </dev/null ||
    fail "$opt under strace failed"
  grep -qE 'curveview-window|/dev/tty|X11-unix|libSDL2' "$work/help.log" &&
    fail "$opt touched the screen: $(grep -E 'curveview-window|/dev/tty|X11-unix|libSDL2' "$work/help.log")"
done

# --- In tmux: the viewer started with the environment and arguments given, from /.
# Its exit code lands in $work/rc.
panes=0
pane_start() {
  # A server of its own each time: a server being killed may still answer.
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  panes=$((panes + 1))
  E2E_SOCKET="curveview-start-${E2E_WORK##*/}-$panes"
  rm -f "$work/rc"
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd / && env -u WAYLAND_DISPLAY TERM=xterm-256color $* 2>'$work/err.txt'; echo \$? >'$work/rc'; sleep 30"
}
pane_pid() {
  local shell_pid pid
  shell_pid=$(tmux -L "$E2E_SOCKET" display-message -p -t e2e '#{pane_pid}')
  for _ in $(seq 50); do
    pid=$(pgrep -P "$shell_pid" -x curveview || true)
    [[ -n "$pid" ]] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  fail "no curveview in the pane"
}
# At the prompt in the terminal: SDL is not in the process, and Ctrl-C ends it with
# 255 and nothing on standard error but the PC's "^C" report.
expect_terminal() {
  local what=$1 pid
  e2e_wait_prompt
  pid=$(pane_pid)
  grep -q libSDL2 "/proc/$pid/maps" && fail "$what: SDL is loaded in the terminal"
  e2e_keys C-c
  e2e_exit_code >/dev/null
  [[ "$(cat "$work/rc")" == 255 ]] || fail "$what: exit $(cat "$work/rc") after Ctrl-C"
  [[ ! -s "$work/err.txt" ]] || fail "$what: standard error: $(cat "$work/err.txt")"
  xdotool search --class '^curveview$' >/dev/null 2>&1 && fail "$what: a window was opened"
  return 0
}
# A display number with no server.
dead=""
for n in $(seq 900 999); do # far above the numbers the servers of the other scripts take
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then dead=":$n"; break; fi
done
[[ -n "$dead" ]] || fail "no free display number"

pane_start "DISPLAY=$dead '$viewer'"
expect_terminal "a display that leads nowhere"
pane_start "SDL_VIDEODRIVER=offscreen DISPLAY=$DISPLAY '$viewer'"
expect_terminal "SDL's offscreen driver"
pane_start "SDL_VIDEODRIVER=dummy DISPLAY=$DISPLAY '$viewer'"
expect_terminal "SDL's dummy driver"
pane_start "DISPLAY=$DISPLAY '$viewer' --terminal"
expect_terminal "--terminal with a display"

# FOLDER: Enter at the prompt takes it, and relative paths start from it.
pane_start "DISPLAY= '$viewer' '$work/dis'"
e2e_wait_prompt
e2e_keys Enter Up Left Enter
e2e_wait_for "Ecco le coniche presenti sulla directory corrente"
e2e_wait_for "ELLISSE.C92"
e2e_keys C-c
e2e_exit_code >/dev/null
pane_start "DISPLAY= '$viewer' '$work'"
e2e_wait_prompt
e2e_keys "dis" Enter Up Left Enter
e2e_wait_for "Ecco le coniche presenti in dis"
e2e_wait_for "ELLISSE.C92"
e2e_keys C-c
e2e_exit_code >/dev/null

# --window where none can be had: one line that says why, exit 1, the terminal
# untouched (nothing else on standard output).
rc=0
DISPLAY=$dead "$viewer" --window >"$work/out.txt" 2>"$work/err.txt" </dev/null || rc=$?
[[ "$rc" == 1 ]] || fail "--window on a dead display: exit $rc"
[[ "$(cat "$work/err.txt")" == "curveview: cannot open a window on the X display '$dead' (SDL: x11 not available)" ]] ||
  fail "--window on a dead display: '$(cat "$work/err.txt")'"
[[ ! -s "$work/out.txt" ]] || fail "--window on a dead display wrote on standard output"

# --- The window: its title names the folder it started in (home shown as ~), its
# icon is data/icons/hicolor/64x64/apps/curveview.png, pixel for pixel.
(cd / && HOME=$work exec "$viewer" --window "$work/dis") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
viewer_pid=$!
x11_window
title=$(xprop -id "$window" -notype _NET_WM_NAME | sed -E 's/^_NET_WM_NAME = "(.*)"$/\1/')
[[ "$title" == "~/dis — curveview" ]] || fail "the window's title is '$title'"
xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n' >"$work/icon.txt"
# The picture as the same cardinals: width, height, then 0xAARRGGBB a pixel.
icon="${CURVEVIEW_SOURCE}/data/icons/hicolor/64x64/apps/curveview.png"
{
  identify -format '%w\n%h\n' "$icon"
  convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", (($4 * 256 + $1) * 256 + $2) * 256 + $3 }'
} >"$work/icon-want.txt"
[[ "$(head -n 2 "$work/icon.txt" | tr '\n' x)" == "64x64x" ]] ||
  fail "the window's icon is $(head -n 2 "$work/icon.txt" | tr '\n' ' ')"
cmp -s "$work/icon.txt" "$work/icon-want.txt" ||
  fail "the window's icon differs from $icon: $(diff "$work/icon.txt" "$work/icon-want.txt" | head -3)"
xdotool key Return Escape # the start folder, then the end from the menu
x11_viewer_ended Esc
(( code == 0 )) || fail "Esc in the window ended it with $code, not 0"

echo "window start: ok"
