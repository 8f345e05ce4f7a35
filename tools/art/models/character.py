"""The harbour's people: the player's dock worker and the hired worker (who also drives the
trolley and the forklift).

Size: 0.92 x 1.9 x 0.6 m (arms out x height to the hat x depth), feet on the origin, facing +Z.
Budget: 720 triangles (player, without a hat: hats are the store's models), 800 (worker).

  player: Body, Head (Hat Holder), LeftArm, RightArm, LeftLeg (LeftFoot), RightLeg (RightFoot)
  worker: the same under Rig, with its own hard hat on the head
  driver_trolley, driver_forklift: the worker with the arms (and legs) posed as the templates pose them
Pivots are the joints: shoulders (+-0.38, 1.36), hips (+-0.14, 0.72), neck (0, 1.66).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
kind = opts.get("kind", "player")
player = kind == "player"
# The drivers are the hired worker posed at the trolley's handle or in the forklift's seat.
POSE = {
    "driver_trolley": {"LeftArm": (-71, 0, -4), "RightArm": (-71, 0, 4)},
    "driver_forklift": {"LeftArm": (-58, 0, -6), "RightArm": (-58, 0, 6), "LeftLeg": (-80, 0, 0),
                        "RightLeg": (-80, 0, 0)},
}.get(kind, {})

STYLE = {
    # overall, vest/bib, trousers, skin, hands, boots
    "player": dict(suit="orange", vest="yellow", legs="navy", skin="skin", hands="leather", boots="brown"),
    "worker": dict(suit="white", vest="denim", legs="denim", skin="skin", hands="gold", boots="brown"),
}["player" if player else "worker"]

m = kit.Model(kind, ground=0.0, ao_distance=0.35)
root = m.node("Rig") if not player else None


def node(name, pos):
    return root.node(name, pos, POSE.get(name)) if root else m.node(name, pos)


def ring(w, d, y, n=8):
    """An octagon-ish outline of half-width W and half-depth D at height Y (chamfered box section)."""
    import math
    pts = []
    for i in range(n):
        a = 2 * math.pi * (i + 0.5) / n
        pts.append((w * math.cos(a) * 1.08, y, d * math.sin(a) * 1.08))
    return pts


# Torso: a barrel a little wider at the chest, banded like the clothes (trousers, belt, vest with
# reflective stripes or the overall's bib, shirt at the shoulders).
body = node("Body", (0, 1.08, 0))
rings = [ring(0.24, 0.18, -0.40), ring(0.25, 0.185, -0.33), ring(0.255, 0.19, -0.27), ring(0.27, 0.2, -0.12),
         ring(0.28, 0.205, -0.04), ring(0.29, 0.21, 0.06), ring(0.295, 0.213, 0.14), ring(0.29, 0.21, 0.2),
         ring(0.25, 0.19, 0.36), ring(0.12, 0.1, 0.44)]
if player:
    bands = [STYLE["legs"], "black", STYLE["vest"], "reflect", STYLE["vest"], STYLE["vest"], "reflect",
             STYLE["vest"], STYLE["suit"]]
else:
    bands = [STYLE["legs"], "black", STYLE["vest"], STYLE["vest"], STYLE["vest"], STYLE["vest"], STYLE["suit"],
             STYLE["suit"], STYLE["suit"]]
body.loft(rings, colors=bands, cap_start=False)
body.box((0.09, 0.06, 0.03), center=(0, -0.3, 0.2), color="steel")                     # buckle
body.cylinder(0.085, 0.14, center=(0, 0.48, 0), color=STYLE["skin"], segments=6, caps=False)   # neck
if player:
    body.box((0.04, 0.52, 0.03), center=(0, 0.0, 0.232), color=STYLE["suit"])              # zip line
    body.box((0.11, 0.08, 0.02), center=(-0.15, 0.24, 0.226), color="white")               # badge
else:
    # Overall bib with its pocket and straps over a white shirt.
    body.box((0.36, 0.26, 0.05), center=(0, 0.12, 0.2), color=STYLE["vest"])
    body.box((0.16, 0.09, 0.02), center=(0, 0.14, 0.23), color="darkdenim")
    body.box((0.07, 0.04, 0.44), center=(0.13, 0.32, 0), color=STYLE["vest"], mirror_x=True)

# Head: a slightly squashed ball with nose, ears, eyes, brows and a moustache.
head = node("Head", (0, 1.66, 0))
head.sphere(0.21, center=(0, 0, 0), color=STYLE["skin"], segments=8, rings=5, scale=(1.0, 1.0, 0.96))
head.sphere(0.045, center=(0, -0.02, 0.205), color=STYLE["skin"], segments=5, rings=3)
head.sphere(0.045, center=(0.205, -0.01, 0), color=STYLE["skin"], segments=4, rings=3, scale=(0.5, 1, 0.8),
            mirror_x=True)
head.box((0.045, 0.06, 0.02), center=(0.075, 0.04, 0.195), color="black", mirror_x=True)
head.box((0.17, 0.04, 0.045), center=(0, -0.075, 0.185), color="hair")
if player:
    head.node("Hat Holder", (0, 0.14, 0))
else:
    hat = head.node("Hard Hat", (0, 0.14, 0))
    hat.lathe([(0.0, 0.18), (0.12, 0.165), (0.2, 0.1), (0.235, 0.0), (0.235, -0.02), (0.0, -0.02)],
              segments=8, color="white", colors=["white", "white", "white", "orange", "white"])
    hat.box((0.4, 0.025, 0.2), center=(0, -0.02, 0.18), color="white")          # peak

# Arms: a sleeve that narrows to the wrist and a work glove; the pivot is the shoulder.
for side, name in ((-1, "LeftArm"), (1, "RightArm")):
    arm = node(name, (0.38 * side, 1.36, 0))
    arm.cylinder(0.085, 0.4, center=(0, -0.2, 0), radius_top=0.1, color=STYLE["suit"], segments=6, caps=False)
    arm.cylinder(0.07, 0.12, center=(0, -0.43, 0), color=STYLE["skin"] if not player else STYLE["suit"],
                 segments=6, caps=False)
    arm.box((0.12, 0.14, 0.13), center=(0, -0.55, 0.01), color=STYLE["hands"], bevel=0.02)
    arm.box((0.05, 0.07, 0.06), center=(-0.05 * side, -0.52, 0.06), color=STYLE["hands"])

# Legs: trousers to the ankle and a boot with a thick sole; the pivot is the hip.
for side, name, foot in ((-1, "LeftLeg", "LeftFoot" if player else "Foot"), (1, "RightLeg", "RightFoot" if player else "Foot")):
    leg = node(name, (0.14 * side, 0.72, 0))
    leg.cylinder(0.1, 0.56, center=(0, -0.3, 0), radius_top=0.115, color=STYLE["legs"], segments=7, caps=False)
    leg.cylinder(0.105, 0.06, center=(0, -0.56, 0), color="darkdenim" if player else STYLE["legs"], segments=7)
    f = leg.node(foot, (0, -0.66, 0.04))
    f.box((0.19, 0.1, 0.3), center=(0, 0.03, 0.04), color=STYLE["boots"], bevel=0.035)
    f.box((0.2, 0.035, 0.31), center=(0, -0.03, 0.045), color="black")

m.export(out, 720 if player else 800)
