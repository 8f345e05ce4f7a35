"""The three cargo ships: a hull with a raked bow, bulwarks with a cap rail and a gap for the
gangway on the land side (-Z), hatch coamings round the cargo bays, a bridge with funnel, mast and
lifeboats at the stern; the larger two carry a deck crane and containers on the foredeck.

Size: level 1 40 x 9 m, level 2 56 x 9 m, level 3 72 x 9 m (length x beam); the bow at x = 0
pointing +X, the stern at x = -length, the deck at y = 0 (the template's frame, so piles, gangway and
colliders stay where they are). Budget: 2200, 2800, 3200 triangles.

Nodes: Hull (the ship), Hull/Reflection (the hull's colour on the water round the waterline, 60
triangles), Deck (the planking, at the deck's centre), Crane and Crane/Arm (the boom's hinge) on
levels 2 and 3.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
level = int(opts.get("level", "1"))
L = {1: 40.0, 2: 56.0, 3: 72.0}[level]
PILES = {1: 2, 2: 3, 3: 4}[level]
HULL = f"hull{level}"
W = 4.5
BUDGET = {1: 2200, 2: 2800, 3: 3200}[level]
GAP = (-L / 2 - 3.0, -L / 2 + 3.0)   # the gangway's opening in the land-side bulwark

m = kit.Model(f"ship_{level}", ground=None, ao_distance=2.5, ao_strength=0.5)
hull = m.node("Hull")

# --- hull: a loft through cross-sections from the transom to the stem ----------------------------
# (y, half-width factor) round the section: deck edge, stripe, boot-top, bilge, keel.
OUTLINE = [(0.0, 1.0), (-0.25, 1.0), (-0.45, 0.995), (-0.75, 0.985), (-1.7, 0.94), (-2.6, 0.8),
           (-3.1, 0.55), (-3.3, 0.2)]
# (x, half-width factor, depth factor)
STATIONS = [(-L, 0.9, 0.55), (-L + 1.2, 0.97, 0.8), (-L + 3.5, 1.0, 1.0), (-10.0, 1.0, 1.0), (-5.5, 0.9, 0.97),
            (-2.5, 0.66, 0.9), (0.0, 0.36, 0.8), (1.6, 0.03, 0.55)]


def section(x, wf, df):
    side = [(x, y * df, W * wf * f) for y, f in OUTLINE]
    return side + [(px, py, -pz) for px, py, pz in reversed(side)]


mk = hull.mark()
hull.loft([section(*s) for s in STATIONS], color=HULL)


def hull_colour(c, nrm):
    if nrm.y > 0.9:
        return "deck"
    if c.y > -0.25:
        return HULL
    if c.y > -0.45:
        return "white"
    if c.y > -0.75:
        return HULL
    return "darkred"


hull.paint(mk, hull_colour)

# --- bulwarks with a white cap rail, the stem post and the transom wall --------------------------
edge = [(x, W * wf) for x, wf, _ in STATIONS]
for side in (1, -1):
    for (x0, w0), (x1, w1) in zip(edge[:-1], edge[1:]):
        cuts = [(x0, w0), (x1, w1)]
        if side < 0 and x0 < GAP[1] and x1 > GAP[0]:
            # Leave the gangway's opening: wall up to the gap and after it.
            def w_at(x):
                return w0 + (w1 - w0) * (x - x0) / (x1 - x0)
            parts = [((x0, w0), (GAP[0], w_at(GAP[0]))), ((GAP[1], w_at(GAP[1])), (x1, w1))]
        else:
            parts = [tuple(cuts)]
        for (ax, aw), (bx, bw) in parts:
            if bx - ax < 0.05:
                continue
            a, b = (ax, side * (aw - 0.15)), (bx, side * (bw - 0.15))
            hull.segment(a, b, 0.8, 0.3, color=HULL, extend=0.1)
            hull.segment(a, b, 0.1, 0.42, y=0.8, color="white", extend=0.14)
hull.box((0.3, 0.9, W * 2 * 0.9), center=(-L + 0.15, 0.45, 0), color=HULL)        # transom wall
hull.box((0.42, 0.1, W * 2 * 0.9 + 0.1), center=(-L + 0.15, 0.85, 0), color="white")
# The gangway's opening: a yellow sill and two posts so it reads as the way aboard.
hull.box((6.0, 0.06, 0.5), center=(-L / 2, 0.03, -W + 0.25), color="yellow")
hull.box((0.16, 1.1, 0.16), center=(GAP[0], 0.55, -W + 0.15), color="yellow")
hull.box((0.16, 1.1, 0.16), center=(GAP[1], 0.55, -W + 0.15), color="yellow")
# Anchors at the bow and a name band.
hull.box((0.5, 0.7, 0.12), center=(-2.2, -0.3, W * 0.7), color="charcoal", rot=(0, 36, 0))
hull.box((0.5, 0.7, 0.12), center=(-2.2, -0.3, -W * 0.7), color="charcoal", rot=(0, -36, 0))

# --- cargo bays: coamings round each pile's pallet -----------------------------------------------
for k in range(PILES):
    px = -L * (k + 1) / (PILES + 1)
    cz = 1.0
    hull.box((4.0, 0.14, 0.16), center=(px, 0.07, cz + 1.95), color="darksteel")
    hull.box((4.0, 0.14, 0.16), center=(px, 0.07, cz - 1.95), color="darksteel")
    hull.box((0.16, 0.14, 3.74), center=(px + 1.95, 0.07, cz), color="darksteel")
    hull.box((0.16, 0.14, 3.74), center=(px - 1.95, 0.07, cz), color="darksteel")
    hull.box((0.5, 0.15, 0.17), center=(px - 1.95, 0.08, cz + 1.95), color="yellow")      # corner marks
    hull.box((0.5, 0.15, 0.17), center=(px + 1.95, 0.08, cz - 1.95), color="yellow")

# --- bridge at the stern -------------------------------------------------------------------------
bx0 = -L + 1.0
hull.box((6.0, 2.3, 7.2), center=(bx0 + 3.0, 1.15, 0), color="offwhite", bevel=0.08)       # deckhouse
for i in range(4):   # portholes on the deckhouse front
    hull.box((0.05, 0.4, 0.4), center=(bx0 + 6.02, 1.3, -2.4 + i * 1.6), color="navy")
hull.box((4.6, 1.8, 8.0), center=(bx0 + 3.4, 3.2, 0), color="white", bevel=0.06)          # wheelhouse + wings
hull.box((0.06, 0.7, 7.4), center=(bx0 + 5.72, 3.45, 0), color="glass")                    # front windows
hull.box((3.4, 0.6, 0.06), center=(bx0 + 3.4, 3.45, 4.02), color="glass")
hull.box((3.4, 0.6, 0.06), center=(bx0 + 3.4, 3.45, -4.02), color="glass")
hull.box((5.0, 0.16, 8.4), center=(bx0 + 3.4, 4.18, 0), color=HULL)                       # roof
# Funnel with the line's band and a black top, a mast with a radar bar and a lamp.
hull.lathe([(0.0, 4.26), (1.0, 4.26), (1.0, 5.6), (0.95, 6.3), (0.95, 7.1), (0.0, 7.1)],
           center=(bx0 + 2.2, 0, 0), segments=8, colors=["yellow", "yellow", "red", "black", "black"])
hull.cylinder(0.08, 3.2, center=(bx0 + 4.4, 5.8, 0), color="steel", segments=5)
hull.box((0.2, 0.12, 1.8), center=(bx0 + 4.4, 6.6, 0), color="charcoal")
hull.sphere(0.14, center=(bx0 + 4.4, 7.45, 0), color="lamp", segments=5, rings=3)
# Lifeboats on their davits beside the deckhouse.
for side in (1, -1):
    hull.box((3.0, 0.6, 0.9), center=(bx0 + 3.0, 2.6, side * 4.3), color="orange", bevel=0.2)
    hull.box((2.6, 0.2, 0.7), center=(bx0 + 3.0, 3.0, side * 4.3), color="white", bevel=0.05)
    hull.box((0.12, 1.2, 0.12), center=(bx0 + 1.6, 2.8, side * 3.8), color="steel")
    hull.box((0.12, 1.2, 0.12), center=(bx0 + 4.4, 2.8, side * 3.8), color="steel")

# --- foredeck: bollards, a forward mast; containers and a crane on the larger ships ---------------
for z in (2.6, -2.6):
    hull.cylinder(0.22, 0.5, center=(-3.5, 0.25, z), color="charcoal", segments=6)
    hull.cylinder(0.3, 0.08, center=(-3.5, 0.52, z), color="charcoal", segments=6)
hull.cylinder(0.1, 4.0, center=(-1.6, 2.0, 0), color="steel", segments=5)
hull.sphere(0.16, center=(-1.6, 4.1, 0), color="lamp", segments=5, rings=3)

if level >= 2:
    # Toy-sized containers so they read as cargo beside the piles rather than as a building.
    stacks = [(-7.5, 2.3, 2 if level == 3 else 1, "box1", "box3"), (-7.5, 0.0, 1, "box2", None)]
    if level == 3:
        stacks.append((-7.5, -2.3, 1, "box4", None))
    for x, z, high, c0, c1 in stacks:
        for k in range(high):
            c = c0 if k == 0 else c1
            y = 0.1 + k * 1.82 + 0.9
            hull.box((4.2, 1.8, 2.1), center=(x, y, z), color=c)
            # The steel end frames, a hair inside the ends: an end face shared with the box
            # fought it for depth in stripes. Roofs and ends keep their paint.
            for end in (-2.04, 2.04):
                hull.box((0.1, 1.84, 2.14), center=(x + end, y, z), color="darksteel")
    # The crane stands between the last bay and the bridge on the sea side.
    last = -L * PILES / (PILES + 1)
    cx = (last - 1.9 + bx0 + 6.0) / 2
    crane = hull.node("Crane", (cx, 0.0, 3.0))
    crane.cylinder(0.65, 3.4, center=(0, 1.7, 0), color="yellow", segments=8)
    crane.box((1.6, 1.3, 1.5), center=(0.1, 3.95, 0), color="yellow", bevel=0.08)
    crane.box((0.05, 0.6, 1.1), center=(0.92, 4.1, 0), color="glass")
    arm = crane.node("Arm", (0.4, 4.3, 0))
    ang = 28.0
    reach = 9.0
    ca, sa = math.cos(math.radians(ang)), math.sin(math.radians(ang))
    arm.box((reach, 0.4, 0.45), center=(ca * reach / 2, sa * reach / 2, 0), color="yellow", rot=(0, 0, ang))
    arm.box((reach * 0.5, 0.2, 0.2), center=(ca * reach * 0.3, sa * reach * 0.3 + 0.35, 0), color="charcoal",
            rot=(0, 0, ang))
    tip = (ca * reach, sa * reach)
    arm.box((0.05, 3.0, 0.05), center=(tip[0], tip[1] - 1.5, 0), color="black")                # hook line
    arm.box((0.35, 0.35, 0.35), center=(tip[0], tip[1] - 3.1, 0), color="charcoal")
    arm.box((0.1, 0.3, 0.1), center=(tip[0], tip[1] - 3.4, 0), color="orange")

# --- deck planking --------------------------------------------------------------------------------
# Planking inside the bulwarks, following the hull's outline to the bow.
# --- its reflection: a soft band of the hull's colour on the water round the waterline, lying just
# over the highest wave (the sea's mean is 0.6 m under the deck, its waves 0.12 m high) ---------
WATER_Y = -0.47


def waterline(x, wf, df):
    """The hull's half-width where the sea's mean level (y = -0.6) meets the section."""
    y = -0.6 / df
    for (ya, fa), (yb, fb) in zip(OUTLINE, OUTLINE[1:]):
        if yb <= y <= ya:
            return W * wf * (fa + (fb - fa) * (ya - y) / (ya - yb))
    return W * wf * OUTLINE[-1][1]


side = [(x, waterline(x, wf, df)) for x, wf, df in STATIONS[:-1]]
outline = [(x, -hw) for x, hw in side] + [(STATIONS[-1][0] - 0.4, 0.0)] + [(x, hw) for x, hw in reversed(side)]
band = hull.node("Reflection")
band.occluder = False
band.water_band(outline, WATER_Y, HULL, 1.6, 0.85)

deck = m.node("Deck", (-L / 2, 0, 0))
inner = [(x + L / 2, max(W * wf - 0.3, 0.05)) for x, wf, _ in STATIONS[1:-1]]
tip = (STATIONS[-1][0] + L / 2 - 1.2, 0.05)
outline = [(x, -w) for x, w in inner] + [tip] + [(x, w) for x, w in reversed(inner)]
deck.extrude([(x, z) for x, z in outline], 0.2, center=(0, -0.09, 0), axis="y", color="deck")
for i in range(-4, 5):
    z = i * 0.9
    run = [x for x, w in inner if w > abs(z) + 0.1]
    if run:
        deck.box((run[-1] - inner[0][0] - 0.2, 0.01, 0.05), center=((run[-1] + inner[0][0]) / 2, 0.012, z),
                 color="plank")

m.export(out, BUDGET)
