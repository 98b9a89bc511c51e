#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/) and runs them all, then prints a short
# table of figures. Benchmarks print figures only: a slow machine fails nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-bench"
"$root/scripts/deps.sh" build test bench >&2
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$dir" -j "$(nproc)" >&2
bin="$dir/bin"

# Every folder the benchmarks make goes under this one, whose name DOS could hold (the
# viewer's paths must reach it), and goes with it however the script ends.
work=$(mktemp -d /tmp/CVBXXXXX)
trap 'rm -rf "$work"' EXIT
export CURVEVIEW_BENCH_TMP="$work"

cores=$(nproc)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
# Every figure on one core (the last, unless CURVEVIEW_BENCH_CORE says), each side run in
# turn (A B A B ...), and printed as the median and the range of the runs.
export CURVEVIEW_BENCH_CORE=${CURVEVIEW_BENCH_CORE:-$((cores - 1))}
rounds=${CURVEVIEW_BENCH_ROUNDS:-10}
# shellcheck source=../bench/stats.sh
source "$root/bench/stats.sh"
echo "== $cores cores ($cpu); pinned to core $CURVEVIEW_BENCH_CORE; $rounds rounds" >&2

# A Google Benchmark CSV's real times in microseconds, "name us" a line (repetitions too).
gb_us() {
  awk -F, 'NR > 1 && $1 ~ /^"/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
    n = $1; gsub(/"/, "", n); u = $5; gsub(/"/, "", u)
    f = (u == "ns") ? 0.001 : (u == "us") ? 1 : (u == "ms") ? 1000 : 1000000
    printf "%s %.4f\n", n, $3 * f }' "$@"
}

echo "== Google Benchmark: PutImage beside memcpy, $rounds rounds in turn" >&2
mkdir -p "$work/put"
for ((r = 0; r < rounds; r++)); do
  pinned "$bin/curveview-bench" --benchmark_filter='^PutImage/' --benchmark_min_time=0.1 \
    --benchmark_format=csv 2>/dev/null | gb_us >>"$work/put/putimage.txt"
  pinned "$bin/curveview-bench" --benchmark_filter='^Memcpy/' --benchmark_min_time=0.1 \
    --benchmark_format=csv 2>/dev/null | gb_us >"$work/put/m1.txt"
  # memcpy at its best: glibc's rep movsb is several times slower than its vector loop for
  # frames of 100-300 KB on some processors, so the anchor is the faster of the two.
  GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=0x40000000 pinned "$bin/curveview-bench" \
    --benchmark_filter='^Memcpy/' --benchmark_min_time=0.1 --benchmark_format=csv 2>/dev/null |
    gb_us >"$work/put/m2.txt"
  paste "$work/put/m1.txt" "$work/put/m2.txt" |
    awk '{ print $1, ($2 < $4) ? $2 : $4 }' >>"$work/put/memcpy.txt"
done
echo "== Google Benchmark: start-up, display, the decoder by each path (repetitions)" >&2
pinned "$bin/curveview-bench" --benchmark_filter='^(Startup|Display|Decode)' \
  --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/gbench.csv" --benchmark_out_format=csv >&2
gb_us "$work/gbench.csv" >"$work/gbench.txt"

echo "== the viewer in a pseudo-terminal, less in turn" >&2
pinned "$bin/curveview-bench-pty" --runs "$rounds" "$bin/curveview" | tee "$work/pty.txt" >&2
(cd "$work" && pinned "$bin/curveview-bench-pty" --runs 1 /usr/bin/time -v -o "$work/time.txt" \
  "$bin/curveview" >/dev/null)

echo "== the thumbnail and the one-file export beside their static floor (bench/one_shot.sh)" >&2
mkdir -p "$work/one_shot"
CURVEVIEW_BENCH_RUNS=$((rounds * 6)) "$root/bench/one_shot.sh" "$bin" "$work/one_shot" |
  tee "$work/one_shot.txt" >&2
rm -rf "$work/one_shot"

