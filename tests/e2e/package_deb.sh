#!/usr/bin/env bash
# The Debian package: built by cpack from this build tree, unpacked into a
# temporary root, its programs run from there, and its dependencies named.
source "$(dirname "$0")/lib.sh"
build=$(cd "$CURVEVIEW_BIN/.." && pwd)
work=$E2E_WORK

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages/test.txt)"
done

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$work"/out/curveview_*.deb)
[[ -f "${debs[0]}" && ${#debs[@]} -eq 1 ]] || fail "cpack made no single curveview_*.deb: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == curveview ]] || fail "package name is '$(field Package)'"
version=$("$CURVEVIEW_BIN/curveview-png" --version | awk '{print $2}')
[[ $(field Version) == "$version" ]] || fail "package version $(field Version), programs say $version"
[[ -n $(field Maintainer) ]] || fail "no Maintainer line"

# Each runtime package must be named: the packages of the shared libraries the
# programs load, and the font data read at run time, which dpkg-shlibdeps cannot see.
depends=$(field Depends)
# One package name per line, without its version or alternatives.
dep_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
has_dep() { grep -qxF -- "$1" <<<"$dep_names"; }
for pkg in hershey-fonts-data console-data; do
  has_dep "$pkg" || fail "Depends lacks $pkg: $depends"
done
owner() { # the Debian package that holds a shared library, by its soname
  local path
  path=$(ldconfig -p | awk -v so="$1" '$1 == so && /x86-64|x86_64|64bit/ {print $NF; exit}')
  [[ -n $path ]] || path=$(ldconfig -p | awk -v so="$1" '$1 == so {print $NF; exit}')
  [[ -n $path ]] || return 1
  for p in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
    dpkg -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
dpkg-deb -x "$deb" "$work/root"
sonames=$(for prog in "$work"/root/usr/bin/*; do
  readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
done | sort -u)
[[ -n $sonames ]] || fail "the programs load no shared library at all?"
for so in $sonames; do
  pkg=$(owner "$so") || fail "no package holds $so"
  has_dep "$pkg" || fail "Depends lacks $pkg (for $so): $depends"
done

# Exactly the three programs and their manual pages, nothing else.
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
cat >"$work/expected" <<'LIST'
usr/bin/curveview
usr/bin/curveview-png
usr/bin/curveview-samples
usr/share/man/man1/curveview-png.1
usr/share/man/man1/curveview-samples.1
usr/share/man/man1/curveview.1
LIST
sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than expected"

root="$work/root"
got=$("$root/usr/bin/curveview-png" --version)
[[ $got == "curveview-png $version" ]] || fail "unpacked curveview-png --version said '$got'"
"$root/usr/bin/curveview-samples" "$work/samples" >"$work/samples.log" ||
  fail "unpacked curveview-samples failed"
[[ -s "$work/samples/ELLISSE.C92" && -s "$work/samples/SERIE.FIL" ]] ||
  fail "unpacked curveview-samples did not write the samples"
mkdir "$work/png"
"$root/usr/bin/curveview-png" -o "$work/png" "$work/samples/ELLISSE.C92" ||
  fail "unpacked curveview-png could not render a sample"
[[ $(head -c 8 "$work/png/ELLISSE.C92.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "the picture is no PNG"
# The unpacked viewer in a terminal over the unpacked samples: its fonts come from
# the data packages, found where the package says they are.
CURVEVIEW_BIN="$root/usr/bin"
e2e_start "$work/samples"
e2e_wait_for "Specifica in quale drive e/o path sono i disegni :"
e2e_keys Enter
e2e_wait_for "per scegliere, <Enter> per confermare, <Esc> per finire"
e2e_keys Up Left Enter
e2e_wait_for "Ecco le coniche presenti sulla directory corrente:"
e2e_wait_for "ELLISSE.C92"
e2e_keys Escape
code=$(e2e_exit_code)
[[ $code == 0 ]] || fail "the unpacked viewer ended with $code, not 0"
echo "ok: $(basename "$deb") ($(field Installed-Size) KiB), Depends: $depends"
