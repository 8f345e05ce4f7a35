"""The seventeen cargo kinds, each recognisable at a glance from the camera's height.

Size: fits a 0.5 m cube centred on the origin (the cell a pile stacks in), resting on y = -0.25.
Budget: 150 triangles each.
kind=box|ice_cream|clock|kivi|apple|banana|cherry|fish|gift_box|grape|lemon|orange|pizza|pumpkin|
     shoe|tomato|orvanta
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
kind = opts["kind"]
BUDGET = 150
FLOOR = -0.25

m = kit.Model(kind, ground=FLOOR, ao_distance=0.2, ao_strength=0.5)
n = m.node(kind.replace("_", " ").title().replace(" ", ""))


def crate(height=0.26, wood="wood", slat="darkwood"):
    """A fruit crate: a wooden block with a darker rim band; returns its top."""
    top = FLOOR + height
    n.box((0.46, height, 0.46), center=(0, FLOOR + height / 2, 0), color=wood)
    n.box((0.48, 0.05, 0.48), center=(0, top - 0.035, 0), color=slat)
    return top


def heap(color, r, points, squash=1.0):
    for (x, z, y) in points:
        n.sphere(r, center=(x, y, z), color=color, segments=6, rings=4, scale=(1, squash, 1),
                 rot=(0, x * 500 + z * 300, 0))


FRUIT3 = [(-0.1, -0.09, 0.0), (0.11, -0.06, 0.0), (0.0, 0.11, 0.0)]

if kind == "box":
    # A taped cardboard carton with an arrow mark.
    n.box((0.48, 0.44, 0.48), center=(0, FLOOR + 0.22, 0), color="cardboard", bevel=0.015)
    n.box((0.1, 0.012, 0.5), center=(0, FLOOR + 0.445, 0), color="sand")
    n.box((0.1, 0.2, 0.012), center=(0, FLOOR + 0.34, 0.243), color="sand")
    n.box((0.1, 0.2, 0.012), center=(0, FLOOR + 0.34, -0.243), color="sand")
    n.extrude([(-0.06, 0.0), (0.06, 0.0), (0.0, 0.09)], 0.01, center=(0.245, FLOOR + 0.2, 0.1), axis="x",
              color="brown")
elif kind == "gift_box":
    n.box((0.44, 0.36, 0.44), center=(0, FLOOR + 0.18, 0), color="magenta", bevel=0.01)
    n.box((0.47, 0.07, 0.47), center=(0, FLOOR + 0.36, 0), color="magenta")   # lid
    n.box((0.08, 0.405, 0.455), center=(0, FLOOR + 0.2, 0), color="gold")
    n.box((0.455, 0.405, 0.08), center=(0, FLOOR + 0.2, 0), color="gold")
    for a in (45, -45):   # bow loops
        n.box((0.16, 0.09, 0.04), center=(0, FLOOR + 0.43, 0), color="gold", rot=(0, a, 25))
        n.box((0.16, 0.09, 0.04), center=(0, FLOOR + 0.43, 0), color="gold", rot=(0, a, -25))
elif kind == "orvanta":
    # A sealed blue drum with a white band and lid ring: the harbour's mystery cargo.
    n.lathe([(0.0, 0.0), (0.2, 0.0), (0.215, 0.04), (0.215, 0.16), (0.225, 0.2), (0.215, 0.24), (0.215, 0.4),
             (0.2, 0.44), (0.0, 0.44)], center=(0, FLOOR, 0), segments=8,
            colors=["navy", "blue", "blue", "white", "white", "blue", "navy", "navy"])
    n.cylinder(0.04, 0.03, center=(0.1, FLOOR + 0.45, 0.05), color="steel", segments=6)
elif kind == "ice_cream":
    # A waffle cone with two scoops and a cherry, standing in a little holder.
    n.cylinder(0.15, 0.06, center=(0, FLOOR + 0.03, 0), color="pink", segments=8)
    n.cylinder(0.03, 0.26, center=(0, FLOOR + 0.19, 0), radius_top=0.13, color="cardboard", segments=8)
    n.ico(0.13, center=(0, FLOOR + 0.35, 0), color="cream", subdiv=1, scale=(1, 0.85, 1))
    n.ico(0.11, center=(0.01, FLOOR + 0.44, 0.01), color="pink", subdiv=1, scale=(1, 0.85, 1))
    n.ico(0.035, center=(0.02, FLOOR + 0.53, 0.02), color="red")
elif kind == "clock":
    # An alarm clock: round face toward +Z, two bells on top.
    n.cylinder(0.2, 0.14, center=(0, FLOOR + 0.22, 0), color="red", segments=10, axis="z")
    n.cylinder(0.165, 0.02, center=(0, FLOOR + 0.22, 0.07), color="white", segments=10, axis="z")
    n.box((0.02, 0.12, 0.01), center=(0, FLOOR + 0.26, 0.085), color="black")
    n.box((0.09, 0.02, 0.01), center=(0.04, FLOOR + 0.22, 0.085), color="black")
    n.sphere(0.07, center=(0.1, FLOOR + 0.41, 0), color="gold", segments=6, rings=3, mirror_x=True)
elif kind == "pizza":
    # Three pizza boxes, the top one open a crack to show the pizza.
    for i, c in enumerate(("white", "cream", "white")):
        n.box((0.46, 0.1, 0.46), center=(0, FLOOR + 0.05 + i * 0.105, 0), color=c)
    n.box((0.47, 0.03, 0.2), center=(0, FLOOR + 0.16, 0.0), color="red")
    n.cylinder(0.2, 0.03, center=(0, FLOOR + 0.335, 0), color="orange", segments=10)
    n.cylinder(0.16, 0.01, center=(0, FLOOR + 0.355, 0), color="red", segments=10)
elif kind == "fish":
    # A fish lying in a tray of ice.
    n.box((0.5, 0.1, 0.34), center=(0, FLOOR + 0.05, 0), color="white", bevel=0.01)
    body = []
    for x, h, w in ((-0.2, 0.02, 0.015), (-0.1, 0.08, 0.05), (0.04, 0.1, 0.065), (0.15, 0.07, 0.05),
                    (0.21, 0.03, 0.02)):
        body.append([(x, FLOOR + 0.16 + h * math.sin(a) * 1.0, w * math.cos(a)) for a in
                     [i * math.pi / 3 for i in range(6)]])
    n.loft(body, colors=["sky", "sky", "blue", "sky"])
    n.extrude([(0, 0), (0.1, -0.08), (0.1, 0.08)], 0.015, center=(-0.2, FLOOR + 0.16, 0), axis="z",
              color="blue", rot=(0, 180, 0))
    n.box((0.015, 0.03, 0.01), center=(0.17, FLOOR + 0.18, 0.042), color="black", mirror_x=False)
elif kind == "banana":
    # A bunch of three curved bananas on a crate.
    top = crate(0.16)
    for k, dz in enumerate((-0.1, 0.0, 0.1)):
        sec = []
        for t in (0.0, 0.12, 0.5, 0.88, 1.0):
            x = -0.2 + 0.4 * t
            y = top + 0.03 + 0.12 * (1 - (2 * t - 1) ** 2) * 0.6 + k * 0.02
            r = 0.06 * (0.3 + 0.7 * math.sin(math.pi * t)) + 0.008
            sec.append([(x, y + r * math.sin(a), dz + r * math.cos(a)) for a in
                        [j * math.pi / 2 for j in range(4)]])
        n.loft(sec, colors=["brown", "lemon", "lemon", "darkgreen"])
elif kind == "pumpkin":
    # A ribbed pumpkin with a stalk.
    prof = [(0.0, 0.0), (0.17, 0.03), (0.235, 0.15), (0.17, 0.28), (0.0, 0.27)]
    n.lathe(prof, center=(0, FLOOR, 0), segments=12, color="orange")
    for v in n.bm.verts:   # every other meridian pulled in: the ribs
        a = math.atan2(v.co.z, v.co.x)
        if round(a / (math.pi / 6)) % 2:
            v.co.x *= 0.86
            v.co.z *= 0.86
    n.cylinder(0.03, 0.1, center=(0, FLOOR + 0.34, 0), radius_top=0.02, color="darkgreen", segments=5,
               rot=(12, 0, 8))
elif kind == "shoe":
    # A trainer: side outline extruded, white sole, laces.
    side = [(-0.22, 0.0), (0.2, 0.0), (0.24, 0.04), (0.22, 0.09), (0.06, 0.14), (0.0, 0.26), (-0.2, 0.27),
            (-0.23, 0.15)]
    n.extrude(side, 0.17, center=(0, FLOOR + 0.03, 0), color="blue")
    n.box((0.48, 0.04, 0.19), center=(0, FLOOR + 0.02, 0), color="white", bevel=0.01)
    n.box((0.14, 0.02, 0.12), center=(0.05, FLOOR + 0.16, 0), color="white", rot=(0, 0, -28))
    n.box((0.06, 0.08, 0.175), center=(-0.17, FLOOR + 0.21, 0), color="white")
elif kind in ("apple", "orange", "tomato", "lemon", "kivi", "cherry", "grape"):
    # Fruit heaped in an open crate, the crate a shade that suits the fruit.
    wood = {"apple": "wood", "orange": "plank", "tomato": "wood", "lemon": "plank", "kivi": "wood",
            "cherry": "plank", "grape": "wood"}[kind]
    top = crate(0.24, wood=wood)
    y = top + 0.02
    if kind == "apple":
        heap("red", 0.12, [(x, z, y) for x, z, _ in FRUIT3], squash=0.9)
        n.box((0.06, 0.015, 0.035), center=(0.03, y + 0.11, 0.11), color="leaf", rot=(0, 30, 30))
    elif kind == "orange":
        heap("orange", 0.12, [(x, z, y) for x, z, _ in FRUIT3])
    elif kind == "tomato":
        for x, z, _ in FRUIT3:
            n.sphere(0.12, center=(x, y, z), color="red", segments=6, rings=3, scale=(1, 0.8, 1))
        for x, z, _ in FRUIT3:
            n.box((0.09, 0.015, 0.03), center=(x, y + 0.095, z), color="leaf", rot=(0, x * 500, 0))
    elif kind == "lemon":
        for x, z, _ in FRUIT3:
            n.sphere(0.1, center=(x, y, z), color="lemon", segments=6, rings=4, scale=(1.35, 0.9, 0.9),
                     rot=(0, x * 400, 0))
    elif kind == "kivi":
        for x, z, _ in FRUIT3[:2]:
            n.sphere(0.1, center=(x, y, z), color="brown", segments=6, rings=4, scale=(1.2, 0.9, 0.9))
        # A half showing the green inside.
        n.cylinder(0.09, 0.04, center=(0.0, y + 0.01, 0.11), color="brown", segments=7, rot=(-35, 0, 0), caps=False)
        n.cylinder(0.085, 0.01, center=(0.0, y + 0.03, 0.122), color="lime", segments=7, rot=(-35, 0, 0))
        n.cylinder(0.025, 0.012, center=(0.0, y + 0.034, 0.125), color="cream", segments=5, rot=(-35, 0, 0))
    elif kind == "cherry":
        pts = [(-0.12, -0.1), (0.02, -0.11), (0.12, 0.02), (-0.09, 0.08), (0.03, 0.12)]
        for x, z in pts:
            n.ico(0.065, center=(x, y - 0.01, z), color="darkred", subdiv=0, rot=(x * 400, z * 300, 0))
        n.box((0.006, 0.12, 0.006), center=(0.03, y + 0.08, 0.02), color="darkgreen", rot=(0, 0, 20))
        n.box((0.006, 0.12, 0.006), center=(0.0, y + 0.08, 0.02), color="darkgreen", rot=(0, 0, -20))
    elif kind == "grape":
        # Two bunches: cones of small berries.
        for cx in (-0.1, 0.1):
            berries = [(cx + dx, dz, y + dy) for dx, dz, dy in
                       ((-0.045, -0.03, 0.02), (0.045, -0.03, 0.02), (0.0, 0.05, 0.03))]
            for x, z, yy in berries:
                n.ico(0.055, center=(x, yy, z), color="purple", subdiv=0, rot=(x * 400, z * 300, 0))
else:
    raise SystemExit(f"unknown cargo kind {kind!r}")

m.export(out, BUDGET)
