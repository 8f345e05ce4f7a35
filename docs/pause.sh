#!/bin/sh
# Regenerates the pause overlay pictures (docs/pause_overlay_1280x720.png and _720x1560.png) and
# the interface at --ui-scale 1 and 2 (docs/ui_scale_1x.png, docs/ui_scale_2x.png). The bot first
# plays headless for a few minutes, so the harbour behind is a lived-in one.
# Usage: docs/pause.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 240 --data-dir "$work/data" >/dev/null 2>&1
shoot() {
    out="$1"
    shift
    rm -rf "$work/run" && cp -r "$work/data" "$work/run"
    "$portivo" --offscreen --seed 2 --data-dir "$work/run" --screenshot "$root/docs/$out" "$@" >/dev/null 2>&1
    echo "wrote $root/docs/$out"
}
for size in 1280x720 720x1560; do
    shoot "pause_overlay_$size.png" --window "$size" --frames 300 --show-page pause
done
for scale in 1 2; do
    shoot "ui_scale_${scale}x.png" --window 1280x720 --frames 120 --ui-scale "$scale"
done
