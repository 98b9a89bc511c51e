#!/usr/bin/env bash
# The thumbnailer as GNOME's file chooser and Nautilus run it: gnome-desktop starts
# the .thumbnailer's command under bubblewrap, with /usr read-only, no network, a
# fresh /tmp, and the drawing copied in as /tmp/gnome-desktop-file-to-thumbnail.EXT
# (its own extension kept), the picture to be written in /tmp. The picture must come
# out as it does outside the sandbox.
source "$(dirname "$0")/lib.sh"
: "${CURVEVIEW_MIME_XML:?CURVEVIEW_MIME_XML must name the MIME types of the drawings}"
: "${CURVEVIEW_THUMBNAILER:?CURVEVIEW_THUMBNAILER must name the thumbnailer}"
for tool in bwrap compare update-mime-database unshare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages/test.txt)"
done
work=$E2E_WORK
# gnome-desktop's arguments (gnome-desktop-thumbnail-script.c), less its seccomp filter.
sandbox=(bwrap --ro-bind /usr /usr --ro-bind-try /etc/ld.so.cache /etc/ld.so.cache
  --ro-bind-try /etc/alternatives /etc/alternatives)
for link in lib lib64 lib32 bin sbin; do
  [[ -L /$link ]] && sandbox+=(--symlink "$(readlink "/$link")" "/$link")
done
sandbox+=(--proc /proc --dev /dev --chdir / --setenv GIO_USE_VFS local --unshare-all
  --die-with-parent)
if ! "${sandbox[@]}" --tmpfs /tmp true 2>"$work/bwrap.log"; then
  echo "thumbnails_gnome_sandbox: SKIP: bubblewrap cannot make its namespaces here: $(head -n 1 "$work/bwrap.log")"
  exit 0
fi

# The thumbnailer's own command, with the programs of this build where a package
# puts them (read-only, as /usr is).
exec_line=$(sed -n 's/^Exec=//p' "$CURVEVIEW_THUMBNAILER")
program=${exec_line%% *}
[[ -x $CURVEVIEW_BIN/$program ]] || fail "the thumbnailer's program $program is not built"
dir=$work/disegni
"$CURVEVIEW_BIN/curveview-samples" "$dir" >/dev/null || fail "curveview-samples failed"
cp "$dir/FOLIUM.B12" "$dir/folium piccolo.b12"
cp "$dir/LEMNISCA.Q31" "$dir/Lemnisca.q31"
count=0
for name in ELLISSE.C92 CASSINI.Q91 "folium piccolo.b12" Lemnisca.q31 CUBICA.B30; do
  ext=${name##*.}
  out=$work/out-$count
  mkdir -p "$out"
  # gnome-desktop's sizes: 256 for large thumbnails.
  cmd=${exec_line//%s/256}
  cmd=${cmd//%i//tmp/gnome-desktop-file-to-thumbnail.$ext}
  cmd=${cmd//%o//tmp/gnome-desktop-thumbnailer.png}
  read -r -a argv <<<"$cmd"
  argv[0]=/usr/local/bin/$program
  "${sandbox[@]}" --ro-bind "$CURVEVIEW_BIN" /usr/local/bin --bind "$out" /tmp \
    --ro-bind "$dir/$name" "/tmp/gnome-desktop-file-to-thumbnail.$ext" "${argv[@]}" \
    2>"$work/sandbox.log" || { cat "$work/sandbox.log" >&2; fail "the thumbnailer failed in the sandbox for '$name'"; }
  [[ -s $out/gnome-desktop-thumbnailer.png ]] || fail "no thumbnail of '$name' in the sandbox's /tmp"
  "$CURVEVIEW_BIN/$program" --size 256 "$dir/$name" "$work/outside.png" || fail "no thumbnail of '$name' outside"
  cmp "$out/gnome-desktop-thumbnailer.png" "$work/outside.png" >&2 ||
    fail "the sandbox's thumbnail of '$name' differs from the one made outside it"
  count=$((count + 1))
done
echo "ok: $count thumbnails made under bubblewrap as gnome-desktop runs the thumbnailer"

# gnome-desktop's own thumbnail factory, where its Python binding is installed: it
# finds the thumbnailer and the MIME type on XDG_DATA_DIRS and runs the command under
# its own bubblewrap (with its seccomp filter), which sees only /usr: this build's
# programs are lent to /usr/local/bin in a mount namespace of the test's own.
if ! /usr/bin/python3 -c 'import gi; gi.require_version("GnomeDesktop", "3.0")' 2>/dev/null; then
  echo "note: gnome-desktop's own factory not tried: no python3-gi with gir1.2-gnomedesktop-3.0"
  exit 0
fi
# A sanitizer build's thumbnailer ends with 134 inside gnome-desktop's sandbox, where
# the plain build, the one file managers run, makes its pictures.
if grep -q -a __asan_init "$CURVEVIEW_BIN/$program"; then # GCC links its runtime, clang builds it in
  echo "note: gnome-desktop's own factory not tried: a sanitizer build does not run in its sandbox"
  exit 0
fi
if ! unshare -m --propagation private true 2>/dev/null; then
  echo "note: gnome-desktop's own factory not tried: no mount namespace can be made here"
  exit 0
fi
share=$work/share
mkdir -p "$share/mime/packages" "$share/thumbnailers" "$work/home"
cp "$CURVEVIEW_MIME_XML" "$share/mime/packages/"
cp "$CURVEVIEW_THUMBNAILER" "$share/thumbnailers/"
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the type"
cat >"$work/factory.py" <<'EOF'
import sys, gi
gi.require_version("GnomeDesktop", "3.0")
from gi.repository import GnomeDesktop, Gio
factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.LARGE)
for path in sys.argv[1:]:
    file = Gio.File.new_for_path(path)
    mime = file.query_info("standard::content-type", 0, None).get_content_type()
    if mime != "image/x-curveview-drawing-" + path[-2:]:
        sys.exit(f"{path} is seen as {mime}")
    factory.generate_thumbnail(file.get_uri(), mime, None).savev(path + ".gnome.png", "png", [], [])
EOF
names=("ELLISSE.C92" "folium piccolo.b12" "Lemnisca.q31")
HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share \
  XDG_DATA_DIRS=$share:/usr/share unshare -m --propagation private /bin/sh -c '
    mount --bind "$1" /usr/local/bin && shift && exec timeout 60 /usr/bin/python3 "$@"' \
  sh "$CURVEVIEW_BIN" "$work/factory.py" "${names[@]/#/$dir/}" >"$work/factory.log" 2>&1 ||
  { cat "$work/factory.log" >&2; fail "gnome-desktop's factory made no thumbnails"; }
for name in "${names[@]}"; do
  "$CURVEVIEW_BIN/$program" --size 256 "$dir/$name" "$work/outside.png" || fail "no thumbnail of '$name' outside"
  differ=$(compare -metric AE "$dir/$name.gnome.png" "$work/outside.png" null: 2>&1) || true
  [[ $differ == 0 ]] || fail "gnome-desktop's thumbnail of '$name' differs from the thumbnailer's in $differ pixels"
done
echo "ok: gnome-desktop's factory made ${#names[@]} thumbnails through the sandboxed thumbnailer"
