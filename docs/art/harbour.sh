#!/bin/sh
# Retakes the pictures of the harbour's models under docs/art/: level 1 with every pier open,
# a ship docking, the dock worker carrying cargo close up, level 2 with its worker and the road's
# turning place at the quay's far end, a fishing boat seen from the game's camera over a pier, each
# at 1280x720 and 720x1560 offscreen, and level 1 once more in a window under Xvfb. Saves come from
# bench/app/portivo_full_harbour_save (everything in level 1 bought), from that save with every
# pile emptied (ships restored empty sail in from sea) and from the bot playing on into level 2.
# Usage: docs/art/harbour.sh [build folder]   (default: build/release)
#        ONLY=name docs/art/harbour.sh        (only the pictures whose name starts so)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build/release}"
portivo="$build/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/app/portivo_full_harbour_save" "$work/full" >/dev/null
cp -r "$work/full" "$work/docking"
"$build/tools/portivo-save/portivo-save" dump "$work/full/save" >"$work/full.json" 2>/dev/null
python3 - "$work/full.json" <<'PY'
import json, sys
save = json.load(open(sys.argv[1]))
for record in save["records"]:
    if record["class"] == "ResourcePileSave":
        for key, value in record["fields"].items():
            if isinstance(value, list):
                record["fields"][key] = []
json.dump(save, open(sys.argv[1], "w"))
PY
rm -f "$work/docking/save"*
"$build/tools/portivo-save/portivo-save" pack "$work/full.json" "$work/docking/save" >/dev/null
cp -r "$work/full" "$work/level2"
"$portivo" --headless --autoplay --seed 1 --sim-seconds 900 --data-dir "$work/level2" \
    --assets-dir "$root/assets" >/dev/null 2>&1 || true

# shot NAME SAVE SIZE FRAMES [PITCH X Y Z [YAW]]: the last ones hold the camera at a point.
# FOLLOW=1: the bot plays and the game's camera follows the dock worker;
#   OFFSET="X Y Z" moves that camera nearer (the game's own is 0 24 -20.2).
# WINDOW=1: in a window under Xvfb instead of offscreen; the file name says so.
shot() {
    case "$1" in "${ONLY:-}"*) ;; *) return 0 ;; esac
    rm -rf "$work/assets" "$work/run"
    cp -r "$root/assets" "$work/assets"
    cp -r "$work/$2" "$work/run"
    scene="$work/assets/scenes/game.json"
    if [ -n "$5" ]; then
        python3 - "$scene" "$5" "$6" "$7" "$8" "${9:-0}" <<'PY'
import json, sys
path, pitch, x, y, z, yaw = sys.argv[1], *map(float, sys.argv[2:])
scene = json.load(open(path))
camera = next(o for o in scene["objects"] if o["name"] == "Main Camera")
camera["rotation"] = [pitch, yaw, 0]
for o in camera.get("overrides", []):
    if o["type"] == "CameraBehavior":
        o["fields"].update({"focusCameraPosition": [x, y, z], "focusMultiplier": 1})
        o["fields"].pop("visibleWidth", None)
json.dump(scene, open(path, "w"), indent=1)
PY
    fi
    bot=""
    if [ -n "$FOLLOW" ]; then bot="--autoplay"; fi
    if [ -n "$OFFSET" ]; then
        python3 - "$scene" $OFFSET <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
camera = next(o for o in scene["objects"] if o["name"] == "Main Camera")
for o in camera.get("overrides", []):
    if o["type"] == "CameraBehavior":
        o["fields"]["offsert"] = [float(v) for v in sys.argv[2:5]]
        o["fields"].pop("visibleWidth", None)
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY
    fi
    out="$root/docs/art/$1-$3.png"
    if [ -n "$WINDOW" ]; then
        out="$root/docs/art/$1-$3-window.png"
        PORTIVO_ASSETS="$work/assets" xvfb-run -a -s "-screen 0 ${3}x24" "$portivo" $bot --window "$3" \
            --seed 3 --frames "$4" --mute --data-dir "$work/run" --screenshot "$out" >/dev/null 2>&1
    else
        PORTIVO_ASSETS="$work/assets" "$portivo" --offscreen $bot --window "$3" --seed 3 --frames "$4" \
            --data-dir "$work/run" --screenshot "$out" >/dev/null 2>&1
    fi
    echo "wrote ${out#$root/}"
}
# An upright screen sees a narrow strip: it looks along the harbour from lower down, and at
# level 2 it follows the worker from nearer so that the worker stands out.
shot level1-every-pier full 1280x720 200 36 -70 62 -62 22
shot level1-every-pier full 720x1560 200 30 -28 40 -50 14
shot ship-docking docking 1280x720 220 24 8 16 12 -90
shot ship-docking docking 720x1560 150 26 10 20 12 -90
for size in 1280x720 720x1560; do
    FOLLOW=1 OFFSET="0 17 -15" shot worker-carrying full "$size" 1200
done
shot level2 level2 1280x720 200 36 -48 46 -48 24
shot quay-end full 1280x720 120 34 2 17 214 22
shot quay-end full 720x1560 120 30 15 11 226 0
shot quay-start full 1280x720 120 30 4 10 -38 40
shot quay-start full 720x1560 120 40 2 22 -48 35
# The game's own camera over the first pier's deck, 138 s in: a fishing boat comes in past the ship.
shot boat-passing full 1280x720 8280 50 -12 24 -16.2 0
shot boat-passing full 720x1560 8280 52 -16 36 -26 0
FOLLOW=1 OFFSET="0 19 -16" shot level2 level2 720x1560 800
WINDOW=1 shot level1-every-pier full 1280x720 200 36 -70 62 -62 22
