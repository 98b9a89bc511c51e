#!/usr/bin/env bash
# curveview-png over an archive on 1 to 8 cores: `-j N -r -o OUT tree`
# beside the same work through `find | xargs -P N` (one curveview-png -j 1 a folder of
# 500 drawings, its pictures into its own folder below OUT, as -r -o lays them out), the
# anchor at its best (whole folders a call, so that few processes start).
#   bench/archive.sh BIN_DIR WORK_DIR [COUNT]
# COUNT drawings (default 100,000, the samples of every driver and mode in turn, hard
# links of them: the page cache holds every byte read, warm on both sides) in folders
# of 500. At each N both sides run in turn (ours, xargs, ours, ...) pinned to the first
# N of the cores CURVEVIEW_BENCH_CORES names (default 6-13; N goes 1, 2, 4, ... to their
# number), into a fresh folder each run (not timed). The load average is printed at the
# start and the end: on a shared machine it says what the figures were up against. Every picture of both sides is
# compared before a figure is printed. CURVEVIEW_BENCH_ROUNDS (default 3) rounds.
# Prints "name median min max" lines: seconds, the speed-up over -j 1 and the ratio of
# xargs's time over ours (above 1: ours is ahead), from the runs made in turn.
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$2
count=${3:-100000}
rounds=${CURVEVIEW_BENCH_ROUNDS:-3}
cores_list=${CURVEVIEW_BENCH_CORES:-6-13}
mapfile -t cpus < <(python3 -c '
import sys
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    for c in range(int(a), int(b or a) + 1): print(c)' "$cores_list")
cores=${#cpus[@]}
# shellcheck source=stats.sh
source "$(dirname "$0")/stats.sh"

mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -rf "$work/samples" "$work/tree" "$work/times"
"$bin/curveview-samples" "$work/samples" >/dev/null
# One process makes the links: a process a link took minutes for 100,000.
python3 - "$work" "$count" <<'PY'
import os, sys
work, count = sys.argv[1], int(sys.argv[2])
samples = sorted(n for n in os.listdir(work + "/samples")
                 if not n.startswith(".") and not n.lower().endswith(".fil"))
for i in range(count):
    folder = "%s/tree/%d/f%d" % (work, i // 50000, i // 500)
    if i % 500 == 0:
        os.makedirs(folder)
    s = samples[i % len(samples)]
    os.link("%s/samples/%s" % (work, s), "%s/D%06d.%s" % (folder, i, s.rsplit(".", 1)[1]))
PY
echo "drawings $count"
echo "cores ${cpus[*]}"
echo "load_at_start $(cut -d' ' -f1-3 /proc/loadavg)"

on() { taskset -c "$(IFS=,; echo "${cpus[*]:0:$1}")" "${@:2}"; }
ours() { on "$1" "$bin/curveview-png" -j "$1" -r -o "$work/out-ours" "$work/tree"; }
xargs_side() {
  (cd "$work/tree" && on "$1" find . -mindepth 2 -type d -print0 |
    on "$1" xargs -0 -P "$1" -I{} "$bin/curveview-png" -j 1 -o "$work/out-xargs/{}" {})
}
fresh() { rm -rf "$work/out-ours" "$work/out-xargs"; }

steps=()
for ((n = 1; n < cores; n *= 2)); do steps+=("$n"); done
steps+=("$cores")
t="$work/times"
mkdir -p "$t"
# Warm: every program and byte read once.
fresh; ours "$cores"
for ((r = 0; r < rounds; r++)); do
  for n in "${steps[@]}"; do
    fresh; timed "$t/ours_$n" ours "$n"
    fresh; timed "$t/xargs_$n" xargs_side "$n"
  done
done
# The same pictures both ways (the last run's), every one there.
fresh; ours "$cores" 2>/dev/null || true; xargs_side "$cores"
made=$(find "$work/out-ours" -name '*.png' | wc -l)
[[ $made == "$count" ]] || { echo "bench/archive: ours made $made of $count" >&2; exit 1; }
if ! diff -r -q "$work/out-ours" "$work/out-xargs" >/dev/null; then
  echo "bench/archive: the two sides did not make the same pictures" >&2
  exit 1
fi
# The runs' times in seconds (timed writes ms).
seconds() { awk '{ printf "%.6g\n", $1 / 1000 }' "$1"; }
for n in "${steps[@]}"; do
  echo "ours_j${n}_s $(seconds "$t/ours_$n" | spread)"
  echo "xargs_P${n}_s $(seconds "$t/xargs_$n" | spread)"
  echo "speedup_j$n $(ratios "$t/ours_1" "$t/ours_$n" | spread)"
  echo "xargs_over_ours_$n $(ratios "$t/xargs_$n" "$t/ours_$n" | spread)"
done
echo "load_at_end $(cut -d' ' -f1-3 /proc/loadavg)"
fresh
