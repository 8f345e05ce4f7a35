#!/bin/sh
# Regenerates the treasure chest pictures under docs/: a chest on an emptied pallet, its offer,
# the advert a rewarded video plays on, and the reveal, on a wide screen (1280x720) and on a
# phone held upright (720x1560). The picture test draws them offscreen from the real game scene.
# Usage: docs/chest.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build/release}"
"$build/tests/game/scenarios/game_treasure_picture_test" >/dev/null
for what in deck offer advert reveal; do
    for size in 1280x720 720x1560; do
        cp "$build/chest_${what}_${size}.png" "$root/docs/chest_${what}_${size}.png"
        echo "wrote $root/docs/chest_${what}_${size}.png"
    done
done
