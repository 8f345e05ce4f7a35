#!/bin/sh
# Regenerates docs/level1.png: level 1 with its second pier bought, seen from high above the
# first two piers. The autoplay bot plays headless (through the first level's tutorial) until the
# second pier is open; the picture is then taken offscreen from that save with the camera held
# over the harbour (a copy of the game scene with a fixed camera point; the game's own camera
# follows the dock worker closely).
# Usage: docs/level1.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 420 --data-dir "$work/data" >/dev/null 2>&1
cp -r "$root/assets" "$work/assets"
python3 - "$work/assets/scenes/game.json" <<'PY'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
camera = next(o for o in scene["objects"] if o["name"] == "Main Camera")
camera["rotation"] = [58, 0, 0]
camera["overrides"] = [{"type": "CameraBehavior", "fields": {
    "offsert": [-5, 31, -26], "focusCameraPosition": [-14, 78, -24], "focusMultiplier": 1}}]
json.dump(scene, open(path, "w"), indent=1)
PY
PORTIVO_ASSETS="$work/assets" "$portivo" --offscreen --seed 2 --frames 420 --data-dir "$work/data" \
    --screenshot "$root/docs/level1.png" >/dev/null 2>&1
echo "wrote $root/docs/level1.png"
