#!/bin/sh
# Regenerates docs/screenshot_1280x720.png, the picture the software centres show (named in
# dist/linux/io.github.portivo.Portivo.metainfo.xml): the autoplay bot plays headless until the
# second pier is open, then the game is drawn offscreen from that save with its own camera.
# Usage: docs/screenshot.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 420 --data-dir "$work/data" >/dev/null 2>&1
"$portivo" --offscreen --window 1280x720 --seed 2 --frames 90 --data-dir "$work/data" \
    --screenshot "$root/docs/screenshot_1280x720.png" >/dev/null 2>&1
echo "wrote $root/docs/screenshot_1280x720.png"
