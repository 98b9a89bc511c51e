#!/usr/bin/env bash
# The export tool beside ImageMagick making PNG pictures of the same pixels from the same
# 200 drawings (samples of every driver and mode), the page cache warm on both sides, each
# side run in turn (ours, ImageMagick, ours, ...) on the benchmarks' core:
#   - in one process each: one curveview-png call over the 200 drawings (8 MB of files
#     read), one mogrify call over 200 PPM pictures of the same colours (108 MB read), at
#     each option set below (the fastest is the anchor); into a new folder and over the
#     files of the run before;
#   - per picture: one process a picture on both sides (curveview-png FILE, convert FILE);
#   - the bytes written beside optipng -o2 of the same pixels (untimed).
# Every picture written on either side is checked to hold the same pixels (ImageMagick's
# pixel signature) before a figure is printed.
#   bench/export.sh BIN_DIR WORK_DIR
# Prints "name value" lines: bytes, and "median min max" of the runs (ms, ratios of the
# runs made in turn). CURVEVIEW_BENCH_ROUNDS (default 5) rounds.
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

bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
# The pixel signatures of a folder's pictures, by name without the extension.
signatures() { (cd "$1" && "$identify" -format '%t %#\n' -- *.png) | sort; }
same_pixels() { # FOLDER_A FOLDER_B WHAT
  if ! diff -q <(signatures "$1") <(signatures "$2") >/dev/null; then
    echo "bench/export: $3 did not make the same pixels" >&2
    exit 1
  fi
}
# shellcheck source=stats.sh
source "$(dirname "$0")/stats.sh"
rounds=${CURVEVIEW_BENCH_ROUNDS:-5}

# Warm: every drawing and both programs read once before any timing.
cat "$work"/drawings/* >/dev/null
(cd "$work/drawings" && "$bin/curveview-png" -f -o "$work/ours" -- *) >/dev/null
# The PPM pictures: the same pixels as ours, in colour (not timed).
"$mogrify" -path "$work/ppm" -format ppm "$work/ours"/*.png
cat "$work"/ppm/* >/dev/null
echo "export_pictures $(find "$work/ours" -name '*.png' | wc -l)"
echo "drawing_bytes $(bytes "$work/drawings")"
echo "ppm_bytes $(bytes "$work/ppm")"

ours_into() { (cd "$work/drawings" && pinned "$bin/curveview-png" -f -o "$1" -- *) >/dev/null; }
im_into() { # FOLDER OPTION...
  local dir=$1
  shift
  pinned "$mogrify" "$@" -path "$dir" -format png "$work/ppm"/*.ppm
}
fresh() { rm -rf "$1" && mkdir -p "$1"; }
t="$work/times"
mkdir -p "$t"
for ((r = 0; r < rounds; r++)); do
  fresh "$work/ours"; timed "$t/ours_fresh" ours_into "$work/ours"
  for set in "${im_sets[@]}"; do
    name=${set%%|*}
    read -r -a opts <<<"${set#*|}"
    fresh "$work/im-$name"; timed "$t/im_${name}_fresh" im_into "$work/im-$name" "${opts[@]}"
    # the runs of ours in turn with this set, for its ratio
    [[ $name == fastest ]] && { timed "$t/ours_over" ours_into "$work/ours"
      timed "$t/im_fastest_over" im_into "$work/im-fastest" "${opts[@]}"; }
  done
done
same_pixels "$work/ours" "$work/im-fastest" "mogrify (fastest)"
same_pixels "$work/ours" "$work/im-default" "mogrify (default)"
same_pixels "$work/ours" "$work/im-smallest" "mogrify (smallest)"
echo "ours_fresh_ms $(spread <"$t/ours_fresh")"
echo "ours_over_ms $(spread <"$t/ours_over")"
echo "ours_bytes $(bytes "$work/ours")"
for set in "${im_sets[@]}"; do
  name=${set%%|*}
  echo "im_${name}_fresh_ms $(spread <"$t/im_${name}_fresh")"
  echo "im_${name}_bytes $(bytes "$work/im-$name")"
  echo "ratio_$name $(ratios "$t/ours_fresh" "$t/im_${name}_fresh" | spread)"
done
echo "im_fastest_over_ms $(spread <"$t/im_fastest_over")"
echo "ratio_fresh $(ratios "$t/ours_fresh" "$t/im_fastest_fresh" | spread)"
echo "ratio_over $(ratios "$t/ours_over" "$t/im_fastest_over" | spread)"

# optipng -o2 (on every core: untimed) of the same pixels, from the PPM pictures, the
# anchor for the bytes; and over our own files, which it keeps where it cannot beat them.
mkdir -p "$work/optipng" "$work/optipng-ours"
cp "$work"/ppm/*.ppm "$work/optipng/"
cp "$work"/ours/*.png "$work/optipng-ours/"
(cd "$work/optipng" && ls -- *.ppm | xargs -P "$(nproc)" -n 8 optipng -quiet -o2 -- && rm -- *.ppm)
(cd "$work/optipng-ours" && ls -- *.png | xargs -P "$(nproc)" -n 8 optipng -quiet -o2 --)
# optipng names D0000.C14.png from D0000.C14.ppm, as ours are D0000.C14.png.
same_pixels "$work/ours" "$work/optipng" "optipng -o2"
same_pixels "$work/ours" "$work/optipng-ours" "optipng -o2 over ours"
echo "optipng_bytes $(bytes "$work/optipng")"
echo "bytes_over_optipng $(awk -v a="$(bytes "$work/ours")" -v b="$(bytes "$work/optipng")" 'BEGIN { printf "%.4f", a / b }')"
echo "optipng_over_ours_bytes $(bytes "$work/optipng-ours")"

# One process a picture, on both sides in turn; convert with the fastest option set.
read -r -a fastest <<<"${im_sets[1]#*|}"
per_ours() {
  local f
  for f in "$work"/drawings/*; do pinned "$bin/curveview-png" -f -o "$work/one" -- "$f" >/dev/null; done
}
per_convert() {
  local f b
  mkdir -p "$work/one-im"
  for f in "$work"/ppm/*.ppm; do
    b=${f##*/}
    pinned "$convert" "$f" "${fastest[@]}" "$work/one-im/${b%.ppm}.png"
  done
}
for ((r = 0; r < (rounds + 1) / 2; r++)); do
  timed "$t/per_ours" per_ours
  timed "$t/per_convert" per_convert
done
same_pixels "$work/one" "$work/one-im" "convert, one process a picture"
per() { awk -v n="$count" '{ printf "%.4g\n", $1 / n }' "$1" | spread; }
echo "ours_per_picture_ms $(per "$t/per_ours")"
echo "convert_per_picture_ms $(per "$t/per_convert")"
echo "ratio_per_picture $(ratios "$t/per_ours" "$t/per_convert" | spread)"
