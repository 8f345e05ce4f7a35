"""The living harbour round the play area, and the quay's small props. palette=day (level 1) or
dusk (level 2: weathered, warmer paint in the evening light).

Sizes (standing on y = 0, centred on x and z unless said) and budgets:
  warehouse        16 x 8.5 x 12 m gabled shed, doors toward -X (the quay)          500
  harbour_crane    portal crane 8 m between legs, 16 m high, boom toward -X          600
  container_stack  three rows of shipping containers, 13 x 5.4 x 7.6 m              600
  lighthouse       5 m base, 13.2 m to the lantern's top (origin at the base's foot) 500
  buoy             1.2 m float with a 2.2 m light mast, waterline at y = 0           160
  lamp_post        4.6 m quay lamp, the lamp toward -X                               120
  bollard          0.7 m mooring bollard                                             100
  tyre             0.9 m fender tyre hanging flat against a wall facing -X            120
  boat             6.5 m fishing boat, waterline at y = 0, bow toward +X, its hull
                   reflected on the water round it (Boat/Reflection)                 400
  dock_part        18 x 10 m plank deck on piles, its top at y = 0, a rail on the -Z
                   side (head=1: the part at the quay, its rail short of the corner); its
                   dark edge reflected on the water along both sides (Deck/Reflection) 700
  hills            a wooded ridge 60 x 26 x 320 m behind the harbour, its shore along
                   x = 0 (facing -X) under the water, origin on that shore's middle    700
  shore_foam       a strip of foam 50 m along Z, up to 2.4 m out from a wall at x = 0
                   toward -X, lying at y = 0 (placed on the water line)               220
  quay_apron       one pier's 22 x 50 m stretch of quay, its top at y = 0, centred: slabs,
                   the kerb and stone face on the water side (-X, the pier's deck meets
                   it at z -9..9), a ladder down the face, the road's markings          900
  breakwater       the rocks heaped at one end of the quay, from layout=FILE (tools/art/
                   layouts/): each a rough boulder of the box it replaces, in the quay
                   end's own space                                                   1300
  gull             a gliding gull far off, 1.4 m wing to wing, beak toward +Z, centred  150
  causeway         the top of a causeway 10 m wide and length=L m long (along Z), centred,
                   lying on its embankment (y = 0): paved shoulders, the road and its lines,
                   kerbs along both waters and the stone faces below them             700
  dock_corner      the plank fillet between a pier's deck and the quay: a right triangle
                   4 m along the quay's face (x = 0) and 4 m out along the deck's side
                   (z = 0), toward +Z (side=near: toward -Z, with a rail on its long side) 220
  turning_place    the road's turning circle at the causeway's end, centred on the circle
                   (y = 0 is the causeway's top, the end at z = +4 m): a 9 m asphalt head
                   ringed by a white line and a painted turning arrow, the kerb and stone
                   face across the end, and a red-and-white board where the road stops      300
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kit  # noqa: E402

out, opts = kit.args()
kind = opts["kind"]
palette = opts.get("palette", "day")
dusk = palette == "dusk"

if kind == "warehouse":
    m = kit.Model(kind, palette=palette, ground=0.0, ao_distance=3.0)
    n = m.node("Shed")
    n.box((16.0, 6.0, 12.0), center=(0, 3.0, 0), color="wall")
    roof = [(-6.4, 5.9), (6.4, 5.9), (0.0, 8.5)]
    n.extrude([(z, y) for z, y in roof], 16.6, center=(0, 0, 0), axis="x", color="roof")
    n.box((16.7, 0.3, 12.2), center=(0, 0.15, 0), color="concrete")                          # plinth
    for i in range(3):   # roller doors on the quay side, a sign band over them
        z = -4.0 + i * 4.0
        n.box((0.1, 4.2, 3.2), center=(-8.03, 2.1, z), color="darksteel")
        for k in range(4):
            n.box((0.12, 0.06, 3.2), center=(-8.05, 0.6 + k * 1.0, z), color="charcoal")
    n.box((0.12, 0.9, 11.0), center=(-8.06, 5.0, 0), color="blue" if not dusk else "darkred")
    for i in range(4):   # windows along the sides
        x = -6.0 + i * 4.0
        n.box((1.8, 1.0, 0.08), center=(x, 4.4, 6.02), color="glass" if not dusk else "lamp")
        n.box((1.8, 1.0, 0.08), center=(x, 4.4, -6.02), color="glass" if not dusk else "lamp")
    n.box((0.6, 1.2, 0.6), center=(5.0, 8.0, 2.0), color="darksteel")                       # roof vent
    m.export(out, 500)

elif kind == "harbour_crane":
    m = kit.Model(kind, palette=palette, ground=0.0, ao_distance=3.0)
    paint = "red" if not dusk else "yellow"
    n = m.node("Portal")
    for x in (4.0, -4.0):
        for z in (3.0, -3.0):
            n.box((0.6, 12.0, 0.6), center=(x, 6.0, z), color=paint)
        n.box((0.8, 0.8, 7.0), center=(x, 0.4, 0), color="darksteel")                     # bogies on the rail
        n.box((0.5, 0.5, 6.6), center=(x, 11.8, 0), color=paint)
    for z in (3.0, -3.0):
        n.box((8.6, 0.7, 0.6), center=(0, 12.2, z), color=paint)
        n.segment((4.0, z), (-4.0, z), 0.25, 0.25, y=3.0, color=paint)
        n.box((11.3, 0.25, 0.25), center=(0, 7.6, z), color=paint, rot=(0, 0, 45))          # braces
    n.box((3.0, 2.6, 3.0), center=(2.0, 13.8, 0), color="white")                            # machinery house
    n.box((0.08, 0.9, 2.4), center=(0.48, 13.9, 0), color="glass")
    arm = n.node("Arm", (0.0, 13.0, 0))
    arm.box((18.0, 0.8, 1.4), center=(-6.0, 0.0, 0), color=paint)                            # boom over the water
    arm.box((0.3, 3.6, 0.3), center=(1.0, 1.8, 0), color=paint)
    arm.segment((1.0, 0.0), (-12.0, 0.0), 0.15, 0.15, y=3.5, color="charcoal")
    arm.box((1.4, 1.0, 1.6), center=(-9.0, -0.9, 0), color="darksteel")                     # trolley
    arm.box((0.06, 6.0, 0.06), center=(-9.0, -4.4, 0), color="black")
    arm.box((2.4, 0.3, 1.2), center=(-9.0, -7.5, 0), color="yellow")                        # spreader
    m.export(out, 600)

elif kind == "container_stack":
    m = kit.Model(kind, palette=palette, ground=0.0, ao_distance=2.0)
    n = m.node("Stack")
    colours = ["box1", "box2", "box3", "box4", "box2", "box1", "box4", "box3"]
    k = 0
    for row, high in ((-2.6, 2), (0.0, 2), (2.6, 1)):
        for col in (-3.2, 3.2):
            for level in range(high if col < 0 else max(1, high - 1)):
                c = colours[k % len(colours)]
                k += 1
                y = 1.3 + level * 2.62
                n.box((6.06, 2.6, 2.44), center=(col, y, row), color=c)
                for end in (-2.98, 2.98):   # the steel end frames; roofs keep their paint
                    n.box((0.14, 2.64, 2.48), center=(col + end, y, row), color="darksteel")
    m.export(out, 600)

elif kind == "lighthouse":
    m = kit.Model(kind, palette=palette, ground=0.0, ao_distance=2.0)
    n = m.node("Tower")
    n.lathe([(0.0, 0.0), (2.5, 0.0), (2.5, 1.0), (1.6, 1.0), (1.5, 3.5), (1.4, 6.0), (1.3, 8.5), (1.2, 11.0),
             (0.0, 11.0)], segments=12,
            colors=["stone", "stone", "stone", "white", "red", "white", "red", "white"])
    n.lathe([(0.0, 11.0), (1.7, 11.0), (1.7, 11.25), (0.0, 11.25)], segments=12, color="charcoal")
    n.lathe([(0.0, 11.25), (0.9, 11.25), (0.9, 12.6), (0.0, 12.6)], segments=8, color="lamp")
    n.lathe([(0.0, 12.6), (1.05, 12.6), (0.0, 13.4)], segments=8, color="red")
    for i in range(12):   # the gallery rail's posts
        a = 2 * math.pi * i / 12
        n.box((0.06, 0.6, 0.06), center=(1.62 * math.cos(a), 11.55, 1.62 * math.sin(a)), color="charcoal")
    n.box((0.9, 1.4, 0.1), center=(0.0, 1.7, -1.55), color="darkwood", rot=(4, 0, 0))         # door
    n.box((0.5, 0.7, 0.1), center=(0.0, 7.1, -1.33), color="navy", rot=(3, 0, 0))
    m.export(out, 500)

elif kind == "buoy":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=0.5)
    n = m.node("Buoy")
    colour = opts.get("colour", "red")
    n.lathe([(0.0, -0.5), (0.45, -0.45), (0.6, 0.0), (0.55, 0.35), (0.0, 0.4)], segments=8,
            colors=["charcoal", colour, "white", colour])
    n.box((0.08, 1.6, 0.08), center=(0.25, 1.1, 0), color="steel", mirror_x=True)
    n.cylinder(0.35, 0.5, center=(0, 1.5, 0), radius_top=0.0, color=colour, segments=6)
    n.sphere(0.14, center=(0, 2.05, 0), color="lamp", segments=5, rings=3)
    m.export(out, 160)

elif kind == "lamp_post":
    m = kit.Model(kind, palette=palette, ground=0.0, ao_distance=0.5)
    n = m.node("Lamp")
    n.cylinder(0.25, 0.3, center=(0, 0.15, 0), color="charcoal", segments=6)
    n.cylinder(0.08, 4.3, center=(0, 2.45, 0), radius_top=0.06, color="darksteel", segments=6)
    n.box((0.9, 0.08, 0.08), center=(-0.42, 4.55, 0), color="darksteel")
    n.box((0.5, 0.18, 0.35), center=(-0.8, 4.45, 0), color="charcoal")
    n.box((0.42, 0.05, 0.28), center=(-0.8, 4.34, 0), color="lamp")
    m.export(out, 120)

elif kind == "bollard":
    m = kit.Model(kind, palette=palette, ground=0.0, ao_distance=0.3)
    n = m.node("Bollard")
    n.lathe([(0.0, 0.0), (0.26, 0.0), (0.2, 0.1), (0.17, 0.45), (0.26, 0.62), (0.26, 0.7), (0.0, 0.72)],
            segments=8, colors=["charcoal", "charcoal", "charcoal", "yellow", "yellow", "yellow"])
    m.export(out, 100)

elif kind == "tyre":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=0.3)
    n = m.node("Tyre")
    # A torus section turned about the X axis (the wall's normal) so it hangs flat on the wall.
    n.lathe([(0.45, -0.11), (0.46, 0.0), (0.45, 0.11), (0.25, 0.11), (0.25, -0.11), (0.45, -0.11)],
            segments=8, axis="x", color="tyre")
    n.box((0.04, 0.5, 0.04), center=(0.0, 0.65, 0.0), color="steel")                        # chain
    m.export(out, 120)

elif kind == "boat":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=0.8)
    n = m.node("Boat")
    hull = [(-3.0, 0.85, 0.8), (-1.5, 1.0, 1.0), (1.5, 0.9, 1.0), (2.8, 0.45, 0.8), (3.4, 0.05, 0.6)]
    secs = []
    for x, w, d in hull:
        secs.append([(x, 0.8, w), (x, 0.0, w * 0.96), (x, -0.5 * d, w * 0.6), (x, -0.6 * d, 0.0),
                     (x, -0.5 * d, -w * 0.6), (x, 0.0, -w * 0.96), (x, 0.8, -w)])
    mk = n.mark()
    n.loft(secs, color="white" if not dusk else "cream")
    n.paint(mk, lambda c, nr: "deck" if nr.y > 0.9 else ("blue" if c.y < 0.05 else None))
    n.box((2.0, 1.6, 1.5), center=(-1.4, 1.6, 0), color="white" if not dusk else "cream", bevel=0.08)  # wheelhouse
    n.box((0.06, 0.5, 1.2), center=(-0.38, 1.9, 0), color="glass")
    n.box((2.3, 0.12, 1.7), center=(-1.4, 2.45, 0), color="red")
    n.cylinder(0.06, 3.2, center=(0.8, 2.4, 0), color="steel", segments=5)                    # mast and boom
    n.box((2.8, 0.08, 0.08), center=(-0.5, 2.2, 0), color="steel", rot=(0, 0, -12))
    n.box((0.6, 0.5, 0.5), center=(1.6, 1.05, 0.3), color="orange")                          # fish boxes
    n.box((0.6, 0.5, 0.5), center=(1.6, 1.05, -0.35), color="sky")
    # The hull's reflection round its waterline, over the highest wave and the boat's bob
    # (0.12 and 0.06 m): a pale rim that reads as the white hull on the water.
    side = [(x, w * 0.96) for x, w, d in hull[:-1]]
    outline = [(x, -w) for x, w in side] + [(hull[-1][0] - 0.1, 0.0)] + [(x, w) for x, w in reversed(side)]
    band = n.node("Reflection")
    band.occluder = False
    band.water_band(outline, 0.2, "white" if not dusk else "cream", 1.0, 0.6, inset=0.1)
    m.export(out, 400)

elif kind == "dock_part":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=1.2, ao_strength=0.45)
    n = m.node("Deck")
    head = opts.get("head") == "1"
    # The parts stand 18 m apart: a whole 18 m leaves no seam of sea between two of them.
    n.box((18.0, 0.3, 10.0), center=(0, -0.35, 0), color="darkwood")                        # bearers
    for i in range(20):   # planks across the deck, alternating shades
        x = -9.0 + 0.45 + i * 0.9
        n.box((0.85, 0.12, 10.0), center=(x, -0.06, 0), color="plank" if i % 2 else "wood")
    for x in (-8.5, 0.0, 8.5):   # piles down into the water
        for z in (4.6, -4.6):
            n.cylinder(0.3, 3.0, center=(x, -1.9, z), color="darkwood", segments=6, caps=False)
    rail_len, rail_x = (14.0, -2.0) if head else (18.0, 0.0)
    n.box((rail_len, 0.15, 0.15), center=(rail_x, 0.5, -4.9), color="white")
    for k in range(int(rail_len // 3) + 1):
        x = rail_x - rail_len / 2 + 0.1 + k * (rail_len - 0.2) / int(rail_len // 3)
        n.box((0.12, 0.5, 0.12), center=(x, 0.25, -4.9), color="white")
    # The deck's dark edge mirrored on the water along both sides, just over the highest wave
    # (the sea's mean is 0.6 m under the deck, its waves 0.12 m high).
    band = n.node("Reflection")
    band.occluder = False
    band.water_band([(-9.0, -5.0), (9.0, -5.0)], -0.47, "darkwood", 1.2, 0.7, closed=False)
    band.water_band([(9.0, 5.0), (-9.0, 5.0)], -0.47, "darkwood", 1.2, 0.7, closed=False)
    m.export(out, 700)

elif kind == "hills":
    # Far scenery: seen through the fog at the top of the screen, so big faceted faces and a
    # few trees and houses for scale are enough. Heights are seeded, so rebuilds match.
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=8.0, ao_strength=0.4)
    n = m.node("Ridge")
    rng = kit.random.Random(7)
    xs = [0.0, 4.0, 14.0, 28.0, 44.0, 60.0]
    cols = 17
    peaks = [0.0] * cols
    for i in range(cols):
        peaks[i] = 14.0 + 12.0 * rng.random()
    rows = []
    for r, x in enumerate(xs):
        row = []
        for i in range(cols):
            z = -160.0 + i * 20.0 + (rng.uniform(-4, 4) if 0 < i < cols - 1 else 0.0)
            t = [-1.2, 0.6, 0.45, 0.85, 1.0, 0.7][r]
            taper = min(1.0, i / 2.0, (cols - 1 - i) / 2.0)   # the ends sink to the shore
            y = t if r < 2 else max(0.6, t * peaks[i] * (0.8 + 0.3 * rng.random()) * taper)
            row.append((x, y, z))
        rows.append(row)

    def ground_colour(c):
        return "sand" if c.y < 0.8 else ("grass" if c.y < 9.0 else ("hill" if c.y < 17.0 else "hillfar"))
    n.surface(rows, pick=ground_colour)
    # Trees on the lower slopes and a few houses by the shore: scale for the eye.
    trees = n
    for k in range(26):
        i = rng.uniform(0.5, cols - 1.5)
        x = rng.uniform(6.0, 26.0)
        # Height of the sheet under the tree (bilinear between the grid's neighbours).
        r = max(r for r in range(len(xs) - 1) if xs[r] <= x)
        u = (x - xs[r]) / (xs[r + 1] - xs[r])
        j = int(i)
        v = i - j
        y0 = rows[r][j][1] * (1 - v) + rows[r][j + 1][1] * v
        y1 = rows[r + 1][j][1] * (1 - v) + rows[r + 1][j + 1][1] * v
        y = y0 * (1 - u) + y1 * u
        z = -160.0 + i * 20.0
        h = rng.uniform(3.5, 6.0)
        trees.cylinder(h * 0.3, h, center=(x, y + h / 2 - 0.3, z), radius_top=0.0, segments=5,
                       color="pine", caps=False)
    houses = n
    for k in range(6):
        z = -130.0 + k * 50.0 + rng.uniform(-8, 8)
        x = rng.uniform(5.0, 9.0)
        houses.box((3.2, 2.6, 4.0), center=(x, 1.6, z), color="wall")
        houses.extrude([(-2.2, 2.9), (2.2, 2.9), (0.0, 4.4)], 3.6, center=(x, 0, z), axis="x", color="roof")
    m.export(out, 700)

elif kind == "shore_foam":
    # Soft foam where the sea meets a wall: opaque-ish at the wall, fading to nothing at a wavy
    # outer edge, so the water line reads without a full-screen pass.
    m = kit.Model(kind, palette=palette, ground=None)
    n = m.node("Foam")
    n.occluder = False
    rng = kit.random.Random(3)
    steps = 36
    rows = [[], [], []]
    for i in range(steps + 1):
        z = -25.0 + 50.0 * i / steps
        wave = 0.5 + 0.5 * math.sin(i * 1.3) * math.cos(i * 0.45)
        out_w = 1.2 + 1.2 * wave * (0.7 + 0.3 * rng.random())
        rows[0].append((0.0, 0.0, z))
        rows[1].append((-out_w * 0.35, 0.0, z))
        rows[2].append((-out_w, 0.0, z))
    n.surface(rows, color="foam", alpha=lambda r, i: (0.95, 0.6, 0.0)[r])
    m.export(out, 220)

elif kind == "quay_apron":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=1.0, ao_strength=0.4)
    n = m.node("Apron")
    n.occluder = False   # a flat slab: nothing on it to shade, and the bake stays quick
    x0, x1, half = -11.0, 11.0, 25.0
    kerb_w = 0.45
    # One paved sheet either side of the road, the slabs drawn by their joints, a few patched
    # slabs for wear: few triangles over a large part of the screen.
    rng = kit.random.Random(5)
    xs = [x0 + kerb_w + i * (x1 - x0 - kerb_w) / 10 for i in range(11)]
    zs = [-half + i * 2.5 for i in range(21)]
    road = (1.0, 7.0)
    for a, b in ((xs[0], road[0]), (road[1], x1)):
        n.surface([[(a, 0.0, -half), (a, 0.0, half)], [(b, 0.0, -half), (b, 0.0, half)]], color="paving")
    for k in range(8):
        i = rng.choice([i for i in range(10) if xs[i + 1] <= road[0] + 1e-6 or xs[i] >= road[1] - 1e-6])
        j = rng.randrange(20)
        a, b, y = xs[i], xs[i + 1], 0.002
        n.surface([[(a, y, zs[j]), (a, y, zs[j + 1])], [(b, y, zs[j]), (b, y, zs[j + 1])]], color="slab")
    # Joints between the slabs, staggered course to course.
    for i in range(1, 10):
        if road[0] - 1e-6 <= xs[i] <= road[1] + 1e-6:
            continue
        x, y = xs[i], 0.004
        n.surface([[(x - 0.035, y, -half), (x - 0.035, y, half)], [(x + 0.035, y, -half), (x + 0.035, y, half)]],
                  color="joint")
    for j in range(1, 20):
        for a, b in ((xs[0], road[0]), (road[1], x1)):
            z, y = zs[j], 0.004
            n.surface([[(a, y, z - 0.035), (a, y, z + 0.035)], [(b, y, z - 0.035), (b, y, z + 0.035)]], color="joint")
    # The road: asphalt with a white edge line each side and a dashed centre line.
    n.surface([[(road[0], 0.0, -half), (road[0], 0.0, half)], [(road[1], 0.0, -half), (road[1], 0.0, half)]],
              color="asphalt")
    for x in (road[0] + 0.25, road[1] - 0.25):
        n.box((0.15, 0.02, 2 * half), center=(x, 0.01, 0), color="white")
    for k in range(5):
        n.box((0.15, 0.02, 5.0), center=(4.0, 0.01, -half + 2.5 + k * 10.0 + 2.5), color="white")
    # The kerb along the water, yellow-topped, open where the pier's deck and corners meet it.
    for za, zb in ((-half, -9.0), (9.0, half)):
        n.box((kerb_w, 0.12, zb - za), center=(x0 + kerb_w / 2, 0.06, (za + zb) / 2), color="kerb", bevel=0.04)
        n.box((0.3, 0.02, zb - za - 0.1), center=(x0 + kerb_w / 2, 0.125, (za + zb) / 2), color="yellow")
    n.box((kerb_w, 0.03, 18.0), center=(x0 + kerb_w / 2, 0.0, 0.0), color="yellow")   # painted across the opening
    # The stone face down into the water, in courses of blocks; only its sea side is seen.
    face = n
    for c in range(3):
        y0, y1 = -0.5 * (c + 1), -0.5 * c
        for j in range(10):
            za, zb = -half + j * 5.0 + (2.5 if c % 2 else 0.0), -half + (j + 1) * 5.0 + (2.5 if c % 2 else 0.0)
            za, zb = max(za, -half), min(zb, half)
            if zb - za < 0.1:
                continue
            shade = ("stone", "rock", "concrete")[(j + c) % 3]
            face.surface([[(x0, y1, za), (x0, y1, zb)], [(x0, y0, za), (x0, y0, zb)]], color=shade,
                         facing=(-1, 0, 0))
        if c % 2:   # the offset course starts with a half block
            face.surface([[(x0, y1, -half), (x0, y1, -half + 2.5)], [(x0, y0, -half), (x0, y0, -half + 2.5)]],
                         color="rock", facing=(-1, 0, 0))
    # A steel ladder down the face beside the kerb's opening.
    for dz in (-0.25, 0.25):
        n.box((0.08, 2.1, 0.08), center=(x0 - 0.08, -0.75, -14.0 + dz), color="darksteel")
        n.box((0.3, 0.08, 0.08), center=(x0 + 0.05, 0.3, -14.0 + dz), color="darksteel")
    for k in range(4):
        n.box((0.06, 0.06, 0.5), center=(x0 - 0.08, -1.5 + k * 0.45, -14.0), color="darksteel")
    # Ends: a face where the quay stops at the harbour's ends (hidden where two aprons meet).
    for z, sgn in ((-half, -1), (half, 1)):
        n.box((x1 - x0, 1.48, 0.02), center=(0.0, -0.77, z - 0.01 * sgn), color="stone")
    m.export(out, 900)

elif kind == "breakwater":
    import json
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=1.5, ao_strength=0.5)
    n = m.node("Rocks")
    rng = kit.random.Random(11)
    with open(opts["layout"]) as f:
        rocks = json.load(f)["rocks"]
    for r in rocks:
        before = set(n.bm.verts)
        shade = "rock" if r["shade"] < 0.42 else ("boulder" if r["shade"] < 0.48 else "stone")
        sx, sy, sz = (0.55 * v for v in r["size"])   # an icosahedron's radius 1 spans about the box
        n.ico(1.0, center=r["position"], rot=r["rotation"], scale=(sx, sy, sz), subdiv=0, color=shade)
        # Knock the corners about so no two boulders look cast from one mould.
        for v in set(n.bm.verts) - before:
            v.co.x += rng.uniform(-0.12, 0.12) * sx
            v.co.y += rng.uniform(-0.12, 0.12) * sy
            v.co.z += rng.uniform(-0.12, 0.12) * sz
    n.bm.normal_update()
    m.export(out, 1300)

elif kind == "gull":
    # Seen small and from above: a body, a tail and two bent wings in one node (one draw).
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=0.2, ao_strength=0.3)
    n = m.node("Gull")
    n.lathe([(0.0, -0.42), (0.06, -0.3), (0.11, 0.0), (0.09, 0.2), (0.0, 0.32)], segments=5, axis="z",
            color="white")
    n.cylinder(0.025, 0.1, center=(0, 0.0, 0.37), radius_top=0.005, color="orange", segments=4, axis="z")
    n.box((0.2, 0.02, 0.14), center=(0, 0.02, -0.38), color="steel")
    for side in (-1, 1):
        # Inner wing rising from the shoulder, outer wing dipping: the gull's glide.
        n.extrude([(0.0, 0.12), (0.32 * side, 0.1), (0.32 * side, -0.12), (0.0, -0.08)][::side], 0.02,
                  center=(0.06 * side, 0.05, 0.0), axis="y", rot=(0, 0, 14 * side), color="white")
        n.extrude([(0.0, 0.1), (0.36 * side, 0.0), (0.36 * side, -0.06), (0.0, -0.12)][::side], 0.02,
                  center=(0.37 * side, 0.12, 0.0), axis="y", rot=(0, 0, -10 * side), color="steel")
        n.box((0.06, 0.021, 0.05), center=(0.7 * side, 0.07, -0.02), color="black")
    m.export(out, 150)

elif kind == "causeway":
    m = kit.Model(kind, palette=palette, ground=None)
    n = m.node("Causeway")
    n.occluder = False
    length = float(opts.get("length", "33"))
    h = length / 2
    y = 0.012            # just over the embankment's own top
    for sgn in (-1, 1):
        # The shoulder in slabs, a kerb at the water, the stone face below it.
        a, b = sorted((sgn * 3.0, sgn * 4.6))
        n.surface([[(a, y, -h), (a, y, h)], [(b, y, -h), (b, y, h)]], color="paving")
        steps = max(1, round(length / 2.5))
        for k in range(1, steps):
            z = -h + k * length / steps
            n.surface([[(a, y + 0.003, z - 0.035), (a, y + 0.003, z + 0.035)],
                       [(b, y + 0.003, z - 0.035), (b, y + 0.003, z + 0.035)]], color="joint")
        n.box((0.4, 0.12, length), center=(sgn * 4.8, 0.06, 0), color="kerb")
        n.box((0.26, 0.02, length), center=(sgn * 4.8, 0.125, 0), color="yellow")
        blocks = max(1, round(length / 5.0))
        for c in range(2):
            for k in range(blocks + c):
                za = max(-h, -h + (k - 0.5 * c) * length / blocks)
                zb = min(h, -h + (k + 1 - 0.5 * c) * length / blocks)
                if zb - za < 0.1:
                    continue
                x = sgn * 5.02
                n.surface([[(x, -0.5 * c, za), (x, -0.5 * c, zb)], [(x, -0.5 * (c + 1), za), (x, -0.5 * (c + 1), zb)]],
                          color=("stone", "rock", "concrete")[(k + c) % 3], facing=(sgn, 0, 0))
    n.surface([[(-3.0, y, -h), (-3.0, y, h)], [(3.0, y, -h), (3.0, y, h)]], color="asphalt")
    for x in (-2.75, 2.75):
        n.surface([[(x - 0.075, y + 0.004, -h), (x - 0.075, y + 0.004, h)],
                   [(x + 0.075, y + 0.004, -h), (x + 0.075, y + 0.004, h)]], color="white")
    dashes = max(1, round(length / 10.0))
    for k in range(dashes):
        zc = -h + (k + 0.5) * length / dashes
        n.surface([[(-0.075, y + 0.004, zc - 2.5), (-0.075, y + 0.004, zc + 2.5)],
                   [(0.075, y + 0.004, zc - 2.5), (0.075, y + 0.004, zc + 2.5)]], color="white")
    m.export(out, 700)

elif kind == "dock_corner":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=1.0, ao_strength=0.45)
    n = m.node("Corner")
    near = opts.get("side") == "near"
    sz = -1.0 if near else 1.0
    L = 4.0
    n.occluder = True
    # Planks along the quay's face like the pier's deck beside it, each cut square by the long side.
    count = 5
    w = L / count
    for i in range(count):
        xa, xb = -L + i * w + 0.025, -L + (i + 1) * w - 0.025
        ea, eb = L + xa, L + xb          # where the diagonal z = L + x crosses the plank's sides
        colour = "plank" if i % 2 else "wood"
        n.surface([[(xa, 0.0, 0.0), (xa, 0.0, sz * ea)], [(xb, 0.0, 0.0), (xb, 0.0, sz * eb)]], color=colour)
        n.surface([[(xa, 0.0, sz * ea), (xb, 0.0, sz * eb)], [(xa, -0.12, sz * ea), (xb, -0.12, sz * eb)]],
                  color=colour, facing=(-1, 0, sz))
        n.surface([[(xa, 0.0, 0.0), (xa, 0.0, sz * ea)], [(xa, -0.12, 0.0), (xa, -0.12, sz * ea)]],
                  color=colour, facing=(-1, 0, 0))
    n.box((0.3, 0.3, L * 1.35), center=(-L / 2, -0.35, sz * L / 2), color="darkwood", rot=(0, sz * 45, 0))  # bearer
    n.cylinder(0.3, 3.0, center=(-L + 0.6, -1.9, sz * 0.4), color="darkwood", segments=6, caps=False)
    n.cylinder(0.3, 3.0, center=(-0.4, -1.9, sz * (L - 0.6)), color="darkwood", segments=6, caps=False)
    if near:
        # The rail along the long side, continuing the deck's own rail to the quay.
        diag = L * math.sqrt(2)
        n.box((diag, 0.15, 0.15), center=(-L / 2, 0.5, sz * L / 2), color="white", rot=(0, -sz * 45, 0))
        for k in range(3):
            t = 0.1 + 0.8 * k / 2
            n.box((0.12, 0.5, 0.12), center=(-L + t * L, 0.25, sz * t * L), color="white")
    m.export(out, 220)

elif kind == "turning_place":
    m = kit.Model(kind, palette=palette, ground=None, ao_distance=0.8, ao_strength=0.45)
    n = m.node("Road")
    n.shaded = False
    end = 4.0                      # the causeway's end, from the circle's centre
    kerb_in = end - 0.4
    y = 0.01                       # over the causeway's own road and lines, which run on beneath

    def arc(r, a0, a1, steps):
        # Angles from the road's approach (-Z) round toward +X.
        return [(r * math.sin(math.radians(a0 + (a1 - a0) * k / steps)), -r * math.cos(math.radians(a0 + (a1 - a0) * k / steps)))
                for k in range(steps + 1)]

    # The asphalt head: the circle out to the side kerbs, cut square at the end kerb.
    R = 4.5
    cut = math.degrees(math.acos(-kerb_in / R))
    head = arc(R, -cut, cut, 18)
    n.polygon([(x, y, z) for x, z in head], color="asphalt")
    # The edge line: from where the road's own lines run in, round the head, along the end kerb.
    r0, r1 = 4.15, 4.3
    rm = (r0 + r1) / 2
    a0 = math.degrees(math.asin(2.75 / rm))
    stop = kerb_in - 0.2
    for sgn in (-1, 1):
        a1 = math.degrees(math.acos(-stop / r1))
        inner, outer = arc(r0, a0, math.degrees(math.acos(-(stop - 0.15) / r0)), 7), arc(r1, a0, a1, 7)
        n.surface([[(sgn * x, y + 0.004, z) for x, z in inner], [(sgn * x, y + 0.004, z) for x, z in outer]],
                  color="white")
    xe = r1 * math.sin(math.radians(math.degrees(math.acos(-stop / r1))))
    n.polygon([(-xe, y + 0.004, stop - 0.15), (xe, y + 0.004, stop - 0.15), (xe, y + 0.004, stop), (-xe, y + 0.004, stop)],
              color="white")
    # A painted arrow round the centre: the way a truck turns.
    inner, outer = arc(1.55, 40, 300, 10), arc(1.85, 40, 300, 10)
    n.surface([[(x, y + 0.004, z) for x, z in inner], [(x, y + 0.004, z) for x, z in outer]], color="white")
    # Its head at the exit end: a truck comes in on the right, goes round and leaves on the left.
    a, t = math.radians(300), math.radians(324)
    n.polygon([(1.3 * math.sin(a), y + 0.004, -1.3 * math.cos(a)), (2.1 * math.sin(a), y + 0.004, -2.1 * math.cos(a)),
               (1.7 * math.sin(t), y + 0.004, -1.7 * math.cos(t))], color="white")
    # The kerb across the end, yellow-topped like the causeway's own; the stone face below it.
    n = m.node("End")
    n.box((10.0, 0.12, 0.4), center=(0.0, 0.048, end - 0.2), color="kerb", bevel=0.03)
    n.box((9.9, 0.02, 0.26), center=(0.0, 0.113, end - 0.2), color="yellow")
    blocks = ((-5.02, -1.6), (-1.6, 2.1), (2.1, 5.02)), ((-5.02, 0.2), (0.2, 5.02))
    for c, row in enumerate(blocks):
        for k, (xa, xb) in enumerate(row):
            ya, yb = -0.012 - 0.5 * c, -0.512 - 0.5 * c
            n.polygon([(xa, ya, end + 0.02), (xb, ya, end + 0.02), (xb, yb, end + 0.02), (xa, yb, end + 0.02)],
                      color=("stone", "rock", "concrete")[(k + c) % 3], facing=(0, 0, 1))
    # Where the road stops: a board on three posts on the kerb, striped red and white.
    zb, board_y, board_h, half = end - 0.2, 0.75, 0.32, 3.2
    for x in (-half + 0.3, 0.0, half - 0.3):
        n.box((0.12, board_y, 0.12), center=(x, 0.12 + board_y / 2 - 0.1, zb + 0.1), color="darksteel")
    n.box((2 * half, board_h, 0.06), center=(0.0, 0.12 + board_y - board_h / 2, zb), color="white")
    y0, y1 = 0.12 + board_y - board_h, 0.12 + board_y
    stripes, w = 7, 0.45
    for k in range(stripes):
        xa = -half + 0.2 + k * (2 * half - 0.4 - w) / (stripes - 1)
        for zf, face in ((zb - 0.031, (0, 0, -1)), (zb + 0.031, (0, 0, 1))):
            n.polygon([(xa, y0 + 0.02, zf), (xa + w * 0.55, y0 + 0.02, zf), (xa + w, y1 - 0.02, zf),
                       (xa + w * 0.45, y1 - 0.02, zf)], color="red", facing=face)
    m.export(out, 300)

else:
    raise SystemExit(f"unknown harbour model {kind!r}")
