#!/usr/bin/env bash
# The export tool over 1,000 drawings beside ImageMagick's convert turning the same
# pictures, as PGM files, into PNG, in the same run.
#   bench/export.sh BIN_DIR WORK_DIR
# Prints "name value" lines (milliseconds per picture, and the ratio).
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$2
count=1000
# ImageMagick's own program, not whatever else a PATH may put first.
convert=/usr/bin/convert
mogrify=/usr/bin/mogrify

mkdir -p "$work/samples" "$work/drawings" "$work/png" "$work/pgm" "$work/convert" "$work/mogrify"
"$bin/curveview-samples" "$work/samples" >/dev/null
mapfile -t samples < <(cd "$work/samples" && ls | grep -v -i '\.fil$' | sort)
# 1,000 drawings of every driver and mode the samples cover, named by the rule.
for ((i = 0; i < count; i++)); do
  s=${samples[i % ${#samples[@]}]}
  cp "$work/samples/$s" "$work/drawings/$(printf 'D%04d' "$i").${s##*.}"
done

now() { date +%s%N; }
ms_per() { awk -v a="$1" -v b="$2" -v n="$count" 'BEGIN { printf "%.3f", (b - a) / 1e6 / n }'; }

t0=$(now)
(cd "$work/drawings" && "$bin/curveview-png" -o "$work/png" -- *) >/dev/null
t1=$(now)
tool=$(ms_per "$t0" "$t1")

# The same pictures as the tool made them (4:3 display shape), as PGM: not timed.
"$mogrify" -path "$work/pgm" -format pgm "$work/png"/*.png

t0=$(now)
for f in "$work/pgm"/*.pgm; do
  b=${f##*/}
  "$convert" "$f" "$work/convert/${b%.pgm}.png"
done
t1=$(now)
conv=$(ms_per "$t0" "$t1")

# ImageMagick in one process for all the files, without a start per picture.
t0=$(now)
"$mogrify" -path "$work/mogrify" -format png "$work/pgm"/*.pgm
t1=$(now)
mog=$(ms_per "$t0" "$t1")

made=$(find "$work/png" -name '*.png' | wc -l)
echo "export_pictures $made"
echo "export_tool_ms_per_picture $tool"
echo "convert_ms_per_picture $conv"
echo "mogrify_ms_per_picture $mog"
awk -v a="$tool" -v b="$conv" -v c="$mog" \
  'BEGIN { printf "export_ratio_to_convert %.3f\nexport_ratio_to_mogrify %.3f\n", a / b, a / c }'
