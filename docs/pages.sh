#!/bin/sh
# Regenerates the pictures of the pages: the main menu and the level-complete page, on a 16:9
# screen (1280x720) and on a phone held upright (720x1560). The bot first plays headless for a
# few minutes, so the harbour behind the pages is a lived-in one and the coin label has money.
# Usage: docs/pages.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 240 --data-dir "$work/data" >/dev/null 2>&1
for size in 1280x720 720x1560; do
    for page in menu complete; do
        cp -r "$work/data" "$work/run"
        "$portivo" --offscreen --window "$size" --seed 2 --frames 330 --show-page "$page" --data-dir "$work/run" \
            --screenshot "$root/docs/page_${page}_${size}.png" >/dev/null 2>&1
        rm -rf "$work/run"
        echo "wrote $root/docs/page_${page}_${size}.png"
    done
done