echo "== the export tool beside ImageMagick" >&2
mkdir -p "$work/export"
"$root/bench/export.sh" "$bin" "$work/export" | tee "$work/export.txt" >&2
rm -rf "$work/export"

if [[ -x "$bin/curveview-bench-terminal" ]]; then
  echo "== terminal images" >&2
  mkdir -p "$work/terminal"
  pinned "$bin/curveview-bench-terminal" "$work/terminal" | tee "$work/terminal.txt" >&2
fi

echo "== the first conic listing of a fresh process beside ls -f" >&2
# Both sides a new process each run, in turn, timed from outside, output to /dev/null, the
# page cache warm (two untimed runs of each first); 11 runs each.
listing() { # FILES: prints "name value" lines with the prefix l<FILES>_
  local dir="$work/L$1" i s e p="l$1"
  mkdir -p "$dir"
  "$bin/curveview-bench-first-listing" make "$dir" "$1"
  [[ $("$bin/curveview-bench-first-listing" count "$dir") == $(( ($1 + 99) / 100 )) ]] ||
    { echo "bench: the conic patterns did not find every conic" >&2; exit 1; }
  for i in 1 2; do
    pinned "$bin/curveview-bench-first-listing" "$dir" >/dev/null
    pinned ls -f "$dir" >/dev/null
  done
  : >"$work/$p.ours"; : >"$work/$p.ls"
  for i in $(seq 11); do
    s=$(date +%s%N); pinned "$bin/curveview-bench-first-listing" "$dir" >/dev/null; e=$(date +%s%N)
    echo $(( (e - s) / 1000 )) >>"$work/$p.ours"
    s=$(date +%s%N); pinned ls -f "$dir" >/dev/null; e=$(date +%s%N)
    echo $(( (e - s) / 1000 )) >>"$work/$p.ls"
  done
  pinned /usr/bin/time -f '%M' -o "$work/listing_rss.txt" "$bin/curveview-bench-first-listing" \
    "$dir" >/dev/null
  pinned /usr/bin/time -f '%M' -o "$work/ls_rss.txt" ls -f "$dir" >/dev/null
  echo "${p}_ours_us $(spread <"$work/$p.ours")"
  echo "${p}_ls_us $(spread <"$work/$p.ls")"
  echo "${p}_ratio $(ratios "$work/$p.ours" "$work/$p.ls" | spread)"
  echo "${p}_ours_rss_kb $(cat "$work/listing_rss.txt")"
  echo "${p}_ls_rss_kb $(cat "$work/ls_rss.txt")"
  rm -rf "$dir"
}
listing 100000 | tee "$work/listing.txt" >&2
if [[ "${CURVEVIEW_BENCH_QUICK:-}" != 1 ]]; then
  listing 1000000 | tee -a "$work/listing.txt" >&2
fi

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  echo "== the window under Xvfb (bench/window.sh)" >&2
  pinned "$root/bench/window.sh" "$bin" | tee "$work/window.txt" >&2 ||
    echo "bench/window.sh failed" >&2
fi

# The figures, from the files above; "-" where a benchmark did not give one. A figure is
# "median (min-max)" of its runs; a ratio is the median (and range) of the ratios of the
# runs made in turn.
val() { awk -v k="$1" '$1 == k { $1 = ""; v = substr($0, 2) } END { print (v == "") ? "-" : v }' "$2" 2>/dev/null || echo -; }
fig() { # "MEDIAN MIN MAX" [DIVISOR] [FORMAT]: "median (min-max)"
  awk -v d="${2:-1}" -v f="${3:-%.4g}" '{ if ($1 == "-" || $1 == "") { print "-"; exit }
    printf f " (" f "-" f ")\n", $1 / d, $2 / d, $3 / d }' <<<"$1"
}
# One benchmark's runs in a "name us" file, as "MEDIAN MIN MAX".
runs_of() { awk -v n="$1" '$1 == n { print $2 }' "$2" | spread; }
rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")

