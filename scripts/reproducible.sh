#!/usr/bin/env bash
# Builds the Debian packages twice from this commit, in two folders of different
# names and depths, minutes apart, the second under another umask, time zone and
# locale, and compares every file made, byte for byte. On request (some minutes on
# two cores): CI runs only the cheap check of CPack's package (e2e.package_deb).
#   scripts/reproducible.sh [WORKDIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /tmp/curveview-repro.XXXXXX)}
for tool in dpkg-buildpackage dh git; do
  command -v "$tool" >/dev/null || { echo "reproducible.sh: $tool is missing (dpkg-dev, debhelper, git)" >&2; exit 2; }
done
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
commit=$(git -C "$source_dir" rev-parse HEAD)
first=$work/a
second=$work/second/folder/of/another/depth
# Both clones of the one commit, made first under the usual umask: the sources are
# the same files; what varies is where and how they are built.
for dir in "$first" "$second"; do
  rm -rf "$dir"
  mkdir -p "$dir"
  git clone -q "$source_dir" "$dir/curveview"
  git -C "$dir/curveview" checkout -q "$commit"
done
build() { # build DIR: the packages built there (the tests are the suite's, not run here)
  local dir=$1
  (cd "$dir/curveview" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc \
    >"$dir/build.log" 2>&1) || { tail -n 30 "$dir/build.log" >&2; echo "the build in $dir failed" >&2; exit 1; }
}
echo "building $commit twice"
build "$first"
echo "first build done: $(date -u +%T)"
(umask 077 && export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 && build "$second")
echo "second build done: $(date -u +%T)"
status=0
for f in "$first"/*.deb "$first"/*.tar.* "$first"/*.dsc; do
  name=$(basename "$f")
  if cmp -s "$f" "$second/$name"; then
    echo "same: $name ($(sha256sum <"$f" | cut -c1-16))"
  else
    echo "DIFFERS: $name"
    status=1
    command -v diffoscope >/dev/null && diffoscope "$f" "$second/$name" | head -n 60
  fi
done
[[ $status == 0 ]] && echo "reproducible: every file the two builds made is the same"
exit $status
