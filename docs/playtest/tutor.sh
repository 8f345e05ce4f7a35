#!/bin/sh
# Regenerates the tutorial beats under docs/playtest/, at 1280x720 and at 720x1560, offscreen:
#   1-arrow          the start: the arrow over the starting money
#   1-arrow-on-zone  the player paying at the practice zone, under the arrow
#   1-arrow-pile     a restart on the ship step: the cargo to pick up
#   2-hint           a restart on the first worker with too little money
#   3-edge-pointer   a full load on the back, the truck's zone out of view
#   6-next-harbour   every pier open: the way to the next harbour
# The restarts play from saves the autoplay bot makes headless; the last one is such a save with
# the pier progress raised to its end (portivo-save dump / pack).
# Usage: docs/playtest/tutor.sh before|after [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
tag="${1:-after}"
build="${2:-$root/build/release}"
portivo="$build/app/portivo"
saves="$build/tools/portivo-save/portivo-save"
out="$root/docs/playtest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bot() {  # NAME SECONDS: a save from the bot's play
    "$portivo" --headless --clean-start --autoplay --seed 1 --sim-seconds "$2" --data-dir "$work/$1" >/dev/null 2>&1
}
shot() {  # NAME FRAMES SAVE|- [options]
    name=$1 frames=$2 save=$3
    shift 3
    for size in 1280x720 720x1560; do
        rm -rf "$work/run"
        if [ "$save" != - ]; then cp -r "$work/$save" "$work/run"; else mkdir -p "$work/run"; fi
        "$portivo" --offscreen --seed 1 --window "$size" --data-dir "$work/run" --frames "$frames" \
            --screenshot "$out/$name-$tag-$size.png" "$@" >/dev/null 2>&1
        echo "wrote $out/$name-$tag-$size.png"
    done
}

bot ship 6
bot worker 40
bot late 1300
"$saves" dump "$work/late/save" > "$work/late.json" 2>/dev/null || true
python3 - "$work/late.json" <<'PY'
import json, sys
path = sys.argv[1]
save = json.load(open(path))
# The pier progress is the only upgrade at level 3 by then; one more opens the last pier.
for r in save["records"]:
    if r["class"] == "UpgradeSavableObject" and r["fields"].get("upgradeLevel") == 3:
        r["fields"]["upgradeLevel"] = 4
json.dump(save, open(path, "w"))
PY
"$saves" pack "$work/late.json" "$work/late/save" >/dev/null
rm -f "$work/late/save.bak" "$work/late/save.bak.sum"

shot 1-arrow 60 - --clean-start
shot 1-arrow-on-zone 230 - --clean-start --autoplay
shot 1-arrow-pile 360 ship
shot 2-hint 300 worker
shot 3-edge-pointer 1500 - --clean-start --autoplay
shot 6-next-harbour 90 late
