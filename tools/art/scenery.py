#!/usr/bin/env python3
"""Writes the two harbours' scenery templates (assets/templates/harbour/scenery_N.json): the
land behind the road with warehouses, container stacks and portal cranes, wooded hills behind
it and across the sea, foam along the water line and buoys off the pier heads; and what moves
round them (traffic_N.json): boats passing far out or trawling, gulls wheeling. Each harbour's land reaches only as far as its piers (counted from its progress data).
Level 2 uses the dusk palette's models and the other side's layout so the second harbour reads
as another place. Plain Python: tools/art/scenery.py
"""

import json
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SPACING = 50.0       # piers stand 50 m apart along +Z
FOAM_Y = -0.55       # just over the sea's surface (y = -0.6)
FOAM_LEN = 50.0      # models/shore_foam.glb's length along its wall


def piers_of(level):
    """How many piers the harbour builds: one per stage of its progress data."""
    path = os.path.join(ROOT, "assets", "data", "upgrades", f"seaport_progress_{level}.json")
    with open(path) as f:
        return len(json.load(f)["fields"]["upgrades"])


def model(name, path, pos, size, rot=None, shadows=True, scale=None):
    o = {"name": name, "position": [round(v, 3) for v in pos]}
    if rot:
        o["rotation"] = list(rot)
    if scale:
        o["scale"] = [round(v, 4) for v in scale]
    fields = {"model": path, "size": list(size)}
    if not shadows:
        fields["castShadows"] = False
    o["components"] = [{"type": "ModelRenderer", "fields": fields}]
    return o


def box(name, pos, scale, colour):
    return {"name": name, "position": list(pos), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": {"primitive": "Box", "color": list(colour),
                                                               "castShadows": False}}]}


def foam(name, x, z, length, facing):
    """Foam along a wall at (x, z) whose face looks toward FACING ("-x", "+x", "-z" or "+z")."""
    turn = {"-x": 0, "+x": 180, "+z": 90, "-z": -90}[facing]
    return model(name, "models/shore_foam.glb", (x, FOAM_Y, z), (2.4, 0.05, length), rot=(0, turn, 0),
                 shadows=False, scale=(1, 1, length / FOAM_LEN))


def scenery(level):
    dusk = level == 2
    sfx = "_dusk" if dusk else ""
    rng = random.Random(level)
    piers = piers_of(level)
    last = SPACING * (piers - 1)
    # The land behind the road ends with the quay's last apron: past it there is only the causeway.
    z0, z1 = -40.0, last + 25.0
    kids = [box("Backland", (46.0, -0.5, (z0 + z1) / 2), (48.0, 1.0, z1 - z0),
                (0.62, 0.58, 0.52) if dusk else (0.7, 0.68, 0.64))]
    # Hills close the view behind the land, and a far shore across the sea (in the fog).
    span = z1 - z0 + 60.0
    kids.append(model("Hills", f"models/hills{sfx}.glb", (68.0, 0.0, (z0 + z1) / 2), (60, 26, span),
                      shadows=False, scale=(1, 1, span / 320.0)))
    kids.append(model("Far Shore", f"models/hills{sfx}.glb", (-280.0, 0.0, last / 2), (60, 26, 320),
                      rot=(0, 180, 0), shadows=False, scale=(1.0, 1.3, 1.6)))
    # Foam where the sea meets stone: the quay's face, the causeways' sides, the land's ends.
    for k in range(piers):
        kids.append(foam(f"Quay Foam {k}", 0.0, k * SPACING, SPACING, "-x"))
    kids.append(foam("Causeway Foam West", 10.0, -112.5, 175.0, "-x"))
    kids.append(foam("Causeway Foam East", 20.0, -112.5, 175.0, "+x"))
    kids.append(foam("Quay End Foam West", 10.0, last + 41.5, 33.0, "-x"))
    kids.append(foam("Quay End Foam East", 20.0, last + 41.5, 33.0, "+x"))
    kids.append(foam("Land Foam Start", 46.0, z0, 48.0, "-z"))
    kids.append(foam("Land Foam End", 46.0, z1, 48.0, "+z"))
    kids.append(foam("Hills Foam Start", 69.3, z0 - 15.0, 30.0, "-x"))
    kids.append(foam("Hills Foam End", 69.3, z1 + 15.0, 30.0, "-x"))
    for k in range(piers):
        zc = k * SPACING
        # Warehouses face the road; containers and a crane stand between them.
        first, second = (-12.0, 12.0) if not dusk else (12.0, -12.0)
        kids.append(model(f"Warehouse {k}", f"models/warehouse{sfx}.glb", (31.5, 0.0, zc + first), (16, 8.5, 12)))
        kids.append(model(f"Containers {k}", f"models/container_stack{sfx}.glb", (31.0, 0.0, zc + second),
                          (13, 5.4, 7.6), rot=(0, 180 if (k + level) % 2 else 0, 0)))
        kids.append(model(f"Crane {k}", f"models/harbour_crane{sfx}.glb", (27.0, 0.0, zc + 25.0), (9, 16, 7)))
        # Buoys mark the fairway off the pier heads, red to port and green to starboard.
        kids.append(model(f"Buoy {k} Red", "models/buoy_red.glb", (-100.0, -0.6, zc + 22.0), (1.2, 2.6, 1.2),
                          shadows=False))
        kids.append(model(f"Buoy {k} Green", "models/buoy_green.glb", (-100.0, -0.6, zc - 22.0), (1.2, 2.6, 1.2),
                          shadows=False))
    if dusk:
        # Evening: the quay road's lamps are lit along the land's edge as well.
        for k in range(piers * 2):
            kids.append(model(f"Road Lamp {k}", "models/lamp_post.glb", (22.5, 0.0, -20.0 + k * 25.0), (1, 4.6, 0.4)))
    return {"name": f"Harbour {level} Scenery", "children": kids}


