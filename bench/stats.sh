# Sourced by the benchmarks: the figures of repeated runs, never the best run alone.
#   spread < NUMBERS      "MEDIAN MIN MAX" of the numbers (one a line)
#   ratios FILE_A FILE_B  the ratio of each pair of runs (line k of A over line k of B)
#   pinned COMMAND...     the command on the benchmarks' core (CURVEVIEW_BENCH_CORE)
#   now                   the wall clock in nanoseconds
#   timed FILE COMMAND... runs the command and appends its wall time in ms to FILE, a line
spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- - -"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4g %.4g %.4g\n", m, v[1], v[NR] }'
}
ratios() {
  paste "$1" "$2" | awk '$2 > 0 { printf "%.6g\n", $1 / $2 }'
}
pinned() {
  taskset -c "${CURVEVIEW_BENCH_CORE:-0}" "$@"
}
now() { date +%s%N; }
timed() {
  local out=$1 t0 t1
  shift
  t0=$(now)
  "$@"
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }' >>"$out"
}
