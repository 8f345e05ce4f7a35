#!/usr/bin/env bash
# The files a desktop reads: the menu entry and the software centre's metainfo pass their
# validators, and the committed icons are what portivo-spritegen draws today, at every size.
# Usage: desktop_files.sh SOURCE_DIR SPRITEGEN
set -u
src=$1
spritegen=$2
dist=$src/dist/linux
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

out=$(desktop-file-validate "$dist/io.github.portivo.Portivo.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
out=$(appstreamcli validate --no-net --explain "$dist/io.github.portivo.Portivo.metainfo.xml" 2>&1) || fail "metainfo: $out"
grep -q "$(sed -n 's|.*/\(docs/[^<]*\.png\)<.*|\1|p' "$dist/io.github.portivo.Portivo.metainfo.xml")" <<<"$(cd "$src" && ls docs/*.png)" ||
    fail "the metainfo's screenshot is not a picture under docs/"

work=$(mktemp -d "${TMPDIR:-/tmp}/portivo-icons.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets"
"$spritegen" "$work/assets" "$work/icons" >/dev/null 2>&1 || fail "portivo-spritegen failed"
for size in 16 24 32 48 64 128 256 512; do
    icon=${size}x${size}/apps/io.github.portivo.Portivo.png
    [ -f "$dist/icons/$icon" ] || fail "no icon $icon"
    cmp -s "$work/icons/$icon" "$dist/icons/$icon" || fail "$icon is not what portivo-spritegen draws (run it again)"
done
echo "ok"
