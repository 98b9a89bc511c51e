#!/usr/bin/env bash
# Remakes the program's icon, data/icons/hicolor/NxN/apps/curveview.png in the
# hicolor sizes, drawn by data/icons/draw_icons.cpp on the emulated graphics library.
# Builds into build-docs/ so that build/ keeps its own settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir="$root/build-docs"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCURVEVIEW_DOCS=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target curveview-icons >&2
"$dir/docs/curveview-icons" "$root/data/icons/hicolor"