echo
echo "Figures of one run: $cores cores ($cpu), Release build, pinned to one core. Each"
echo "figure: median (min-max) of its runs; each ratio: median (min-max) of the ratios of"
echo "runs made in turn (ours, the anchor, ours, ...). Warm: the files in the page cache."
printf '%-60s %-30s  %-40s %s\n' "Figure" "Value" "Fair anchor = ratio" "Aim"
row() { printf '%-60s %-30s  %-40s %s\n' "$1" "$2" "$3" "$4"; }
g="$work/gbench.txt"
row "Start-up to first menu, headless (us)" "$(fig "$(runs_of Startup/headless_to_first_menu "$g")")" "" ""
t="$work/pty.txt"
lessline="less $(fig "$(val less_start_to_text_ms "$t")")"
row "Terminal: process start to directory prompt (ms)" "$(fig "$(val start_to_prompt_ms "$t")")" \
  "$lessline = $(fig "$(val prompt_over_less "$t")" 1 %.2f)" "<= 1.5"
row "Terminal: start to directory prompt, beside a raw-mode program (ms)" \
  "$(fig "$(val start_to_prompt_ms "$t")")" \
  "raw screen $(fig "$(val raw_start_to_text_ms "$t")") = $(fig "$(val prompt_over_raw "$t")" 1 %.2f)" ""
row "Terminal: start to first prompt, terminal never answers (ms)" \
  "$(fig "$(val start_to_prompt_silent_ms "$t")")" "" "<= 15"
row "Terminal: start to first menu (ms)" "$(fig "$(val start_to_first_menu_ms "$t")")" "" "<= 30"
row "Terminal: bytes written for Right / Down / Left" \
  "$(val arrow_right_bytes "$t") / $(val arrow_down_bytes "$t") / $(val arrow_left_bytes "$t")" "" "<= 200"
row "Terminal: peak memory, time -v max RSS (KB)" "$rss" "" "<= 6144"
row "Terminal: peak memory of a whole run, never answered (KB)" \
  "$(val max_rss_kb "$t") / $(val max_rss_silent_kb "$t")" \
  "less $(val less_max_rss_kb "$t"), raw screen $(val raw_max_rss_kb "$t")" "<= 6144"
for f in 640x480_1bit_mcga5:1.1 320x200_2bit_cga0:2 640x204_4plane_vga2:2; do
  label=${f%%:*}
  awk -v n="PutImage/$label" '$1 == n { print $2 }' "$work/put/putimage.txt" >"$work/put/a"
  awk -v n="Memcpy/$label" '$1 == n { print $2 }' "$work/put/memcpy.txt" >"$work/put/b"
  row "PutImage $label (us), warm caches" "$(fig "$(spread <"$work/put/a")")" \
    "memcpy $(fig "$(spread <"$work/put/b")") = $(fig "$(ratios "$work/put/a" "$work/put/b" | spread)" 1 %.2f)" \
    "<= ${f##*:}"
done
e="$work/export.txt"
row "Export: 200 drawings, one call, into a new folder (ms)" "$(fig "$(val ours_fresh_ms "$e")")" \
  "mogrify, fastest $(fig "$(val im_fastest_fresh_ms "$e")") = $(fig "$(val ratio_fresh "$e")" 1 %.3f)" "<= 0.25"
row "Export: 200 drawings, one call, over existing files (ms)" "$(fig "$(val ours_over_ms "$e")")" \
  "mogrify, fastest $(fig "$(val im_fastest_over_ms "$e")") = $(fig "$(val ratio_over "$e")" 1 %.3f)" "<= 0.22"
row "Export: what each side reads (bytes)" "drawings $(val drawing_bytes "$e")" \
  "PPM pictures $(val ppm_bytes "$e")" ""
row "Export: bytes written" "$(val ours_bytes "$e")" \
  "optipng -o2 of the PPM pictures $(val optipng_bytes "$e") = $(val bytes_over_optipng "$e")" "<= 1"
row "Export: optipng -o2 over our files (bytes)" "$(val optipng_over_ours_bytes "$e")" "" ""
for set in fastest default smallest; do
  row "Export: beside mogrify, $set options (ms; its bytes)" "$(val "im_${set}_bytes" "$e") bytes" \
    "$(fig "$(val "im_${set}_fresh_ms" "$e")") = $(fig "$(val "ratio_$set" "$e")" 1 %.3f)" ""
