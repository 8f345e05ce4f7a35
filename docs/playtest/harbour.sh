#!/bin/sh
# Regenerates the harbour pictures under docs/playtest/: the game camera following the dock
# worker (4-camera), a truck leaving along the road (5-trucks), the walkway's corners and the
# gangway (4-walkway) and the quay's two ends (6-quay-end, 6-quay-start), on a wide screen
# (1280x720) and on a phone held upright (720x1560). The autoplay bot plays headless until the
# second pier is open; the pictures are then taken offscreen from that save, the fixed views
# with a copy of the game scene whose camera is held at a point.
# Usage: docs/playtest/harbour.sh [build folder] [tag]   (default: build/release, after)
# ONLY="4-camera 5-trucks" takes only those pictures.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
tag="${2:-after}"
assets="${PORTIVO_ASSETS:-$root/assets}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PORTIVO_ASSETS="$assets" "$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 420 \
    --data-dir "$work/data" >/dev/null 2>&1

# shot NAME SIZE FRAMES [PITCH X Y Z]: the game camera, or one held at (X, Y, Z) looking down PITCH.
shot() {
    case " ${ONLY:-$1} " in *" $1 "*) ;; *) return 0 ;; esac
    rm -rf "$work/assets" "$work/run"
    cp -r "$assets" "$work/assets"
    cp -r "$work/data" "$work/run"
    if [ -n "$4" ]; then
        python3 - "$work/assets/scenes/game.json" "$4" "$5" "$6" "$7" <<'PY'
import json, sys
path, pitch, x, y, z = sys.argv[1], *map(float, sys.argv[2:])
scene = json.load(open(path))
camera = next(o for o in scene["objects"] if o["name"] == "Main Camera")
camera["rotation"] = [pitch, 0, 0]
for o in camera.get("overrides", []):
    if o["type"] == "CameraBehavior":
        o["fields"].update({"focusCameraPosition": [x, y, z], "focusMultiplier": 1})
        o["fields"].pop("visibleWidth", None)
json.dump(scene, open(path, "w"), indent=1)
PY
    fi
    PORTIVO_ASSETS="$work/assets" "$portivo" --offscreen --window "$2" --seed 2 --frames "$3" \
        --data-dir "$work/run" --screenshot "$root/docs/playtest/$1-$tag-$2.png" >/dev/null 2>&1
    echo "wrote docs/playtest/$1-$tag-$2.png"
}
for size in 1280x720 720x1560; do
    shot 4-camera "$size" 240
    shot 4-walkway "$size" 120 62 -8 34 -18
    shot 5-trucks "$size" "${TRUCK_FRAMES:-150}" 55 14 36 -22
    shot 6-quay-end "$size" 120 45 8 34 188
    shot 6-quay-start "$size" 120 50 11 34 -60
done
# A truck leaving along the road and coming back, drawn by the picture test with the game camera.
if [ "$tag" = after ] && [ -z "$ONLY" ]; then
    build="${1:-$root/build/release}"
    "$build/tests/game/scenarios/game_harbour_layout_picture_test" >/dev/null
    for what in leaving returning; do
        for size in 1280x720 720x1560; do
            cp "$build/harbour_truck_${what}_${size}.png" "$root/docs/playtest/5-trucks-$what-after-$size.png"
            echo "wrote docs/playtest/5-trucks-$what-after-$size.png"
        done
    done
fi
