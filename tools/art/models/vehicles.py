"""The hired machines: the platform trolley, the forklift and the cargo drone (their drivers are
character.py's posed workers).

Size: trolley 1.4 x 0.5 x 1.7 m (without the handle's 1.25 m), forklift 1.7 x 2.6 x 3.5 m with the
forks, drone 2.9 x 0.8 x 2.9 m over the rotors; facing +Z, standing on y = 0 (the drone's frame
centre at y = 0, hovering as its template flies it). Budget: trolley 500, forklift 1100, drone 700.

Nodes (as the templates and clips name them):
  trolley: Cart, Cart/Wheels/Wheel FL, FR, BL, BR
  forklift: Body, Body/Steering (tilted 35 degrees), Body/Carriage (forks), Body/Wheels/Wheel FL ...
  drone: Frame, Frame/Rotor 1 ... Rotor 4
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
kind = opts["kind"]


def wheel(parent, name, pos, radius, width, side, hub="steel"):
    w = parent.node(name, pos)
    w.cylinder(radius, width, center=(0, 0, 0), color="tyre", segments=8, axis="x")
    w.cylinder(radius * 0.55, 0.02, center=(side * width / 2, 0, 0), color=hub, segments=6, axis="x")
    return w


if kind == "trolley":
    m = kit.Model("trolley", ground=0.0, ao_distance=0.4)
    cart = m.node("Cart", (0, 0, 0.3))
    cart.box((1.36, 0.08, 1.66), center=(0, 0.27, 0), color="red", bevel=0.02)                 # frame
    cart.box((1.28, 0.06, 1.58), center=(0, 0.34, 0), color="plank")                          # deck
    for i in range(4):
        cart.box((1.28, 0.008, 0.03), center=(0, 0.372, -0.6 + i * 0.4), color="darkwood")
    cart.box((1.36, 0.14, 0.06), center=(0, 0.42, 0.8), color="red")                          # front lip
    cart.cylinder(0.035, 0.9, center=(0.565, 0.78, -0.79), color="steel", segments=5, mirror_x=True)
    cart.cylinder(0.045, 1.2, center=(0, 1.2, -0.79), color="black", segments=6, axis="x")    # grip
    cart.box((1.1, 0.04, 0.04), center=(0, 0.75, -0.79), color="steel")
    wheels = cart.node("Wheels")
    for name, x, z in (("Wheel FL", -0.55, 0.6), ("Wheel FR", 0.55, 0.6), ("Wheel BL", -0.55, -0.6),
                       ("Wheel BR", 0.55, -0.6)):
        w = wheel(wheels, name, (x, 0.14, z), 0.14, 0.1, 1 if x > 0 else -1)
        w.box((0.14, 0.12, 0.06), center=(0, 0.12, 0), color="steel")                          # fork of the caster
    m.export(out, 500)

elif kind == "forklift":
    m = kit.Model("forklift", ground=0.0, ao_distance=0.8)
    body = m.node("Body", (0, 0, -0.35))
    body.box((1.3, 0.6, 1.8), center=(0, 0.6, -0.2), color="yellow", bevel=0.06)             # chassis
    body.box((1.34, 0.8, 0.36), center=(0, 0.8, -1.2), color="darksteel", bevel=0.08)        # counterweight
    body.box((1.36, 0.08, 1.2), center=(0, 0.32, -0.2), color="black")                        # step
    body.box((0.52, 0.12, 0.5), center=(0, 0.96, -0.55), color="black", bevel=0.03)           # seat
    body.box((0.52, 0.5, 0.1), center=(0, 1.24, -0.78), color="black", bevel=0.03)
    body.box((1.1, 0.24, 0.4), center=(0, 1.02, 0.4), color="yellow", bevel=0.04)             # dash
    body.cylinder(0.03, 0.45, center=(0, 1.22, 0.12), color="black", segments=5, rot=(-35, 0, 0))
    for x in (0.6, -0.6):                                                                     # overhead guard
        body.box((0.08, 1.6, 0.08), center=(x, 1.65, 0.5), color="darksteel")
        body.box((0.08, 1.6, 0.08), center=(x, 1.65, -0.9), color="darksteel")
        body.box((0.08, 0.06, 1.48), center=(x, 2.47, -0.2), color="darksteel")
    for z in (0.5, -0.2, -0.9):
        body.box((1.28, 0.06, 0.08), center=(0, 2.47, z), color="darksteel")
    body.sphere(0.07, center=(0.45, 2.56, -0.9), color="orange", segments=5, rings=3)          # beacon
    body.box((0.1, 2.5, 0.12), center=(0.42, 1.35, 0.76), color="darksteel", mirror_x=True)  # mast
    body.box((0.94, 0.1, 0.12), center=(0, 2.56, 0.76), color="darksteel")
    body.box((0.94, 0.1, 0.12), center=(0, 0.5, 0.76), color="darksteel")
    body.box((0.05, 0.45, 0.28), center=(0.66, 0.75, -0.2), color="black", mirror_x=True)      # fender stripes
    steer = body.node("Steering", (0, 1.4, -0.02), rot=(-35, 0, 0))
    steer.cylinder(0.17, 0.04, center=(0, 0, 0), color="black", segments=8)
    steer.box((0.3, 0.03, 0.03), center=(0, 0.01, 0), color="black")
    carriage = body.node("Carriage", (0, 0.16, 0.86))
    carriage.box((1.0, 0.9, 0.06), center=(0, 0.5, 0.03), color="black")                     # backrest
    for x in (-0.3, 0, 0.3):
        carriage.box((0.04, 0.9, 0.07), center=(x, 0.5, 0.04), color="darksteel")
    carriage.box((0.14, 0.06, 1.24), center=(0.32, 0.0, 0.65), color="steel", mirror_x=True)  # forks
    wheels = body.node("Wheels")
    for name, x, y, z, r, wd in (("Wheel FL", -0.7, 0.34, 0.42, 0.34, 0.26), ("Wheel FR", 0.7, 0.34, 0.42, 0.34, 0.26),
                                 ("Wheel BL", -0.7, 0.28, -0.9, 0.28, 0.22), ("Wheel BR", 0.7, 0.28, -0.9, 0.28, 0.22)):
        wheel(wheels, name, (x, y, z), r, wd, 1 if x > 0 else -1, hub="yellow")
    m.export(out, 1100)

elif kind == "drone":
    m = kit.Model("drone", ground=None, ao_distance=0.6)
    frame = m.node("Frame")
    frame.box((0.9, 0.34, 0.9), center=(0, 0, 0), color="charcoal", bevel=0.08)
    frame.sphere(0.3, center=(0, 0.16, 0.1), color="orange", segments=8, rings=4, scale=(1, 0.55, 1))
    frame.box((0.32, 0.12, 0.05), center=(0, 0.02, 0.46), color="glass")                        # camera eye
    frame.box((0.12, 0.06, 0.04), center=(0, 0.02, 0.49), color="sky")
    for x in (0.6, -0.6):                                                                     # basket
        frame.box((0.06, 0.3, 0.06), center=(x, -0.2, 0), color="charcoal")
    frame.box((1.3, 0.06, 0.06), center=(0, -0.35, 0.62), color="orange")
    frame.box((1.3, 0.06, 0.06), center=(0, -0.35, -0.62), color="orange")
    frame.box((0.06, 0.06, 1.3), center=(0.62, -0.35, 0), color="orange", mirror_x=True)
    frame.box((1.24, 0.02, 1.24), center=(0, -0.37, 0), color="darksteel")
    for k, (x, z) in enumerate(((0.9, 0.9), (-0.9, 0.9), (0.9, -0.9), (-0.9, -0.9))):
        ang = math.degrees(math.atan2(z, x))
        frame.box((1.2, 0.08, 0.1), center=(x * 0.5, 0.05, z * 0.5), color="charcoal", rot=(0, -ang, 0))
        frame.cylinder(0.1, 0.14, center=(x, 0.1, z), color="orange", segments=6)                # motor
        rotor = frame.node(f"Rotor {k + 1}", (x, 0.18, z))
        rotor.cylinder(0.05, 0.1, center=(0, 0.02, 0), color="charcoal", segments=5)
        rotor.box((1.1, 0.02, 0.12), center=(0, 0.07, 0), color="white")
        rotor.box((0.12, 0.02, 1.1), center=(0, 0.07, 0), color="white")
    m.export(out, 700)

else:
    raise SystemExit(f"unknown vehicle {kind!r}")
