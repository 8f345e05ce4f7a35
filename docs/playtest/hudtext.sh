#!/bin/sh
# Remakes the HUD and price-tag pictures of docs/playtest/ at 1280x720 and 720x1560:
#   2-counter-after-*     the money counter at 91.1K and 2.14B (a save with that much money)
#   2-labels-*            outlined labels over the harbour (before: the labels' old assets)
#   2-pickup-after-*      money collected from the stack: the counter pops, "+1.5K" rises
#   2-seagull-after-*     the seagull's offer with its banknote before the amount
#   3-price-tags-*        price tags with the picture of what they sell (before: old assets)
# The counter's and the seagull's "before" pictures came from the code of that time and are
# kept as taken. The bot plays headless first, so the harbour has a few upgrades bought.
# Usage: docs/playtest/hudtext.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build/release}"
portivo="$build/app/portivo"
shots="$build/tools/hudshots/portivo-hudshots"
save="$build/tools/portivo-save/portivo-save"
out="$root/docs/playtest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 5 --sim-seconds 2500 --data-dir "$work/play" >/dev/null 2>&1

# A copy of the save holding AMOUNT money.
with_money() {
    rm -rf "$work/$1"
    cp -r "$work/play" "$work/$1"
    "$save" dump "$work/$1/save" >"$work/$1.json"
    python3 - "$work/$1.json" "$2" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for record in doc["records"]:
    if record["class"] == "Currency.Save":
        record["fields"]["amount"] = int(sys.argv[2])
json.dump(doc, open(sys.argv[1], "w"))
PY
    rm -f "$work/$1"/save*
    "$save" pack "$work/$1.json" "$work/$1/save" >/dev/null
}

# The assets of the labels and tags as they were, for the "before" pictures.
cp -r "$root/assets" "$work/old-assets"
for f in templates/economy/purchase_zone.json templates/economy/practice_zone.json templates/economy/money_stack.json \
         templates/cars/truck_1.json templates/cars/truck_2.json templates/cars/truck_3.json templates/pier/pier.json \
         scenes/game.json; do
    git -C "$root" show 6643bc7:"assets/$f" >"$work/old-assets/$f"
done

shot() {   # NAME SCENE DATA SIZE [portivo options]
    name=$1 scene=$2 data=$3 size=$4
    shift 4
    rm -rf "$work/run"
    cp -r "$work/$data" "$work/run"
    "$shots" "$scene" "$out/$name-$size.png" --window "$size" --data-dir "$work/run" "$@" >/dev/null 2>&1
    echo "wrote $out/$name-$size.png"
}

with_money rich 91100
with_money richer 2140000000
for size in 1280x720 720x1560; do
    shot 2-counter-after plain rich "$size"
    shot 2-counter-after-2.14B plain richer "$size"
    shot 2-labels-before plain play "$size" --assets-dir "$work/old-assets"
    shot 2-labels-after plain play "$size"
    shot 2-pickup-after pickup:1500 rich "$size"
    shot 2-seagull-after seagull:1500 play "$size"
    shot 3-price-tags-before plain play "$size" --assets-dir "$work/old-assets"
    shot 3-price-tags-after plain play "$size"
done
