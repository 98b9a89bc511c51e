#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/ (default: build)
# that are missing.
#   scripts/deps.sh [build] [test] ...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[[ ${#lists[@]} -gt 0 ]] || lists=(build)
missing=()
for list in "${lists[@]}"; do
  file="$here/packages/$list.txt"
  [[ -f "$file" ]] || { echo "deps.sh: no package list $list" >&2; exit 2; }
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$file"
done
if ((${#missing[@]})); then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  # console-data asks about keymaps; answer nothing. Another install running at the same
  # time is waited for, not taken for a failure. apt's own lines go to a log, shown
  # when it fails.
  apt=(apt-get -o DPkg::Lock::Timeout=900)
  log=$(mktemp)
  if ! { $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends \
      "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "deps.sh: the packages could not be installed" >&2
    exit 1
  fi
  rm -f "$log"
fi
