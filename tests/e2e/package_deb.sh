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
# The same bytes again, a second later, under another umask, time zone and locale.
sleep 1
(umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 cpack -G DEB -B "$work/again" \
  --config "$build/CPackConfig.cmake" >"$work/cpack-again.log" 2>&1) ||
  { cat "$work/cpack-again.log" >&2; fail "cpack could not make the package again"; }
cmp "$deb" "$work/again/$(basename "$deb")" >&2 ||
  fail "cpack made other bytes the second time (umask 077, another time zone and locale)"
echo "ok: cpack made the same bytes twice"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == curveview ]] || fail "package name is '$(field Package)'"
version=$("$CURVEVIEW_BIN/curveview-png" --version | awk 'NR == 1 {print $2}')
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
# The window under Wayland: its title bar's plugin, and OpenGL ES, which SDL loads itself.
recommends=$(field Recommends)
for pkg in libdecor-0-plugin-1-cairo libegl1 libgles2; do
  tr ',|' '\n\n' <<<"$recommends" | awk '{print $1}' | grep -qxF -- "$pkg" ||
    fail "Recommends lacks $pkg: $recommends"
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
# Stripped as dh_strip strips: no debug information, and no compiler's comment
# (lintian's binary-has-unneeded-section, an informational tag the check above lets by).
for elf in "$work"/root/usr/bin/* "$work"/root/usr/lib/*/curveview/*.so; do
  sections=$(readelf -S -W "$elf" | awk '$2 ~ /^\./ {print $2} $3 ~ /^\./ {print $3}')
  if grep -qxE '\.comment|\.debug_.*' <<<"$sections"; then
    fail "$(basename "$elf") keeps $(grep -xE '\.comment|\.debug_.*' <<<"$sections" | tr '\n' ' ')"
  fi
done
sonames=$(for prog in "$work"/root/usr/bin/*; do
  readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
done | sort -u)
[[ -n $sonames ]] || fail "the programs load no shared library at all?"
for so in $sonames; do
  pkg=$(owner "$so") || fail "no package holds $so"
  has_dep "$pkg" || fail "Depends lacks $pkg (for $so): $depends"
done
# The libraries loaded at run time, which no NEEDED entry names: their packages by this
# release's names (trixie renamed libchafa0 to libchafa0t64).
for so in libchafa.so.0 libdeflate.so.0 libhersheyfont.so.0 libz.so.1; do
  pkg=$(owner "$so") || fail "no package holds $so"
  has_dep "$pkg" || fail "Depends lacks $pkg (loaded: $so): $depends"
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
usr/share/bash-completion/completions/curveview
usr/share/bash-completion/completions/curveview-png
usr/share/bash-completion/completions/curveview-samples
usr/share/doc/curveview/changelog.gz
usr/share/doc/curveview/copyright
usr/share/fish/vendor_completions.d/curveview-png.fish
usr/share/fish/vendor_completions.d/curveview-samples.fish
usr/share/fish/vendor_completions.d/curveview.fish
usr/share/fish/vendor_functions.d/__curveview_files.fish
usr/share/man/man1/curveview-png.1.gz
usr/share/man/man1/curveview-samples.1.gz
usr/share/man/man1/curveview.1.gz
usr/share/mime/packages/curveview.xml
usr/share/thumbnailers/curveview.thumbnailer
usr/share/zsh/vendor-completions/_curveview
LIST
  echo "usr/share/metainfo/$(sed -n 's/^CURVEVIEW_APPSTREAM_ID:STRING=//p' "$build/CMakeCache.txt").metainfo.xml"
  # The window module, in the library folder the build was configured with.
  echo "usr/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")/curveview/curveview-window.so"
  if [[ -d $CURVEVIEW_SOURCE/data/icons ]]; then
    (cd "$CURVEVIEW_SOURCE/data/icons" && find . -type f -name '*.png' | sed 's|^\./|usr/share/icons/|')
  fi
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than expected"

root="$work/root"
# Hardened as Debian builds: PIE, stack protector, fortified functions, RELRO and
# BIND_NOW, control-flow protection, with no check of hardening-check turned off that
# the architecture can pass.
# Stack-clash probes show only in functions of large frames, which hardening-check may
# find none of ("unknown"): that the programs were compiled with them is read from the
# build's own commands.
# Trixie's hardening-check asks every program for both x86's control-flow marks and
# AArch64's branch protection, which no program of one architecture can have: only the
# other architecture's check is left out.
hc=()
case $(uname -m) in
  x86_64) grep -q nobranchprotection "$(command -v hardening-check)" && hc+=(--nobranchprotection) ;;
  aarch64) hc+=(--nocfprotection) ;;
esac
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
  flags=(-fstack-clash-protection)
  if [[ $(uname -m) == x86_64 ]]; then # control-flow protection is x86's
    flags+=(-fcf-protection)
    grep -q 'Control flow integrity: yes' "$work/hardening.log" || fail "no control-flow protection"
  fi
  for flag in "${flags[@]}"; do
    grep -q -- "$flag" "$build/app/CMakeFiles/curveview.dir/flags.make" ||
      fail "the viewer was not compiled with $flag"
  done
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
# It opens the drawings a file manager hands it (tests/e2e/desktop_open.sh opens one).
[[ $exec_line == *' %F' ]] || fail "the entry's Exec '$exec_line' takes no files (%F)"
# Every drawing type the package's MIME types define: the generic one, then each mode's.
types=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$root/usr/share/mime/packages/curveview.xml")
[[ $(head -n 1 <<<"$types") == image/x-curveview-drawing && $(wc -l <<<"$types") -gt 10 ]] ||
  fail "the MIME package defines the types $(echo $types)"
mime_line="MimeType=$(tr '\n' ';' <<<"$types")"
grep -qxF "$mime_line" "$desktop" || fail "the entry names not the drawings' types: $(grep ^MimeType= "$desktop")"

# The MIME type: a file manager with only this package's type and the common ones
# sees drawings of every family, in any case, and nothing else. Two readers decide it:
# GLib's gio (file managers, xdg-utils on a known desktop) and Perl's File::MimeInfo
# (`mimetype`, xdg-utils elsewhere), which reads globs its own way.
command -v mimetype >/dev/null || fail "mimetype is missing (libfile-mimeinfo-perl, scripts/packages/test.txt)"
mime="$work/share/mime"
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/curveview.xml" /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database rejects the type"
"$root/usr/bin/curveview-samples" "$work/mimetest" >/dev/null || fail "curveview-samples failed"
names=() wants=()
while read -r source name want; do
  [[ $source == "$name" ]] || cp "$work/mimetest/$source" "$work/mimetest/$name"
  names+=("$work/mimetest/$name") wants+=("$want")
done <<'CASES'
ELLISSE.C92 ELLISSE.C92 image/x-curveview-drawing-92
FOLIUM.B12 folium.b12 image/x-curveview-drawing-12
LEMNISCA.Q31 Lemnisca.q31 image/x-curveview-drawing-31
SERIE.FIL serie.fil text/plain
ELLISSE.C92 ELLISSE.C9 application/octet-stream
ELLISSE.C92 ELLISSE.C921 application/octet-stream
ELLISSE.C92 ELLISSE.X92 application/octet-stream
ELLISSE.C92 ELLISSE.C9A application/octet-stream
CASES
# Every digit in either place, each family: a mode's own type where it has one (the
# longer, weightier pattern wins), else the generic type.
for family in C b Q; do
  for d in 0 1 2 3 4 5 6 7 8 9; do
    for ext in "$family${d}5" "${family}4$d" "${family}${d}0" "${family}${d}1"; do
      cp "$work/mimetest/ELLISSE.C92" "$work/mimetest/D.$ext"
      want=image/x-curveview-drawing-${ext: -2}
      grep -qx "$want" <<<"$types" || want=image/x-curveview-drawing
      names+=("$work/mimetest/D.$ext") wants+=("$want")
    done
  done
done
readers=(gio mimetype)
for reader in "${readers[@]}"; do
  if [[ $reader == gio ]]; then
    mapfile -t got < <(XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$work/share" \
      gio info -a standard::content-type "${names[@]}" | sed -n 's/^ *standard::content-type: //p')
  else
    mapfile -t got < <(XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$work/share" mimetype -b "${names[@]}")
  fi
  [[ ${#got[@]} -eq ${#names[@]} ]] || fail "$reader typed ${#got[@]} of ${#names[@]} files"
  for i in "${!names[@]}"; do
    [[ ${got[i]} == "${wants[i]}" ]] ||
      fail "$reader sees $(basename "${names[i]}") as '${got[i]}', not ${wants[i]}"
  done
done
echo "ok: gio and mimetype type all ${#names[@]} names as they should"

# The thumbnailer: for the drawings' type, by the packaged picture tool.
thumb="$root/usr/share/thumbnailers/curveview.thumbnailer"
head -n 1 "$thumb" | grep -qx '\[Thumbnailer Entry\]' || fail "the thumbnailer has no entry group"
grep -qxF "$mime_line" "$thumb" || fail "the thumbnailer is not for the drawings' types: $(grep ^MimeType= "$thumb")"
thumb_exec=$(sed -n 's/^Exec=//p' "$thumb")
[[ -x "$root/usr/bin/${thumb_exec%% *}" ]] || fail "the thumbnailer's Exec '$thumb_exec' is not a packaged program"
# What a file manager runs: %s the size, %i the drawing, %o the picture to write.
cmd=${thumb_exec//%s/128}
cmd=${cmd//%i/$work/mimetest/ELLISSE.C92}
cmd=${cmd//%o/$work/thumb.png}
PATH="$root/usr/bin:$PATH" $cmd || fail "the thumbnailer's command failed: $cmd"
[[ $(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "the thumbnail is no PNG"

got=$("$root/usr/bin/curveview-png" --version | head -n 1)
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
e2e_wait_prompt
e2e_keys Enter
e2e_wait_menu
e2e_keys Up Left Enter
e2e_wait_for "Ecco le coniche presenti sulla directory corrente:"
e2e_wait_for "ELLISSE.C92"
e2e_keys Escape
code=$(e2e_exit_code)
[[ $code == 0 ]] || fail "the unpacked viewer ended with $code, not 0"
echo "ok: $(basename "$deb") ($(field Installed-Size) KiB), Depends: $depends"
