#!/usr/bin/env bash
# The thumbnailer as GNOME's file chooser and Nautilus run it: gnome-desktop starts
# the .thumbnailer's command under bubblewrap, with /usr read-only, no network, a
# fresh /tmp, and the drawing copied in as /tmp/gnome-desktop-file-to-thumbnail.EXT
# (its own extension kept), the picture to be written in /tmp. The picture must come
# out as it does outside the sandbox.
source "$(dirname "$0")/lib.sh"
: "${CURVEVIEW_SOURCE:?CURVEVIEW_SOURCE must name the source tree}"
command -v bwrap >/dev/null || fail "bwrap is missing (bubblewrap, scripts/packages/test.txt)"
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
exec_line=$(sed -n 's/^Exec=//p' "$CURVEVIEW_SOURCE/data/curveview.thumbnailer")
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
