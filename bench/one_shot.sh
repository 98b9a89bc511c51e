#!/usr/bin/env bash
# The one-shot forms of curveview-png, each a whole process timed from outside, beside
# their floor (the same program and bytes linked statically, curveview-bench-png-floor)
# and an anchor doing the same job, all in turn on the benchmarks' core, files warm:
#   - a thumbnail, --size 256 of a VGA drawing; anchor gdk-pixbuf-thumbnailer -s 256 of
#     the drawing's exported picture (a file manager's own thumbnailer);
#   - a one-file export, IN -o DIR over the file of the run before; anchor ImageMagick's
#     convert of a PPM of the same pixels at its fastest options.
# The floor must write the same bytes as ours, or nothing is printed.
#   bench/one_shot.sh BIN_DIR WORK_DIR
# Prints "name median min max" lines (ms, and ratios of the runs made in turn).
# CURVEVIEW_BENCH_RUNS (default 60) runs of each.
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$2
runs=${CURVEVIEW_BENCH_RUNS:-60}
# shellcheck source=stats.sh
source "$(dirname "$0")/stats.sh"
png=$bin/curveview-png
floor=$bin/curveview-bench-png-floor
spawn=$bin/curveview-bench-spawn
mkdir -p "$work/samples" "$work/ours" "$work/floor" "$work/anchor"
"$bin/curveview-samples" "$work/samples" >/dev/null
drawing=$work/samples/ELLISSE.C92
[[ -f $drawing ]] || { echo "bench/one_shot: no VGA sample ELLISSE.C92" >&2; exit 1; }

"$png" --size 256 "$drawing" "$work/ours/thumb.png"
"$floor" --size 256 "$drawing" "$work/floor/thumb.png"
"$png" -f -o "$work/ours" "$drawing"
"$floor" -f -o "$work/floor" "$drawing"
for f in thumb.png ELLISSE.C92.png; do
  cmp -s "$work/ours/$f" "$work/floor/$f" ||
    { echo "bench/one_shot: the floor program wrote other bytes in $f" >&2; exit 1; }
done
echo "thumbnail_bytes $(stat -c %s "$work/ours/thumb.png")"
/usr/bin/convert "$work/ours/ELLISSE.C92.png" "$work/anchor/ellisse.ppm"

pinned "$spawn" "$runs" \
  thumb "$png" --size 256 "$drawing" "$work/ours/thumb.png" ";" \
  thumb_floor "$floor" --size 256 "$drawing" "$work/floor/thumb.png" ";" \
  thumb_anchor /usr/bin/gdk-pixbuf-thumbnailer -s 256 "$work/ours/ELLISSE.C92.png" "$work/anchor/thumb.png"
pinned "$spawn" "$runs" \
  export "$png" -f -o "$work/ours" "$drawing" ";" \
  export_floor "$floor" -f -o "$work/floor" "$drawing" ";" \
  export_anchor /usr/bin/convert "$work/anchor/ellisse.ppm" -quality 10 -limit thread 1 \
    -define png:exclude-chunks=all "$work/anchor/ellisse.png"
