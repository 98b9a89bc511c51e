#!/usr/bin/env bash
# The export tool beside ImageMagick making PNG pictures of the same pixels from the same
# 200 drawings (samples of every driver and mode), the page cache warm on both sides:
#   - in one process each: one curveview-png call over the 200 drawings, one mogrify call
#     over 200 PPM pictures of the same colours (ImageMagick at each option set below; the
#     fastest is the anchor);
#   - per picture: one process a picture on both sides (curveview-png FILE, convert FILE).
# Every picture written on either side is checked to hold the same pixels (ImageMagick's
# pixel signature) before a figure is printed.
#   bench/export.sh BIN_DIR WORK_DIR
# Prints "name value" lines: milliseconds, bytes, ratios.
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$2
count=200
# ImageMagick's own programs, not whatever else a PATH may put first.
convert=/usr/bin/convert
mogrify=/usr/bin/mogrify
identify=/usr/bin/identify
# Option sets for ImageMagick, each making PNG of the same pixels: its defaults, its fastest
# deflate without the extra chunks and in one thread, and its smallest files.
im_sets=("default|"
  "fastest|-quality 10 -limit thread 1 -define png:exclude-chunks=all"
  "smallest|-quality 95 -define png:exclude-chunks=all")

mkdir -p "$work/samples" "$work/drawings" "$work/ours" "$work/ppm" "$work/one"
"$bin/curveview-samples" "$work/samples" >/dev/null
# shellcheck source=drawings.sh
source "$(dirname "$0")/drawings.sh"
drawings_from_samples "$work/samples" "$work/drawings" "$count"

now() { date +%s%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }
bytes() { find "$1" -name '*.png' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
# The pixel signatures of a folder's pictures, by name without the extension.
signatures() { (cd "$1" && "$identify" -format '%t %#\n' -- *.png) | sort; }
same_pixels() { # FOLDER_A FOLDER_B WHAT
  if ! diff -q <(signatures "$1") <(signatures "$2") >/dev/null; then
    echo "bench/export: $3 did not make the same pixels" >&2
    exit 1
  fi
}
best_of() { # RUNS, then a command; the fastest run in ms
  local runs=$1 best="" t0 t1 t
  shift
  for ((r = 0; r < runs; r++)); do
    t0=$(now)
    "$@"
    t1=$(now)
    t=$(ms "$t0" "$t1")
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

# Warm: every drawing and both programs read once before any timing.
cat "$work"/drawings/* >/dev/null
(cd "$work/drawings" && "$bin/curveview-png" -f -o "$work/ours" -- *) >/dev/null
# The PPM pictures: the same pixels as ours, in colour (not timed).
"$mogrify" -path "$work/ppm" -format ppm "$work/ours"/*.png
cat "$work"/ppm/* >/dev/null

ours_run() { (cd "$work/drawings" && "$bin/curveview-png" -f -o "$work/ours" -- *) >/dev/null; }
tool=$(best_of 5 ours_run)
echo "export_pictures $(find "$work/ours" -name '*.png' | wc -l)"
echo "export_tool_ms $tool"
echo "export_tool_bytes $(bytes "$work/ours")"

anchor="" anchor_name="" anchor_opts=()
for set in "${im_sets[@]}"; do
  name=${set%%|*}
  read -r -a opts <<<"${set#*|}"
  mkdir -p "$work/im-$name"
  im_run() { "$mogrify" "${opts[@]}" -path "$work/im-$name" -format png "$work/ppm"/*.ppm; }
  t=$(best_of 3 im_run)
  # ImageMagick names them D0000.C14.png from D0000.C14.ppm, as ours are D0000.C14.png.
  same_pixels "$work/ours" "$work/im-$name" "mogrify ($name)"
  echo "mogrify_${name}_ms $t"
  echo "mogrify_${name}_bytes $(bytes "$work/im-$name")"
  echo "export_ratio_to_mogrify_$name $(awk -v a="$tool" -v b="$t" 'BEGIN { printf "%.3f", a / b }')"
  if [[ -z "$anchor" ]] || awk -v a="$t" -v b="$anchor" 'BEGIN { exit !(a < b) }'; then
    anchor=$t anchor_name=$name anchor_opts=("${opts[@]}")
  fi
done
echo "mogrify_fastest_set $anchor_name"
echo "export_ratio_to_fastest_mogrify $(awk -v a="$tool" -v b="$anchor" 'BEGIN { printf "%.3f", a / b }')"

# One process a picture, on both sides; convert with the fastest option set above.
per_ours() {
  local f
  for f in "$work"/drawings/*; do "$bin/curveview-png" -f -o "$work/one" -- "$f" >/dev/null; done
}
per_convert() {
  local f b
  mkdir -p "$work/one-im"
  for f in "$work"/ppm/*.ppm; do
    b=${f##*/}
    "$convert" "$f" "${anchor_opts[@]}" "$work/one-im/${b%.ppm}.png"
  done
}
t_ours=$(best_of 2 per_ours)
t_conv=$(best_of 2 per_convert)
same_pixels "$work/one" "$work/one-im" "convert, one process a picture"
awk -v a="$t_ours" -v b="$t_conv" -v n="$count" 'BEGIN {
  printf "export_tool_ms_per_picture %.2f\nconvert_ms_per_picture %.2f\nexport_ratio_per_picture %.3f\n",
    a / n, b / n, a / b }'
