#!/bin/sh
# Regenerates the pictures of the keyboard / gamepad focus: the store walked down into its
# hats, the level-complete page's offer, the seagull's offer and the menu, each at 1280x720
# and on a phone held upright (720x1560). The bot first plays headless for a few minutes, so
# the harbour behind is a lived-in one.
# Usage: docs/focus.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
shots="${1:-$root/build/release}/tools/focusshots/portivo-focusshots"
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 240 --data-dir "$work/data" >/dev/null 2>&1
for size in 1280x720 720x1560; do
    for shot in "store down,down,right" "complete down" "seagull down" "menu right"; do
        set -- $shot
        cp -r "$work/data" "$work/run"
        "$shots" "$1" "$2" "$root/docs/focus_$1_$size.png" --window "$size" --seed 2 --data-dir "$work/run" >/dev/null 2>&1
        rm -rf "$work/run"
        echo "wrote $root/docs/focus_$1_$size.png"
    done
done
