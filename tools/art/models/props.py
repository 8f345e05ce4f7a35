"""Small things with a part to play: the treasure chest, a money bill, the coffee point and the
seagull.

Sizes and budgets:
  chest        1.04 x 0.95 x 0.74 m, standing on y = 0, lid hinged at the back top     400
  money_bill   0.9 x 0.08 x 0.46 m, centred (bills stack in a money stack)              100
  coffee_point a 1.4 m round cart table with a cup, standing on y = 0                    600
  seagull      4.5 m wing to wing (the close-up bird of the seagull bonus), centred     500
Nodes: chest Lid (the hinge); seagull Body, Left Wing, Right Wing (the shoulders).
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
kind = opts["kind"]

if kind == "chest":
    m = kit.Model("chest", ground=0.0, ao_distance=0.4)
    body = m.node("Body")
    body.box((1.0, 0.6, 0.7), center=(0, 0.3, 0), color="wood", bevel=0.03)
    for i in range(3):   # planks
        body.box((1.005, 0.02, 0.705), center=(0, 0.15 + i * 0.15, 0), color="darkwood")
    body.box((1.04, 0.08, 0.74), center=(0, 0.04, 0), color="darkwood")
    body.box((0.12, 0.62, 0.72), center=(0.3, 0.3, 0), color="gold", mirror_x=True)
    body.box((0.1, 0.62, 0.1), center=(0.5, 0.3, 0.34), color="gold", mirror_x=True)       # corner irons
    body.box((0.1, 0.62, 0.1), center=(0.5, 0.3, -0.34), color="gold", mirror_x=True)
    lid = m.node("Lid", (0, 0.6, -0.35))
    # The lid: a half barrel over the box, bands and the lock at the front.
    arch = [(0.35 * math.cos(a), 0.2 * math.sin(a)) for a in [i * math.pi / 6 for i in range(7)]]
    lid.extrude([(z, y) for z, y in arch], 1.0, center=(0, 0.0, 0.35), axis="x", color="wood", rot=(0, 0, 0))
    lid.box((1.0, 0.06, 0.7), center=(0, 0.03, 0.35), color="darkwood")
    for x in (0.3, -0.3):
        lid.extrude([(z * 1.03, y * 1.06) for z, y in arch], 0.12, center=(x, 0.0, 0.35), axis="x", color="gold")
    lid.box((0.18, 0.22, 0.06), center=(0, 0.02, 0.72), color="gold", bevel=0.02)
    lid.box((0.05, 0.08, 0.02), center=(0, 0.0, 0.755), color="darkwood")
    m.export(out, 400)

elif kind == "money_bill":
    m = kit.Model("money_bill", ground=None, ao_distance=0.1, ao_strength=0.35)
    n = m.node("Bill")
    n.box((0.9, 0.08, 0.46), center=(0, 0, 0), color="bill")
    n.box((0.14, 0.085, 0.47), center=(0, 0, 0), color="cream")                             # paper band
    n.box((0.26, 0.01, 0.32), center=(0.26, 0.041, 0), color="billdark")
    n.box((0.26, 0.01, 0.32), center=(-0.26, 0.041, 0), color="billdark")
    n.cylinder(0.06, 0.012, center=(0.26, 0.045, 0), color="bill", segments=6)
    n.cylinder(0.06, 0.012, center=(-0.26, 0.045, 0), color="bill", segments=6)
    m.export(out, 100)

elif kind == "coffee_point":
    m = kit.Model("coffee_point", ground=0.0, ao_distance=0.5)
    n = m.node("Stand")
    n.cylinder(0.7, 0.08, center=(0, 0.96, 0), color="darkwood", segments=10)               # table top
    n.cylinder(0.72, 0.04, center=(0, 0.92, 0), color="red", segments=10)
    n.cylinder(0.08, 0.9, center=(0, 0.45, 0), color="charcoal", segments=6)
    n.cylinder(0.4, 0.06, center=(0, 0.03, 0), color="charcoal", segments=8)
    # Parasol: a striped cone on a pole.
    n.cylinder(0.03, 1.5, center=(0.0, 1.75, 0), color="steel", segments=5)
    n.lathe([(0.0, 2.75), (1.0, 2.35), (1.0, 2.3), (0.0, 2.3)], segments=8, colors=["red", "white", "white"])
    # Big cup and saucer with coffee.
    n.cylinder(0.26, 0.03, center=(0, 1.015, 0), color="white", segments=8)
    n.lathe([(0.0, 1.03), (0.15, 1.03), (0.2, 1.4), (0.17, 1.4), (0.0, 1.37)], segments=8,
            colors=["orange", "orange", "white", "brown"])
    n.box((0.06, 0.16, 0.04), center=(0.22, 1.22, 0), color="orange")
    n.box((0.2, 0.1, 0.2), center=(-0.42, 1.05, 0.2), color="cream", bevel=0.02)            # sugar box
    m.export(out, 600)

elif kind == "seagull":
    m = kit.Model("seagull", ground=None, ao_distance=0.5, ao_strength=0.4)
    body = m.node("Body")
    prof = [(0.0, -1.1), (0.12, -0.95), (0.34, -0.45), (0.4, 0.1), (0.33, 0.55), (0.0, 0.75)]
    body.lathe(prof, segments=8, axis="z", color="white", rot=(0, 0, 0))
    body.box((0.5, 0.08, 0.6), center=(0, 0.05, -1.05), color="steel", rot=(-8, 0, 0))       # tail
    body.box((0.3, 0.06, 0.3), center=(0, 0.05, -1.35), color="black", rot=(-8, 45, 0))
    body.sphere(0.3, center=(0, 0.4, 0.85), color="white", segments=8, rings=5)              # head
    body.cylinder(0.08, 0.36, center=(0, 0.34, 1.25), radius_top=0.01, color="orange", segments=5, axis="z")
    body.box((0.07, 0.07, 0.04), center=(0.2, 0.48, 1.04), color="black", mirror_x=True)
    body.box((0.06, 0.2, 0.06), center=(0.12, -0.42, -0.2), color="orange", mirror_x=True)   # legs tucked
    for side, name in ((-1, "Left Wing"), (1, "Right Wing")):
        wing = m.node(name, (0.3 * side, 0.15, 0.1))
        wing.extrude([(0.0, -0.35), (1.9 * side, -0.3), (2.2 * side, -0.05), (1.9 * side, 0.3), (0.0, 0.4)]
                     if side > 0 else [(0.0, 0.4), (1.9 * side, 0.3), (2.2 * side, -0.05), (1.9 * side, -0.3),
                                       (0.0, -0.35)], 0.08, axis="y", color="steel")
        wing.box((0.45, 0.09, 0.5), center=(2.0 * side, 0, 0.0), color="black")
    m.export(out, 500)

else:
    raise SystemExit(f"unknown prop {kind!r}")
