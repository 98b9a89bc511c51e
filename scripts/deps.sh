#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/ (default: build)
# that are missing.
#   scripts/deps.sh [--every-alternative] [build] [test] ...
# --every-alternative installs each group of a line of alternatives that the release has
# (CI builds with each clang the lists allow).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
every=0
if [[ "${1:-}" == --every-alternative ]]; then every=1; shift; fi
lists=("$@")
[[ ${#lists[@]} -gt 0 ]] || lists=(build)
missing=()
# A line may name alternatives, "A B | C D": the first group the release has, unless
# one group is installed already (the clang that bookworm and trixie each carry).
choices=()
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for list in "${lists[@]}"; do
  file="$here/packages/$list.txt"
  [[ -f "$file" ]] || { echo "deps.sh: no package list $list" >&2; exit 2; }
  while read -r line; do
    [[ -z "$line" || "$line" == \#* ]] && continue
    if [[ "$line" == *"|"* ]]; then
      # With --every-alternative, only every group installed is enough.
      have=$every
      IFS='|' read -ra groups <<<"$line"
      for group in "${groups[@]}"; do
        all=1
        for pkg in $group; do installed "$pkg" || all=0; done
        if ((every)); then
          ((all)) || have=0
        elif ((all)); then
          have=1
          break
        fi
      done
      ((have)) || choices+=("$line")
    elif ! installed "$line"; then
      missing+=("$line")
    fi
  done < "$file"
done
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
apt=(apt-get -o DPkg::Lock::Timeout=900)
updated=0
if ((${#choices[@]})); then
  # Which group the release has is known only from fresh package lists.
  $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq >/dev/null 2>&1 || true
  updated=1
  for line in "${choices[@]}"; do
    chosen=""
    IFS='|' read -ra groups <<<"$line"
    for group in "${groups[@]}"; do
      all=1
      for pkg in $group; do
        policy=$(apt-cache policy "$pkg" 2>/dev/null || true)
        [[ $policy == *"Candidate: "* && $policy != *"Candidate: (none)"* ]] || all=0
      done
      ((all)) && { chosen+=" $group"; ((every)) || break; }
    done
    [[ -n "$chosen" ]] || { echo "deps.sh: this release has none of: $line" >&2; exit 1; }
    for pkg in $chosen; do installed "$pkg" || missing+=("$pkg"); done
  done
fi
if ((${#missing[@]})); then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  # console-data asks about keymaps; answer nothing. Another install running at the same
  # time is waited for, not taken for a failure. apt's own lines go to a log, shown
  # when it fails.
  log=$(mktemp)
  if ! { { ((updated)) || $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq; } &&
    $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends \
      "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "deps.sh: the packages could not be installed" >&2
    exit 1
  fi
  rm -f "$log"
fi
