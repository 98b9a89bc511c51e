#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) into build-fuzz/ and runs each for
# SECONDS (default 30) from a seed corpus made fresh by the project's own tools.
# Fails on any finding; the crashing input is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Environment: FUZZ_JOBS (parallel runs per target, default 1), FUZZ_QUIET=1 (less output).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
dir="$root/build-fuzz"
all=(image_decoder put_image name_list dos_paths key_decoder)

# The newest clang installed: its fuzzer runtime is the most complete.
{ read -r cc && read -r cxx; } < <("$root/scripts/clang.sh") || exit 1

cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_COMPILER="$cc" -DCURVEVIEW_SANITIZE=ON -DCURVEVIEW_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")
build=(fuzz_make_seeds)
for t in "${targets[@]}"; do build+=("fuzz_$t"); done
# The sample generator's drawings join the seeds when it builds here.
samples_bin=""
if [[ "$(cmake --build "$dir" --target help)" == *' curveview-samples'* ]]; then
  build+=(curveview-samples)
  samples_bin="$dir/bin/curveview-samples"
fi
cmake --build "$dir" -j "$(nproc)" --target "${build[@]}" >&2

work="$dir/fuzz-run"
rm -rf "$work"
mkdir -p "$work/seeds" "$dir/findings"
samples=()
if [[ -n "$samples_bin" ]] && "$samples_bin" "$work/samples" >/dev/null 2>&1; then
  samples=("$work/samples")
fi
"$dir/bin/fuzz_make_seeds" "$work/seeds" "${samples[@]}"

# Inputs as long as a whole VGA screen's drawing and more, for the image targets.
max_len() {
  case "$1" in
    image_decoder|put_image) echo 200000 ;;
    name_list) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# Parallel runs only when asked: a single run stays in this process and ends cleanly.
parallel=()
if [[ "${FUZZ_JOBS:-1}" -gt 1 ]]; then parallel=(-jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS"); fi

failed=()
for t in "${targets[@]}"; do
  bin="$dir/bin/fuzz_$t"
  if [[ ! -x "$bin" ]]; then
    echo "fuzz.sh: no target $t (the graphics library is not in this tree?)" >&2
    failed+=("$t")
    continue
  fi
  corpus="$work/corpus-$t"
  mkdir -p "$corpus"
  log="$work/$t.log"
  echo "== $t: ${seconds}s" >&2
  set +e
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" "$corpus" "$work/seeds/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "${parallel[@]}" -artifact_prefix="$dir/findings/$t-" >"$log" 2>&1
  rc=$?
  set -e
  # -jobs writes each worker's output to fuzz-N.log in the current folder.
  for w in fuzz-[0-9]*.log; do [[ -e "$w" ]] && { cat "$w" >>"$log"; rm -f "$w"; }; done
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  echo "$t: $execs executions, exit $rc" >&2
  if [[ $rc -ne 0 ]] || grep -q -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|invariant broken' "$log"; then
    echo "fuzz.sh: FINDING in $t (log: $log)" >&2
    grep -E -m 20 'ERROR|runtime error|invariant broken|SUMMARY|Test unit written' "$log" >&2 || true
    failed+=("$t")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no findings in ${targets[*]}" >&2
