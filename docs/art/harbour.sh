#!/bin/sh
# Retakes the pictures of the harbour's models under docs/art/: level 1 with every pier open,
# a ship at its pier, the dock worker carrying cargo close up, and level 2, each at 1280x720 and
# 720x1560. Saves come from bench/app/portivo_full_harbour_save (everything in level 1 bought)
# and from the bot playing on from it into level 2.
# Usage: docs/art/harbour.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build/release}"
portivo="$build/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/app/portivo_full_harbour_save" "$work/full" >/dev/null
cp -r "$work/full" "$work/level2"
"$portivo" --headless --autoplay --seed 1 --sim-seconds 900 --data-dir "$work/level2" \
    --assets-dir "$root/assets" >/dev/null 2>&1 || true

# shot NAME SAVE SIZE FRAMES [PITCH X Y Z]: the last four hold the camera over a point.
# CLOSE=1: the bot plays and the camera follows the dock worker from close by.
shot() {
    rm -rf "$work/assets" "$work/run"
    cp -r "$root/assets" "$work/assets"
    cp -r "$work/$2" "$work/run"
    if [ -n "$5" ]; then
        python3 - "$work/assets/scenes/game.json" "$5" "$6" "$7" "$8" <<'PY'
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
    bot=""
    if [ -n "$CLOSE" ]; then
        bot="--autoplay"
        python3 - "$work/assets/scenes/game.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
camera = next(o for o in scene["objects"] if o["name"] == "Main Camera")
for o in camera.get("overrides", []):
    if o["type"] == "CameraBehavior":
        o["fields"]["offsert"] = [0, 8, -7.5]
        o["fields"].pop("visibleWidth", None)
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY
    fi
    PORTIVO_ASSETS="$work/assets" "$portivo" --offscreen $bot --window "$3" --seed 3 --frames "$4" \
        --data-dir "$work/run" --screenshot "$root/docs/art/$1-$3.png" >/dev/null 2>&1
    echo "wrote docs/art/$1-$3.png"
}
for size in 1280x720 720x1560; do
    x=-12; [ "$size" = 720x1560 ] && x=4   # an upright screen sees a narrow strip: keep the quay in it
    shot level1-every-pier full "$size" 200 56 "$x" 88 70
    shot ship-at-pier full "$size" 60 50 -30 30 -20
    CLOSE=1 shot worker-carrying full "$size" 1200
    shot level2 level2 "$size" 200 55 "$x" 60 -15
done
