#!/bin/sh
# Regenerates docs/store_1280x720.png and docs/store_720x1560.png: the store page as a player
# meets it after 25 minutes of play. The autoplay bot plays headless until it has bought a hat
# through the store (it shops from its fifth minute); the page is then opened offscreen from
# that save, the 3D preview wearing the hat bought.
# Usage: docs/store.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 1500 --data-dir "$work/data" >/dev/null 2>&1
for size in 1280x720 720x1560; do
    rm -rf "$work/copy" && cp -r "$work/data" "$work/copy"
    "$portivo" --offscreen --window "$size" --frames 100 --data-dir "$work/copy" --show-page store \
        --screenshot "$root/docs/store_$size.png" >/dev/null 2>&1
    echo "wrote $root/docs/store_$size.png"
done
