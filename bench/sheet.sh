#!/usr/bin/env bash
# The contact sheet of 1,000 drawings (the samples over and over, every driver and mode)
# on one processor core, and its peak memory beside that of a sheet of the samples
# alone: memory holds one row of tiles, whatever the number of drawings.
#   bench/sheet.sh [BIN_DIR]   (default: a Release build in build-bench/)
# Prints "name value" lines. Warm: the drawings are in the page cache (one run before
# the timed ones); each time is the whole program, start to exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -ge 1 ]]; then
  bin=$(cd "$1" && pwd)
else
  dir="$root/build-bench"
  (cd "$root" && cmake --preset bench >/dev/null)
  cmake --build "$dir" -j "$(nproc)" --target curveview-png curveview-samples >&2
  bin="$dir/bin"
fi
count=1000
runs=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/samples" "$work/drawings"
"$bin/curveview-samples" "$work/samples" >/dev/null
# shellcheck source=drawings.sh
source "$(dirname "$0")/drawings.sh"
drawings_from_samples "$work/samples" "$work/drawings" "$count"

# The first processor this script may run on.
core=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
sheet() { (cd "$1" && taskset -c "$core" "$bin/curveview-png" --force --sheet "$work/$2" -- *); }
now() { date +%s%N; }

sheet "$work/drawings" sheet.png # warm-up, not timed
times=()
for ((r = 0; r < runs; r++)); do
  t0=$(now)
  sheet "$work/drawings" sheet.png
  t1=$(now)
  times+=($(((t1 - t0) / 1000)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
rss() {
  (cd "$1" && /usr/bin/time -f '%M' -o "$work/rss.txt" \
    "$bin/curveview-png" --force --sheet "$work/$2" -- * >/dev/null)
  cat "$work/rss.txt"
}

echo "sheet_drawings $count"
echo "sheet_core $core"
echo "sheet_ms_fastest $(ms "$(head -1 <<<"$sorted")")"
echo "sheet_ms_median $(ms "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")")"
echo "sheet_ms_per_drawing $(awk -v u="$(head -1 <<<"$sorted")" -v n="$count" \
  'BEGIN { printf "%.3f", u / 1000 / n }')"
echo "sheet_picture $(file -b "$work/sheet.png" | cut -d, -f2 | tr -d ' ') $(stat -c %s "$work/sheet.png") bytes"
echo "sheet_peak_rss_kb_${count} $(rss "$work/drawings" sheet.png)"
(cd "$work/samples" && rm -f SERIE.FIL)
echo "sheet_peak_rss_kb_$(ls "$work/samples" | wc -l) $(rss "$work/samples" small.png)"
