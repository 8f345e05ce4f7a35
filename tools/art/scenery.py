#!/usr/bin/env python3
"""Writes the two harbours' scenery templates (assets/templates/harbour/scenery_N.json): the
land behind the road with warehouses, container stacks and portal cranes, wooded hills behind
it and across the sea, foam along the water line, buoys off the pier heads and fishing boats out
at sea. Each harbour's land reaches only as far as its piers (counted from its progress data).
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
    for i in range(4 if not dusk else 3):
        x = -125.0 - rng.random() * 40.0
        z = rng.random() * SPACING * max(piers, 2)
        kids.append(model(f"Boat {i}", "models/boat.glb", (x, -0.6, z), (6.5, 3.5, 2), rot=(0, rng.random() * 360, 0),
                          shadows=False))
    if dusk:
        # Evening: the quay road's lamps are lit along the land's edge as well.
        for k in range(piers * 2):
            kids.append(model(f"Road Lamp {k}", "models/lamp_post.glb", (22.5, 0.0, -20.0 + k * 25.0), (1, 4.6, 0.4)))
    return {"name": f"Harbour {level} Scenery", "children": kids}


def main():
    folder = os.path.join(ROOT, "assets", "templates", "harbour")
    os.makedirs(folder, exist_ok=True)
    for level in (1, 2):
        with open(os.path.join(folder, f"scenery_{level}.json"), "w") as f:
            json.dump(scenery(level), f, indent=1)
            f.write("\n")


main()
