#!/usr/bin/env bash
# The viewer started on drawing FILEs in tmux, as a user types it: one drawing (a Linux
# name seen through its alias) is shown at once, then the menu of its folder; several
# are a series in their order; a name-list shows its drawings; a drawing the adapter
# cannot show gets its message. A FILE at fault is one line on stderr naming it,
# status 64, and the terminal is never touched.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
# LeakSanitizer cannot run under ptrace (strace below); the sanitizer build keeps its
# other checks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$E2E_WORK
dl="$work/Scaricati da internet"
"$CURVEVIEW_BIN/curveview-samples" "$dl" >/dev/null
cp "$dl/ELLISSE.C92" "$dl/ellisse grande.C92"
printf 'CUBICA.B92\r\nELLISSE.C92\r\n' >"$dl/DUE.FIL"
mkdir "$work/altrove"
cp "$dl/FOLIUM.B12" "$work/altrove/"
viewer="$CURVEVIEW_BIN/curveview"
prompt="Specifica in quale drive e/o path sono i disegni"

# Starts the viewer from / in a fresh pane with the arguments (shell words).
start() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  E2E_SOCKET="curveview-files-${E2E_WORK##*/}-$((++runs))"
  rm -f "$work/rc"
  e2e_start / "$@"
}
runs=0

# One drawing, named by its Linux path: no directory prompt, the drawing at once, then
# the menu of its folder, whose listing shows the name's alias.
start "'$dl/ellisse grande.C92'"
e2e_wait_next_drawing
e2e_screen | grep -qF "$prompt" && fail "the directory prompt is still on the screen"
e2e_keys Enter
e2e_wait_menu
e2e_keys Up Left Enter
e2e_wait_for "Ecco le coniche presenti sulla directory corrente:"
e2e_wait_for "ELLISS~1.C92"
e2e_keys Escape
[[ $(e2e_exit_code) == 0 ]] || fail "one drawing: exit $(cat "$work/rc")"
echo "one drawing: shown, then the menu of its folder"

# A series in the order given, from a relative path.
start "'$dl/CUBICA.B92' '$dl/ELLISSE.C92'"
e2e_wait_next_drawing
first=$(e2e_screen)
e2e_keys Enter
e2e_wait_next_drawing "$first"
second=$(e2e_screen)
e2e_keys Enter
e2e_wait_menu
# The series is the name-list DUE.FIL's: the same two pictures in the same order.
e2e_keys Escape
e2e_exit_code >/dev/null
start "'$dl/DUE.FIL'"
e2e_wait_next_drawing
[[ $(e2e_screen) == "$first" ]] || fail "DUE.FIL's first drawing is not CUBICA.B92 as in the series"
e2e_keys Enter
e2e_wait_next_drawing "$first"
[[ $(e2e_screen) == "$second" ]] || fail "DUE.FIL's second drawing is not ELLISSE.C92 as in the series"
e2e_keys Enter
e2e_wait_menu
e2e_keys Escape
[[ $(e2e_exit_code) == 0 ]] || fail "the name-list: exit $(cat "$work/rc")"
echo "a series and a name-list: their drawings in order, then the menu"

# A drawing the adapter cannot show, alone: its message, a key, the menu.
start --adapter hercules "'$dl/ELLISSE.C92'"
e2e_wait_for "non compatibile con la Hercules"
e2e_keys Space
e2e_wait_menu
e2e_keys Escape
[[ $(e2e_exit_code) == 0 ]] || fail "the incompatible drawing: exit $(cat "$work/rc")"
echo "an incompatible drawing: its message, then the menu"

# FILEs at fault, from a shell: one line on stderr naming the file (escaped), 64, and
# no terminal opened (strace sees every open).
cp "$dl/ELLISSE.C92" "$dl/LOCKED.C92"
chmod 000 "$dl/LOCKED.C92"
chmod 755 "$work" "$dl"
mkfifo "$dl/PIPE.C92"
title=$(printf 'x\e]2;titolo\a.txt') # a name that would set the terminal's title
touch "$dl/note.txt" "$dl/$title"
nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
while IFS='|' read -r prefix args err; do
  if [[ -n $prefix ]] && ! $prefix test -x "$viewer"; then
    echo "SKIP: $args as nobody: nobody cannot run $viewer (a build under a private folder)"
    continue
  fi
  eval "argv=($args)"
  argv=("${argv[@]/#TITLE/$title}")
  rc=0
  (cd "$dl" && strace -f -qq -o "$work/trace.log" -e trace=openat,open $prefix \
    env -u DISPLAY -u WAYLAND_DISPLAY "$viewer" "${argv[@]}") >"$work/out" 2>"$work/err" </dev/null || rc=$?
  [[ $rc == 64 ]] || fail "curveview $args: exit $rc, not 64: $(cat "$work/err")"
  [[ $(cat "$work/err") == "curveview: $err" ]] || fail "curveview $args: stderr '$(cat "$work/err")', not '$err'"
  [[ ! -s "$work/out" ]] || fail "curveview $args wrote to stdout"
  # A descriptor that only names the FIFO (O_PATH) opens nothing.
  if grep -E '/dev/tty|/dev/pts|curveview-window|terminfo|PIPE\.C92", O_RDONLY' "$work/trace.log" |
    grep -v 'O_PATH' >&2; then
    fail "curveview $args opened the terminal or the FIFO"
  fi
done <<CASES
|NONE.C92|cannot open 'NONE.C92': No such file or directory
$nobody|LOCKED.C92|cannot open 'LOCKED.C92': Permission denied
|PIPE.C92|'PIPE.C92' is not an ordinary file
|ELLISSE.C92 ../altrove|'../altrove' is not an ordinary file
|note.txt|'note.txt' is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode digit) nor name-list (NAME.FIL)
|TITLE|'x\033]2;titolo\007.txt' is named as no drawing (NAME.C92: C, B or Q, a driver digit, a mode digit) nor name-list (NAME.FIL)
|ELLISSE.C92 ../altrove/FOLIUM.B12|'../altrove/FOLIUM.B12' is not in the folder of 'ELLISSE.C92': the files shown at once are of one folder
CASES
echo "files at fault: one line each, 64, the terminal untouched"
echo "files_tmux: ok"
