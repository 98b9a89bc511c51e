#!/usr/bin/env bash
# Remakes docs/sheet.png, the README's and the manual's contact sheet of every sample
# drawing, by curveview-png itself. Builds into build-docs/, as screenshots.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-docs"
(cd "$root" && cmake --preset docs >/dev/null)
cmake --build "$dir" -j "$(nproc)" --target curveview-samples curveview-png >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dir/bin/curveview-samples" "$work/samples" >/dev/null
# Every drawing, in name order; the name-list file is left out, as it names some again.
(cd "$work/samples" && "$dir/bin/curveview-png" --force --sheet "$root/docs/sheet.png" \
  $(ls | grep -v -i '\.fil$' | sort))
echo "$root/docs/sheet.png"
