#!/usr/bin/env bash
# Remakes the README's pictures in docs/: the viewer's screens, photographed on its
# headless host from the sample drawings, and three drawings (CGA, EGA, VGA) by
# curveview-png, and the viewer in xterm (sixel and symbol art). Builds into build-docs/
# so that build/ keeps its own settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-docs"
(cd "$root" && cmake --preset docs >/dev/null)
cmake --build "$dir" -j "$(nproc)" --target curveview-shoot curveview-samples curveview-png curveview >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dir/bin/curveview-samples" "$work/samples" >/dev/null
"$dir/docs/curveview-shoot" "$work/samples" "$root/docs"

# One drawing of each of the three adapters most PCs had, as the viewer shows them.
declare -A drawings=([cga]=FOLIUM.B12 [ega]=LEMNISCA.Q31 [vga]=CUBICA.B92)
for adapter in cga ega vga; do
  name=${drawings[$adapter]}
  "$dir/bin/curveview-png" -o "$work" "$work/samples/$name"
  cp "$work/$name.png" "$root/docs/drawing-$adapter.png"
  echo "$root/docs/drawing-$adapter.png"
done

# The viewer in xterm under Xvfb, showing ELLISSE.C92: as a VT340, which says it has
# sixel, the real picture; as a VT220, which has no picture protocol, symbol art.
font=()
fc-list 2>/dev/null | grep -q "DejaVu Sans Mono" && font=(-fa "DejaVu Sans Mono" -fs 11)
terminal_shot() { # XTERM-ID OUTPUT
  local x="$work/x-$1"
  mkdir "$x"
  Xvfb -displayfd 3 -screen 0 1000x700x24 -nolisten tcp 3>"$x/display" 2>"$x/xvfb.log" &
  local xvfb=$!
  for _ in $(seq 100); do [[ -s "$x/display" ]] && break; sleep 0.05; done
  # The viewer must not see the display, or it opens its window.
  DISPLAY=:$(head -1 "$x/display") xterm -ti "$1" "${font[@]}" -geometry 82x26+0+0 \
    -bg black -fg grey -e sh -c "cd '$work/samples' && env -u DISPLAY -u WAYLAND_DISPLAY \
      TERM=xterm-256color '$dir/bin/curveview' 2>/dev/null; echo \$? > '$x/exit'" &
  local xterm=$! win=""
  export DISPLAY=:$(head -1 "$x/display")
  for _ in $(seq 100); do
    win=$(xdotool search --class xterm 2>/dev/null | head -1 || true)
    [[ -n "$win" ]] && break
    sleep 0.05
  done
  xdotool mousemove 200 200 # no window manager: the keys go where the pointer is
  sleep 1.5
  xdotool key Return; sleep 0.5 # the folder: the samples
  xdotool key Return; sleep 0.5 # " VEDERE I DISEGNI "
  xdotool type ELLISSE.C92; xdotool key Return; sleep 2
  xwd -id "$win" | convert xwd:- "png:$2"
  xdotool key Return; sleep 0.5
  xdotool key Escape
  for _ in $(seq 50); do [[ -s "$x/exit" ]] && break; sleep 0.1; done
  kill "$xterm" "$xvfb" 2>/dev/null || true
  unset DISPLAY
  [[ "$(cat "$x/exit" 2>/dev/null)" == 0 ]] || { echo "the viewer in xterm -ti $1 did not end with 0" >&2; exit 1; }
  echo "$2"
}
terminal_shot vt340 "$root/docs/terminal-sixel.png"
terminal_shot vt220 "$root/docs/terminal-symbols.png"
