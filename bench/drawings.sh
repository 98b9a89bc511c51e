# Sourced by the benchmarks: drawings_from_samples SAMPLES DIR COUNT fills DIR with COUNT
# drawings (D0000.C92, ...), the drawings of the folder SAMPLES (curveview-samples'
# output, name-lists left out) in turn.
drawings_from_samples() {
  local from=$1 dir=$2 count=$3 samples i s
  mkdir -p "$dir"
  mapfile -t samples < <(cd "$from" && ls | grep -v -i '\.fil$' | sort)
  for ((i = 0; i < count; i++)); do
    s=${samples[i % ${#samples[@]}]}
    cp "$from/$s" "$dir/$(printf 'D%04d' "$i").${s##*.}"
  done
}
