"""The three pier trucks: a cab with a raked windscreen, lights and bumpers, fenders over four
wheels, and a load bed with low drop sides so the cargo on it shows.

Size: level 1 and 2 7.0 x 2.9 x 2.6 m, level 3 8.0 x 3.1 x 2.6 m (length x height x width), wheels
on y = 0, the cab toward +X, as the templates place them. Budget: 1200 triangles.

Nodes: Body (everything that is not a wheel), Body/Bed and Body/Bed/Pile (empty: where the cargo
stacks, 0.05 above the bed floor), Body/Wheels/Wheel FL, FR, BL, BR (each at its axle).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
level = int(opts.get("level", "1"))
PAINT = f"truck{level}"
REAR = -4.6 if level == 3 else -3.6            # back of the chassis and bed
REAR_AXLE = -3.6 if level == 3 else -2.6
BED_X = REAR / 2
HW = 1.25                                       # half width

m = kit.Model(f"truck_{level}", ground=0.0, ao_distance=0.9, ao_strength=0.55)
body = m.node("Body")

# Chassis rails and the fuel tank between the axles.
body.box((3.2 - REAR, 0.35, 1.6), center=((3.2 + REAR) / 2, 0.72, 0), color="charcoal")
body.cylinder(0.28, 1.1, center=(0.5, 0.72, -1.0), color="steel", segments=6, axis="x")

# Cab: its side outline extruded across the width, windscreen leaning back.
cab = [(1.25, 0.9), (3.3, 0.9), (3.42, 1.75), (3.0, 2.75), (2.7, 2.88), (1.3, 2.9)]
body.extrude(cab, 2 * HW, center=(0, 0, 0), axis="z", color=PAINT, bevel=0.06)
body.box((0.05, 0.9, 2.1), center=(3.235, 2.25, 0), color="glass", rot=(0, 0, 23))        # windscreen
body.box((1.0, 0.6, 0.04), center=(2.3, 2.35, HW + 0.01), color="glass", mirror_x=False)
body.box((1.0, 0.6, 0.04), center=(2.3, 2.35, -HW - 0.01), color="glass")
body.box((0.06, 0.5, 1.9), center=(3.44, 1.3, 0), color="charcoal")                       # grille
for z in (0.85, -0.85):
    body.box((0.06, 0.22, 0.36), center=(3.46, 1.35, z), color="lamp")                    # headlights
    body.box((0.06, 0.18, 0.3), center=(REAR - 0.03, 1.0, z * 1.2), color="red")          # tail lights
body.box((0.3, 0.25, 2.6), center=(3.5, 0.82, 0), color="steel")                          # bumper
body.box((0.15, 0.3, 0.08), center=(2.9, 2.3, HW + 0.2), color="charcoal")                # mirrors
body.box((0.15, 0.3, 0.08), center=(2.9, 2.3, -HW - 0.2), color="charcoal")
body.box((0.5, 0.08, 0.9), center=(1.9, 0.95, HW + 0.05), color="darksteel")              # step
body.box((0.5, 0.08, 0.9), center=(1.9, 0.95, -HW - 0.05), color="darksteel")
if level >= 2:
    body.cylinder(0.09, 1.6, center=(1.2, 2.6, -HW + 0.15), color="steel", segments=6)       # exhaust stack
    body.box((0.7, 0.3, 2.0), center=(1.8, 3.05, 0), color=PAINT, bevel=0.05)             # roof fairing
if level == 3:
    body.box((0.25, 0.12, 1.6), center=(2.6, 3.0, 0), color="orange")                     # beacon bar

# Fenders over the wheels.
for x in (1.8, REAR_AXLE):
    for z in (HW - 0.15, -HW + 0.15):
        body.box((1.3, 0.1, 0.4), center=(x, 1.08, z), color="charcoal")

# Load bed: floor, low drop sides on posts, tailgate.
bed = body.node("Bed", (BED_X, 0.95, 0))
length = -REAR
bed.box((length, 0.12, 2 * HW), center=(0, 0, 0), color="plank")
for z in (HW - 0.05, -HW + 0.05):
    bed.box((length, 0.45, 0.1), center=(0, 0.28, z), color=PAINT)
    bed.box((length + 0.02, 0.06, 0.14), center=(0, 0.5, z), color="white")
bed.box((0.1, 0.45, 2 * HW), center=(-length / 2 + 0.05, 0.28, 0), color=PAINT)
bed.box((0.12, 1.2, 2 * HW), center=(length / 2 - 0.06, 0.6, 0), color="darksteel")        # headboard
for i in range(5):
    bed.box((0.08, 0.05, 2 * HW - 0.1), center=(-length / 2 + 0.3 + i * (length - 0.6) / 4, 0.075, 0),
            color="darkwood")
bed.node("Pile", (0, 0.05, 0))

wheels = body.node("Wheels")
for name, x, z in (("Wheel FL", 1.8, HW), ("Wheel FR", 1.8, -HW), ("Wheel BL", REAR_AXLE, HW),
                   ("Wheel BR", REAR_AXLE, -HW)):
    w = wheels.node(name, (x, 0.5, z))
    w.cylinder(0.5, 0.34, center=(0, 0, 0), color="tyre", segments=10, axis="z")
    side = 1 if z > 0 else -1
    w.cylinder(0.28, 0.04, center=(0, 0, side * 0.17), color="steel", segments=6, axis="z")

m.export(out, 1200)
