#!/usr/bin/env bash
# The Debian package: built by cpack from this build tree, checked by lintian and
# hardening-check, unpacked into a temporary root, its programs run from there, its
# dependencies named, its desktop entry, MIME type and thumbnailer tried.
source "$(dirname "$0")/lib.sh"
: "${CURVEVIEW_SOURCE:?CURVEVIEW_SOURCE must name the source tree}"
build=$(cd "$CURVEVIEW_BIN/.." && pwd)
work=$E2E_WORK

for tool in cpack dpkg-deb dpkg-shlibdeps lintian hardening-check desktop-file-validate \
  update-mime-database gio; do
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
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ ]] || fail "Maintainer '$maintainer' is no Name <address>"
[[ $maintainer != *localhost* ]] || fail "Maintainer '$maintainer' is a placeholder"

# lintian: no error and no warning (its informational notes are allowed).
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian.log" >&2; then fail "lintian reports errors or warnings"; fi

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

# Exactly the programs, the window's module, their compressed manual pages, the copyright and changelog,
# the desktop entry with every icon of data/icons/, the MIME type and the thumbnailer.
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
{
  cat <<'LIST'
usr/bin/curveview
usr/bin/curveview-png
usr/bin/curveview-samples
usr/share/applications/curveview.desktop
usr/share/doc/curveview/changelog.gz
usr/share/doc/curveview/copyright
usr/share/man/man1/curveview-png.1.gz
usr/share/man/man1/curveview-samples.1.gz
usr/share/man/man1/curveview.1.gz
usr/share/mime/packages/curveview.xml
usr/share/thumbnailers/curveview.thumbnailer
LIST
  # The window module, in the library folder the build was configured with.
  echo "usr/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")/curveview/curveview-window.so"
  if [[ -d $CURVEVIEW_SOURCE/data/icons ]]; then
    (cd "$CURVEVIEW_SOURCE/data/icons" && find . -type f -name '*.png' | sed 's|^\./|usr/share/icons/|')
  fi
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than expected"

root="$work/root"
# Hardened as Debian builds: PIE, stack protector, fortified functions, RELRO and
# BIND_NOW. Control-flow protection is asked for only where Debian's flags have it
# (its start files carry no such mark before).
hc=()
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection ||
  hc+=(--nocfprotection)
# A sanitizer build (or one with the hardening turned off) is no package build.
if grep -qxE 'CURVEVIEW_(SANITIZE:BOOL=ON|HARDENING:BOOL=OFF)' "$build/CMakeCache.txt"; then
  echo "note: this build tree is not hardened (sanitizers, or CURVEVIEW_HARDENING=OFF): no hardening-check"
else
  # curveview-samples calls no function whose buffer size the compiler knows, so the
  # check finds none fortified there; the same flags build it and the others.
  hardening-check "${hc[@]}" $(ls "$root"/usr/bin/* | grep -v '/curveview-samples$') \
    "$root"/usr/lib/*/curveview/*.so >"$work/hardening.log" 2>&1 &&
    hardening-check "${hc[@]}" --nofortify "$root"/usr/bin/curveview-samples \
      >>"$work/hardening.log" 2>&1 ||
    { cat "$work/hardening.log" >&2; fail "hardening-check failed"; }
fi

# The documents: the licence in Debian's machine-readable form, a changelog whose
# newest entry is this version, manual pages that man can read compressed.
doc="$root/usr/share/doc/curveview"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -q 'Copyright (c) 2026 The curveview developers' "$CURVEVIEW_SOURCE/LICENSE" ||
  fail "LICENSE lacks its copyright line"
grep -q '^Copyright: 2026 The curveview developers$' "$doc/copyright" ||
  fail "the copyright file does not say whose the work is"
top=$(gzip -dc "$doc/changelog.gz" | head -n 1)
[[ $top == "curveview ($version) "* ]] || fail "the changelog's newest entry is '$top', not $version"
for page in curveview curveview-png curveview-samples; do
  gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "$page.1.gz is no manual page"
done

# The desktop entry: valid, and it starts the packaged viewer in its window.
desktop="$root/usr/share/applications/curveview.desktop"
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects the entry"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x "$root/usr/bin/${exec_line%% *}" && $exec_line == *--window* ]] ||
  fail "the entry's Exec '$exec_line' does not start the packaged viewer's window"
grep -qx 'Icon=curveview' "$desktop" || fail "the entry names no curveview icon"

# The MIME type: a file manager with only this package's type and the common ones
# sees drawings of every family, in any case, and nothing else.
mime="$work/share/mime"
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/curveview.xml" /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database rejects the type"
type_of() {
  XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$work/share" gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
"$root/usr/bin/curveview-samples" "$work/mimetest" >/dev/null || fail "curveview-samples failed"
while read -r source name want; do
  [[ $source == "$name" ]] || cp "$work/mimetest/$source" "$work/mimetest/$name"
  got=$(type_of "$work/mimetest/$name")
  [[ $got == "$want" ]] || fail "$name is seen as '$got', not $want"
done <<'CASES'
ELLISSE.C92 ELLISSE.C92 image/x-curveview-drawing
FOLIUM.B12 folium.b12 image/x-curveview-drawing
LEMNISCA.Q31 Lemnisca.q31 image/x-curveview-drawing
SERIE.FIL serie.fil text/plain
ELLISSE.C92 ELLISSE.C9 application/octet-stream
ELLISSE.C92 ELLISSE.C921 application/octet-stream
ELLISSE.C92 ELLISSE.X92 application/octet-stream
CASES

# The thumbnailer: for the drawings' type, by the packaged picture tool.
thumb="$root/usr/share/thumbnailers/curveview.thumbnailer"
head -n 1 "$thumb" | grep -qx '\[Thumbnailer Entry\]' || fail "the thumbnailer has no entry group"
grep -qx 'MimeType=image/x-curveview-drawing;' "$thumb" || fail "the thumbnailer is not for the drawings' type"
thumb_exec=$(sed -n 's/^Exec=//p' "$thumb")
[[ -x "$root/usr/bin/${thumb_exec%% *}" ]] || fail "the thumbnailer's Exec '$thumb_exec' is not a packaged program"
# What a file manager runs: %s the size, %i the drawing, %o the picture to write.
cmd=${thumb_exec//%s/128}
cmd=${cmd//%i/$work/mimetest/ELLISSE.C92}
cmd=${cmd//%o/$work/thumb.png}
PATH="$root/usr/bin:$PATH" $cmd || fail "the thumbnailer's command failed: $cmd"
[[ $(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "the thumbnail is no PNG"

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
