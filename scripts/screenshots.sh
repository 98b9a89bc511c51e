#!/usr/bin/env bash
# Remakes the README's pictures in docs/: the viewer's screens, photographed on its
# headless host from the sample drawings, and three drawings (CGA, EGA, VGA) by
# curveview-png. Builds into build-docs/ so that build/ keeps its own settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-docs"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCURVEVIEW_DOCS=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target curveview-shoot curveview-samples curveview-png >&2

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
