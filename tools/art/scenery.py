#!/usr/bin/env python3
"""Writes the two harbours' scenery templates (assets/templates/harbour/scenery_N.json): the
land behind the road with warehouses, container stacks and portal cranes, buoys off the pier
heads and fishing boats out at sea. Level 2 uses the dusk palette's models and the other side's
layout so the second harbour reads as another place. Plain Python: tools/art/scenery.py
"""

import json
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PIERS = 5            # enough land for the longest harbour; piers stand 50 m apart along +Z
SPACING = 50.0


def model(name, path, pos, size, rot=None, shadows=True):
    o = {"name": name, "position": [round(v, 3) for v in pos]}
    if rot:
        o["rotation"] = list(rot)
    fields = {"model": path, "size": list(size)}
    if not shadows:
        fields["castShadows"] = False
    o["components"] = [{"type": "ModelRenderer", "fields": fields}]
    return o


def box(name, pos, scale, colour):
    return {"name": name, "position": list(pos), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": {"primitive": "Box", "color": list(colour),
                                                               "castShadows": False}}]}


def scenery(level):
    dusk = level == 2
    sfx = "_dusk" if dusk else ""
    rng = random.Random(level)
    z0, z1 = -40.0, SPACING * PIERS + 20.0
    kids = [box("Backland", (46.0, -0.5, (z0 + z1) / 2), (48.0, 1.0, z1 - z0),
                (0.62, 0.58, 0.52) if dusk else (0.7, 0.68, 0.64))]
    for k in range(PIERS):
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
        z = rng.random() * SPACING * PIERS
        kids.append(model(f"Boat {i}", "models/boat.glb", (x, -0.6, z), (6.5, 3.5, 2), rot=(0, rng.random() * 360, 0),
                          shadows=False))
    if dusk:
        # Evening: the quay road's lamps are lit along the land's edge as well.
        for k in range(PIERS * 2):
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
