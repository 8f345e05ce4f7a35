#!/bin/sh
# Rebuilds every model under assets/models/ from its script, then assets/models/budgets.json and,
# with --sheet, the contact sheet docs/art/models.png. Needs Blender (Debian: blender, python3-numpy).
#   tools/art/build-all.sh [--sheet] [name ...]     (names: only those models)
set -eu
cd "$(dirname "$0")/../.."
ART=tools/art
OUT=assets/models
JOBS=${JOBS:-6}
sheet=no
if [ "${1:-}" = "--sheet" ]; then sheet=yes; shift; fi

# name script options...
MODELS=$(cat <<'LIST'
player character.py kind=player
worker character.py kind=worker
driver_trolley character.py kind=driver_trolley
driver_forklift character.py kind=driver_forklift
trolley vehicles.py kind=trolley
forklift vehicles.py kind=forklift
drone vehicles.py kind=drone
chest props.py kind=chest
money_bill props.py kind=money_bill
coffee_point props.py kind=coffee_point
seagull props.py kind=seagull
warehouse harbour.py kind=warehouse
warehouse_dusk harbour.py kind=warehouse palette=dusk
harbour_crane harbour.py kind=harbour_crane
harbour_crane_dusk harbour.py kind=harbour_crane palette=dusk
container_stack harbour.py kind=container_stack
container_stack_dusk harbour.py kind=container_stack palette=dusk
lighthouse harbour.py kind=lighthouse
buoy_red harbour.py kind=buoy colour=red
buoy_green harbour.py kind=buoy colour=green
lamp_post harbour.py kind=lamp_post
bollard harbour.py kind=bollard
tyre harbour.py kind=tyre
boat harbour.py kind=boat
dock_part harbour.py kind=dock_part
dock_part_head harbour.py kind=dock_part head=1
hills harbour.py kind=hills
hills_dusk harbour.py kind=hills palette=dusk
shore_foam harbour.py kind=shore_foam
quay_apron harbour.py kind=quay_apron
gull harbour.py kind=gull
breakwater_start harbour.py kind=breakwater layout=tools/art/layouts/breakwater_start.json
breakwater_end harbour.py kind=breakwater layout=tools/art/layouts/breakwater_end.json
causeway_start harbour.py kind=causeway length=175
causeway_end harbour.py kind=causeway length=33
turning_place harbour.py kind=turning_place
dock_corner harbour.py kind=dock_corner
dock_corner_near harbour.py kind=dock_corner side=near
hat_beanie hats.py kind=beanie
hat_captain_hat hats.py kind=captain_hat
hat_chef_toque hats.py kind=chef_toque
hat_cowboy_hat hats.py kind=cowboy_hat
hat_crown hats.py kind=crown
hat_hard_hat hats.py kind=hard_hat
hat_sailor_cap hats.py kind=sailor_cap
hat_straw_hat hats.py kind=straw_hat
hat_top_hat hats.py kind=top_hat
hat_tricorn hats.py kind=tricorn
hat_viking_helmet hats.py kind=viking_helmet
ship_1 ship.py level=1
ship_2 ship.py level=2
ship_3 ship.py level=3
truck_1 truck.py level=1
truck_2 truck.py level=2
truck_3 truck.py level=3
box cargo.py kind=box
ice_cream cargo.py kind=ice_cream
clock cargo.py kind=clock
kivi cargo.py kind=kivi
apple cargo.py kind=apple
banana cargo.py kind=banana
cherry cargo.py kind=cherry
fish cargo.py kind=fish
gift_box cargo.py kind=gift_box
grape cargo.py kind=grape
lemon cargo.py kind=lemon
orange cargo.py kind=orange
pizza cargo.py kind=pizza
pumpkin cargo.py kind=pumpkin
shoe cargo.py kind=shoe
tomato cargo.py kind=tomato
orvanta cargo.py kind=orvanta
LIST
)

WANTED="$*"
mkdir -p "$OUT"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "$MODELS" | while read -r name script opts; do
    [ -n "$name" ] || continue
    if [ -z "$WANTED" ] || echo " $WANTED " | grep -q " $name "; then
        echo "$name $script $opts"
    fi
done | xargs -P "$JOBS" -L 1 sh -c '
    name=$1 script=$2; shift 2
    out=$(blender -b --factory-startup -P "'"$ART"'/models/$script" -- "'"$OUT"'/$name.glb" "$@" 2>&1) || {
        echo "$out" | grep -v "^$" | tail -20 >&2; echo "FAILED $name" >&2; exit 1; }
    echo "$out" | grep "^PORTIVO-MODEL "
' sh >"$log"

python3 - "$OUT/budgets.json" "$log" <<'PY'
import json, os, sys
path, log = sys.argv[1], sys.argv[2]
budgets = json.load(open(path)) if os.path.exists(path) else {}
for line in open(log):
    _, name, tris, budget = line.split()
    budgets[name + ".glb"] = int(budget)
    print(f"{name:24s} {int(tris):6d} / {budget}")
present = {f for f in os.listdir(os.path.dirname(path)) if f.endswith(".glb")}
budgets = {k: v for k, v in sorted(budgets.items()) if k in present}
with open(path, "w") as f:
    json.dump(budgets, f, indent=2)
    f.write("\n")
PY

if [ "$sheet" = yes ]; then
    mkdir -p docs/art
    blender -b --factory-startup -P "$ART/contact_sheet.py" -- docs/art/models.png $(ls "$OUT"/*.glb) >/dev/null 2>&1
    echo "docs/art/models.png"
fi
