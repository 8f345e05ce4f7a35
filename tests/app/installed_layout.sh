#!/usr/bin/env bash
# The game as installed (bin/ + share/portivo/), run from another folder with no hint where its
# data is: it plays 60 frames and saves, the installed portivo-save reads that save; without its
# data folder it says where it looked and exits 1.
# Usage: installed_layout.sh ROOT               (ROOT holds bin/ and share/: an unpacked package's usr/)
#        installed_layout.sh --install BUILD     (installs BUILD into a temporary prefix first)
# The temporary folder lies outside the build tree, where a built game would find the sources.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/portivo-installed.XXXXXX")
fail() { echo "FAIL: $*"; echo "(files kept in $work)"; exit 1; }
if [ "$1" = "--install" ]; then
    cmake --install "$2" --prefix "$work/root" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
    root=$work/root
else
    root=$1
fi
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/home-data XDG_CACHE_HOME=$work/cache SDL_AUDIODRIVER=dummy
unset PORTIVO_ASSETS

[ -x "$root/bin/portivo" ] || fail "no $root/bin/portivo"
[ -d "$root/share/portivo/scenes" ] || fail "no $root/share/portivo/scenes"
for f in doc/portivo/LICENSE doc/portivo/LICENSE-DejaVu.txt doc/portivo/THIRD-PARTY.txt man/man6/portivo.6 man/man1/portivo-save.1 \
         applications/io.github.portivo.Portivo.desktop metainfo/io.github.portivo.Portivo.metainfo.xml \
         icons/hicolor/512x512/apps/io.github.portivo.Portivo.png; do
    [ -f "$root/share/$f" ] || fail "no $root/share/$f"
done

out=$(cd / && "$root/bin/portivo" --headless --frames 60 --clean-start --data-dir "$work/data" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "the installed game exited $rc: $out"
[ -f "$work/data/save" ] || fail "no save written: $out"
dump=$(cd / && "$root/bin/portivo-save" dump "$work/data/save" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "portivo-save dump exited $rc: $dump"
grep -q '"levelId"' <<<"$dump" || fail "portivo-save printed no save: $dump"

# The data folder gone: one message naming where it looked, exit code 1.
mv "$root/share/portivo" "$root/share/portivo.away"
out=$(cd / && "$root/bin/portivo" --headless --frames 5 --data-dir "$work/data" 2>&1)
rc=$?
paths=$(cd / && "$root/bin/portivo" --print-paths 2>&1)
prc=$?
mv "$root/share/portivo.away" "$root/share/portivo"
[ $prc -eq 1 ] || fail "--print-paths without the data exited $prc: $paths"
grep -qF "$root/share/portivo" <<<"$paths" || fail "--print-paths without the data does not say where it looked: $paths"
[ $rc -eq 1 ] || fail "without its data the game exited $rc: $out"
grep -q "cannot find the game's data folder" <<<"$out" || fail "no message about the data folder: $out"
grep -qF "$root/share/portivo" <<<"$out" || fail "the message does not name $root/share/portivo: $out"
if grep -q "source tree" <<<"$out"; then fail "an installed game looked in the source tree: $out"; fi
rm -rf "$work"
echo "ok"