def mover(name, path, size, motion, shadows=False, scale=None):
    o = model(name, path, (0.0, 0.0, 0.0), size, shadows=shadows, scale=scale)
    o["components"].append({"type": "ScenicMotion", "fields": motion})
    return o


def traffic(level):
    """Boats passing far out beyond the ships' waiting berths (their sterns reach x = -180),
    fishing boats that come in between the ships' lanes and turn round off the pier heads (two
    of them right in to the quay), one
    trawling in open water past the harbour's end, and gulls wheeling over the water. Every loop
    keeps clear of the ships' lanes (a pier's ship lies at z 7.5..16.5 beside it)."""
    rng = random.Random(10 + level)
    piers = piers_of(level)
    last = SPACING * (piers - 1)
    kids = []
    boat = ("models/boat.glb", (6.5, 3.5, 2))
    lanes = (-200.0, -222.0, -244.0) if level == 1 else (-205.0, -235.0)
    for i, x in enumerate(lanes):
        kids.append(mover(f"Passing Boat {i}", *boat, {
            "from": [x, -0.6, -420.0], "to": [x, -0.6, last + 420.0], "turnRadius": 8.0,
            "speed": round((3.0 + rng.random() * 2.0) * (1 if i % 2 else -1), 2),
            "phase": round(rng.random() * 300.0, 1), "bob": 0.06}))
    channels = [-32.0] + [k * SPACING + 31.0 for k in range(0, piers, 2)]
    for i, z in enumerate(channels):
        inner, outer = (-60.0 if z < 0 else -112.0), -420.0
        k = round((z - 31.0) / SPACING)
        if z > 0 and k in (0, 2):
            # Beyond the first and third piers' ships a boat comes in to the quay's face and
            # back on a shorter loop, so the game's camera over a pier or its quay sees it now
            # and then (both legs between the ship's lane and the next pier's deck, or the
            # breakwater's rocks at the quay's end, 4 m off).
            z, inner, outer = k * SPACING + 27.0, -14.0, -300.0
        kids.append(mover(f"Fishing Boat {i}", *boat, {
            "from": [inner, -0.6, z], "to": [outer, -0.6, z], "turnRadius": 6.0,
            "speed": round(3.5 + rng.random(), 2), "phase": round(rng.random() * 200.0, 1), "bob": 0.06}))
    kids.append(mover("Trawler", *boat, {
        "from": [-165.0, -0.6, last + 135.0], "to": [-165.0, -0.6, last + 135.0], "turnRadius": 55.0,
        "speed": -2.5, "phase": round(rng.random() * 100.0, 1), "bob": 0.06}))
    # Gulls: small and plain (the bonus seagull is the big one), high over the water by the piers.
    for i in range(3):
        k = min(i * 2, piers - 1)
        c = [-22.0 - 14.0 * i, 11.0 + 2.0 * i, k * SPACING + 27.0]
        kids.append(mover(f"Gull {i}", "models/gull.glb", (1.4, 0.3, 1.0), {
            "from": c, "to": c, "turnRadius": 9.0 + 3.0 * i, "speed": 6.0 if i % 2 == 0 else -6.0,
            "phase": round(rng.random() * 20.0, 1), "bob": 0.5, "bank": 18.0, "headingYaw": 90.0},
            scale=(0.3, 0.3, 0.3)))
    return {"name": f"Harbour {level} Traffic", "children": kids}


def main():
    folder = os.path.join(ROOT, "assets", "templates", "harbour")
    os.makedirs(folder, exist_ok=True)
    for level in (1, 2):
        for kind, build in (("scenery", scenery), ("traffic", traffic)):
            with open(os.path.join(folder, f"{kind}_{level}.json"), "w") as f:
                json.dump(build(level), f, indent=1)
                f.write("\n")


main()
