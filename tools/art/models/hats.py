"""The store's hats, worn on the dock worker's hat holder (0.14 m above the head's centre; the
head's radius is 0.21 m, so a hat's rim sits about 0.1 m below the origin).

Size: within 0.95 x 0.5 x 0.95 m round the origin. Budget: 220 triangles each.
kind=beanie|captain_hat|chef_toque|cowboy_hat|crown|hard_hat|sailor_cap|straw_hat|top_hat|tricorn|
     viking_helmet
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
kind = opts["kind"]
m = kit.Model(kind, ground=None, ao_distance=0.15, ao_strength=0.45)
n = m.node("Hat")

if kind == "hard_hat":
    n.lathe([(0.0, 0.19), (0.12, 0.175), (0.2, 0.12), (0.235, 0.02), (0.24, -0.06), (0.0, -0.06)],
            segments=10, color="yellow")
    n.box((0.07, 0.06, 0.42), center=(0, 0.17, -0.01), color="gold")                        # ridge
    n.lathe([(0.0, -0.04), (0.29, -0.04), (0.3, -0.065), (0.0, -0.065)], segments=10, color="yellow",
            center=(0, 0, 0.03))
    n.box((0.12, 0.06, 0.02), center=(0, 0.02, 0.236), color="white")                       # badge
elif kind == "beanie":
    n.lathe([(0.0, 0.2), (0.13, 0.18), (0.21, 0.1), (0.235, -0.02), (0.0, -0.02)], segments=10, color="red")
    n.lathe([(0.0, 0.0), (0.245, 0.0), (0.245, -0.11), (0.0, -0.11)], segments=10, color="darkred")
    n.ico(0.075, center=(0, 0.23, 0), color="white", subdiv=1)
elif kind == "captain_hat":
    n.lathe([(0.0, -0.06), (0.215, -0.06), (0.215, 0.05), (0.0, 0.05)], segments=10, color="black")
    n.lathe([(0.0, 0.05), (0.22, 0.05), (0.27, 0.1), (0.26, 0.13), (0.0, 0.14)], segments=10, color="white")
    n.box((0.28, 0.025, 0.12), center=(0, -0.05, 0.25), color="black", rot=(15, 0, 0))        # peak
    n.box((0.28, 0.02, 0.02), center=(0, 0.0, 0.218), color="gold")                          # cord
    n.sphere(0.045, center=(0, 0.06, 0.22), color="gold", segments=6, rings=3, scale=(1, 1, 0.4))
elif kind == "chef_toque":
    n.lathe([(0.0, -0.07), (0.22, -0.07), (0.22, 0.07), (0.0, 0.07)], segments=10, color="white")
    n.lathe([(0.0, 0.05), (0.2, 0.06), (0.29, 0.16), (0.3, 0.27), (0.22, 0.36), (0.0, 0.38)], segments=10,
            color="offwhite")
elif kind == "cowboy_hat":
    brim = [(0.0, -0.01), (0.3, -0.02), (0.43, 0.03), (0.45, 0.01), (0.3, -0.045), (0.0, -0.035)]
    n.lathe(brim, segments=12, color="leather")
    n.lathe([(0.0, -0.02), (0.19, -0.02), (0.185, 0.15), (0.12, 0.19), (0.0, 0.16)], segments=10,
            colors=["leather", "leather", "leather", "leather"])
    n.lathe([(0.0, -0.02), (0.195, -0.02), (0.195, 0.04), (0.0, 0.04)], segments=10, color="brown")
    for v in n.bm.verts:   # oval: longer front to back
        v.co.z *= 1.12
elif kind == "crown":
    n.lathe([(0.0, -0.04), (0.215, -0.04), (0.215, 0.08), (0.0, 0.08)], segments=10, color="gold")
    for i in range(5):
        a = 2 * math.pi * i / 5 + math.pi / 2
        n.cylinder(0.05, 0.16, center=(0.19 * math.cos(a), 0.15, 0.19 * math.sin(a)), radius_top=0.0,
                   color="gold", segments=4)
        n.box((0.035, 0.035, 0.035), center=(0.19 * math.cos(a), 0.245, 0.19 * math.sin(a)), color="white",
              rot=(45, 0, 45))
    n.sphere(0.04, center=(0, 0.02, 0.215), color="red", segments=5, rings=3)
    n.sphere(0.03, center=(0.17, 0.02, 0.13), color="blue", segments=5, rings=3, mirror_x=True)
elif kind == "sailor_cap":
    n.lathe([(0.0, -0.07), (0.23, -0.07), (0.23, 0.01), (0.0, 0.01)], segments=10, color="navy")
    n.lathe([(0.0, -0.02), (0.25, -0.02), (0.25, 0.03), (0.21, 0.07), (0.17, 0.11), (0.0, 0.12)], segments=10,
            color="white")
    n.box((0.05, 0.12, 0.02), center=(0.06, -0.11, -0.23), color="navy", rot=(0, 0, 10))     # ribbons
    n.box((0.05, 0.12, 0.02), center=(-0.06, -0.11, -0.23), color="navy", rot=(0, 0, -10))
elif kind == "straw_hat":
    n.lathe([(0.0, -0.02), (0.35, -0.03), (0.46, -0.05), (0.46, -0.07), (0.34, -0.05), (0.0, -0.04)],
            segments=12, color="sand")
    n.lathe([(0.0, -0.03), (0.21, -0.03), (0.2, 0.12), (0.14, 0.19), (0.0, 0.2)], segments=10, color="sand")
    n.lathe([(0.0, -0.03), (0.215, -0.03), (0.212, 0.03), (0.0, 0.03)], segments=10, color="blue")
elif kind == "top_hat":
    n.lathe([(0.0, -0.01), (0.29, -0.02), (0.3, -0.04), (0.0, -0.035)], segments=12, color="black")
    n.lathe([(0.0, -0.02), (0.19, -0.02), (0.2, 0.33), (0.0, 0.33)], segments=10, color="black")
    n.lathe([(0.0, -0.01), (0.195, -0.01), (0.196, 0.07), (0.0, 0.07)], segments=10, color="red")
elif kind == "tricorn":
    n.lathe([(0.0, 0.17), (0.14, 0.15), (0.22, 0.05), (0.225, -0.08), (0.0, -0.08)], segments=10, color="black")
    for k in range(3):   # three brims turned up
        a = 90 + 120 * k
        n.box((0.5, 0.14, 0.07), center=(0.2 * math.cos(math.radians(a)), 0.03, 0.2 * math.sin(math.radians(a))),
              color="black", rot=(-18, 90 - a, 0))
        n.box((0.5, 0.02, 0.075), center=(0.2 * math.cos(math.radians(a)), 0.1, 0.2 * math.sin(math.radians(a))),
              color="gold", rot=(-18, 90 - a, 0))
    n.ico(0.045, center=(0, 0.08, 0.21), color="white")
elif kind == "viking_helmet":
    n.lathe([(0.0, 0.2), (0.13, 0.18), (0.22, 0.08), (0.24, -0.08), (0.0, -0.08)], segments=10,
            colors=["steel", "steel", "steel", "steel"])
    n.lathe([(0.0, -0.04), (0.25, -0.04), (0.25, -0.1), (0.0, -0.1)], segments=10, color="leather")
    n.box((0.04, 0.25, 0.03), center=(0, 0.05, 0.235), color="darksteel")                   # nose guard
    for side in (1, -1):   # horns: three tapering pieces curving up
        n.cylinder(0.06, 0.14, center=(side * 0.27, 0.05, 0), radius_top=0.045, color="cream", segments=5,
                   axis="x")
        n.cylinder(0.045, 0.12, center=(side * 0.36, 0.12, 0), radius_top=0.03, color="cream", segments=5,
                   rot=(0, 0, side * 35))
        n.cylinder(0.03, 0.1, center=(side * 0.4, 0.21, 0), radius_top=0.0, color="cream", segments=5)
else:
    raise SystemExit(f"unknown hat {kind!r}")

m.export(out, 220)