done
o="$work/one_shot.txt"
row "Thumbnail: curveview-png --size 256 of a VGA drawing, a process (ms)" \
  "$(fig "$(val thumb_ms "$o")" 1 %.3f)" \
  "static floor $(fig "$(val thumb_floor_ms "$o")" 1 %.3f) = $(fig "$(val thumb_over_thumb_floor "$o")" 1 %.2f); gdk-pixbuf-thumbnailer $(fig "$(val thumb_anchor_ms "$o")" 1 %.3f) = $(fig "$(val thumb_over_thumb_anchor "$o")" 1 %.2f)" \
  "<= 1.5 floor"
row "Export: curveview-png IN -o DIR, a process (ms)" "$(fig "$(val export_ms "$o")" 1 %.3f)" \
  "static floor $(fig "$(val export_floor_ms "$o")" 1 %.3f) = $(fig "$(val export_over_export_floor "$o")" 1 %.2f); convert $(fig "$(val export_anchor_ms "$o")" 1 %.3f) = $(fig "$(val export_over_export_anchor "$o")" 1 %.2f)" \
  "<= 1.5 floor"
row "Export: one process a picture (ms a picture)" "$(fig "$(val ours_per_picture_ms "$e")" 1 %.2f)" \
  "convert $(fig "$(val convert_per_picture_ms "$e")" 1 %.2f) = $(fig "$(val ratio_per_picture "$e")" 1 %.3f)" ""
for f in 640x480_1bit_mcga5 320x200_2bit_cga0 640x204_4plane_vga2; do
  row "Display $f (us) / after another driver" \
    "$(fig "$(runs_of "Display/$f/manual_time" "$g")") / $(fig "$(runs_of "DisplayAfterOtherDriver/$f/manual_time" "$g")")" "" "< 2000"
done
l="$work/listing.txt"
for n in 100000 1000000; do
  row "First conic listing of $n files, fresh process (ms)" "$(fig "$(val "l${n}_ours_us" "$l")" 1000)" \
    "ls -f $(fig "$(val "l${n}_ls_us" "$l")" 1000) = $(fig "$(val "l${n}_ratio" "$l")" 1 %.2f)" \
    "$([[ $n == 100000 ]] && echo '<= 0.75')"
done
row "Peak memory while listing 1,000,000 files (KB)" "$(val l1000000_ours_rss_kb "$l")" \
  "ls -f $(val l1000000_ls_rss_kb "$l")" "<= 15360"
if [[ -f "$work/terminal.txt" ]]; then
  awk '$1 == "640x480" { print $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13 }' "$work/terminal.txt" |
    while read -r format bytes o1 o2 o3 cbytes c1 c2 c3 rm rl rh; do
      row "Terminal image 640 x 480 $format, encode (ms)" "$(fig "$o1 $o2 $o3" 1 %.2f)" \
        "libchafa $(fig "$c1 $c2 $c3" 1 %.2f) = $(fig "$rm $rl $rh" 1 %.2f)" "(one process, in turn)"
      row "Terminal image 640 x 480 $format (bytes)" "$bytes" "libchafa $cbytes" "fewer than chafa"
    done
fi
echo "Decoder alone, by each path (us, 640 x 480 one bit / 320 x 200 two bits / 640 x 204 four planes):"
for p in tables SSE2 AVX2 AVX-512_VBMI GFNI; do
  d=""
  for f in 640x480_1bit_mcga5 320x200_2bit_cga0 640x204_4plane_vga2; do
    d+="$(fig "$(runs_of "Decode/$f/$p" "$g")") / "
  done
  [[ "$d" == *[0-9]* ]] && printf '  %-14s %s\n' "$p" "${d% / }" || printf '  %-14s %s\n' "$p" "not on this processor"
done
if [[ -f "$work/window.txt" ]]; then
  echo "Window (bench/window.sh, Xvfb):"
  sed 's/^/  /' "$work/window.txt"
fi
