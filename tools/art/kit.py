"""Shared kit for the model scripts: palette, materials, parametric parts, baked ambient
occlusion and the glTF export.

Scripts build in the game's own axes (+X right, +Y up, +Z forward, metres) so sizes and pivots
can be read straight off the game's templates; `Model.export` maps them to Blender's axes as
docs/models.md describes (the engine reads glTF with Z negated) and turns the faces round.

Every part is flat shaded: faces keep their own normals. A face's colour comes from the palette
and is multiplied by a per-corner occlusion estimate (rays cast against the whole model and an
optional ground plane), so creases and undersides darken without any texture.
"""

import math
import os
import random
import sys

import bmesh
import bpy
import numpy as np
from mathutils import Matrix, Vector

# --- palette -----------------------------------------------------------------------------------
# Display colours (the same space the game's templates author colours in). Level looks swap
# whole palettes; a script names colours only by key.
PALETTES = {
    "day": {
        "white": (0.96, 0.96, 0.94), "offwhite": (1.0, 0.95, 0.85), "cream": (0.98, 0.9, 0.72),
        "black": (0.12, 0.12, 0.14), "tyre": (0.15, 0.15, 0.18), "charcoal": (0.22, 0.24, 0.28),
        "steel": (0.6, 0.62, 0.65), "darksteel": (0.32, 0.34, 0.38), "glass": (0.45, 0.78, 1.0),
        "red": (0.9, 0.22, 0.2), "darkred": (0.6, 0.1, 0.12), "orange": (1.0, 0.55, 0.1),
        "yellow": (1.0, 0.8, 0.15), "lemon": (0.98, 0.93, 0.3), "gold": (1.0, 0.78, 0.2),
        "green": (0.3, 0.7, 0.3), "leaf": (0.35, 0.62, 0.2), "darkgreen": (0.16, 0.42, 0.2),
        "lime": (0.62, 0.78, 0.22), "teal": (0.2, 0.7, 0.65), "sky": (0.35, 0.75, 1.0),
        "blue": (0.18, 0.45, 0.88), "navy": (0.11, 0.2, 0.45), "denim": (0.16, 0.36, 0.72),
        "darkdenim": (0.11, 0.26, 0.56), "purple": (0.45, 0.2, 0.58), "pink": (0.95, 0.45, 0.65),
        "magenta": (0.88, 0.2, 0.58), "skin": (0.88, 0.66, 0.5), "hair": (0.36, 0.23, 0.13),
        "wood": (0.72, 0.52, 0.3), "darkwood": (0.46, 0.31, 0.18), "plank": (0.84, 0.62, 0.38),
        "deck": (0.92, 0.78, 0.55), "cardboard": (0.76, 0.57, 0.35), "leather": (0.42, 0.26, 0.15),
        "brown": (0.3, 0.2, 0.15), "stone": (0.62, 0.6, 0.56), "rock": (0.45, 0.44, 0.42),
        "concrete": (0.7, 0.68, 0.64), "asphalt": (0.4, 0.43, 0.48), "grass": (0.45, 0.68, 0.32),
        "sand": (0.9, 0.82, 0.6), "bill": (0.36, 0.74, 0.38), "billdark": (0.2, 0.5, 0.26),
        "hull1": (0.93, 0.27, 0.27), "hull2": (0.18, 0.52, 0.93), "hull3": (0.2, 0.7, 0.45),
        "truck1": (1.0, 0.75, 0.15), "truck2": (0.95, 0.35, 0.55), "truck3": (0.35, 0.8, 0.95),
        "vest": (1.0, 0.55, 0.08), "reflect": (0.95, 0.98, 0.7), "lamp": (1.0, 0.92, 0.6),
        "hill": (0.42, 0.62, 0.36), "hillfar": (0.55, 0.7, 0.62), "roof": (0.72, 0.3, 0.22),
        "wall": (0.93, 0.86, 0.74), "box1": (0.85, 0.3, 0.25), "box2": (0.2, 0.5, 0.8),
        "box3": (0.95, 0.72, 0.2), "box4": (0.25, 0.65, 0.45), "foam": (1.0, 1.0, 1.0),
        "pine": (0.22, 0.46, 0.28), "paving": (0.64, 0.61, 0.56), "slab": (0.58, 0.555, 0.51),
        "joint": (0.5, 0.48, 0.45), "boulder": (0.52, 0.5, 0.47),
        "kerb": (0.78, 0.76, 0.72),
    },
}
# Level 2's harbour: late-afternoon light on weathered, warmer paint.
PALETTES["dusk"] = dict(PALETTES["day"], **{
    "wall": (0.9, 0.74, 0.6), "roof": (0.45, 0.32, 0.42), "hill": (0.5, 0.5, 0.36),
    "hillfar": (0.62, 0.52, 0.55), "concrete": (0.72, 0.64, 0.58), "stone": (0.64, 0.56, 0.5),
    "rock": (0.46, 0.4, 0.38), "box1": (0.72, 0.28, 0.3), "box2": (0.25, 0.42, 0.6),
    "box3": (0.88, 0.6, 0.25), "box4": (0.3, 0.52, 0.48), "yellow": (0.95, 0.62, 0.2),
    "grass": (0.55, 0.6, 0.3), "lamp": (1.0, 0.8, 0.45), "foam": (1.0, 0.93, 0.86),
    "pine": (0.3, 0.4, 0.3), "paving": (0.64, 0.57, 0.52), "slab": (0.58, 0.515, 0.47),
    "joint": (0.5, 0.44, 0.4),
    "kerb": (0.78, 0.72, 0.66),
})

# Faces whose colour key is listed here get the glowing material (lamps, lantern, windows lit).
GLOW_KEYS = {"lamp"}
# Faces of these keys are blended (foam on the water): their corners' alpha comes from Node.alpha.
BLEND_KEYS = {"foam"}
# A key ending so is the reflection of its stem's colour on the water: darker, unlit, blended by
# the corners' alpha (Node.water_band).
REFLECT = "@water"
REFLECT_SHADE = 0.78

# The engine reads COLOR_0 as glTF defines it (linear); the palette is authored in display values.
COLOR_SPACE = "linear"


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


# --- command line ------------------------------------------------------------------------------
def args():
    """The arguments after `--`: the output path, then key=value options."""
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        raise SystemExit("usage: blender -b --factory-startup -P script.py -- out.glb [key=value ...]")
    opts = {}
    for a in argv[1:]:
        k, _, v = a.partition("=")
        opts[k] = v
    return argv[0], opts


# --- building ----------------------------------------------------------------------------------
def _v(p):
    return Vector((float(p[0]), float(p[1]), float(p[2])))


class Node:
    """A named scene node: its pivot, an optional rest turn (Euler degrees, the engine's order) and
    flat-shaded geometry in local axes."""

    def __init__(self, model, name, pos, parent, rot=None):
        self.model, self.name, self.pos, self.parent = model, name, _v(pos), parent
        self.rot = _rot(rot).to_3x3()
        self.children = []
        self.bm = bmesh.new()
        self.col = self.bm.faces.layers.int.new("pal")
        self.occluder = True
        self.shaded = True   # False: no baked occlusion on its faces (a wide flat sheet, where
                             # corner values smeared over long triangles read as stains)
        self.alpha = {}   # vertex -> opacity, for faces of BLEND_KEYS (1 when unset)

    def node(self, name, pos=(0, 0, 0), rot=None):
        n = Node(self.model, name, pos, self, rot)
        self.children.append(n)
        return n

    def world(self):
        """The node's matrix in the model's frame."""
        local = Matrix.Translation(self.pos) @ self.rot.to_4x4()
        return (self.parent.world() @ local) if self.parent else local

    # Every primitive goes through _add: it paints the new faces and applies the transform.
    def _add(self, make, color, matrix, bevel=0.0, bevel_segments=1):
        before = set(self.bm.faces)
        verts = make(self.bm)
        if bevel > 0:
            edges = list({e for v in verts for e in v.link_edges})
            bmesh.ops.bevel(self.bm, geom=edges, offset=bevel, segments=bevel_segments,
                            profile=0.5, affect="EDGES", clamp_overlap=True)
            verts = list({v for f in self.bm.faces if f not in before for v in f.verts})
        bmesh.ops.transform(self.bm, matrix=matrix, verts=list(verts))
        idx = self.model.color_index(color)
        new = [f for f in self.bm.faces if f not in before]
        for f in new:
            f[self.col] = idx
        _outward(self.bm, new)
        return verts

    def box(self, size, center=(0, 0, 0), color="white", bevel=0.0, rot=None, mirror_x=False):
        """An axis-aligned box (SIZE x,y,z) with an optional chamfer; ROT is Euler degrees (x,y,z)."""
        scale = Matrix.Diagonal((*size, 1))
        for c in _mirrored(center, mirror_x):
            m = Matrix.Translation(_v(c)) @ _rot(rot)
            self._add(lambda bm: bmesh.ops.create_cube(bm, size=1.0, matrix=scale)["verts"], color, m,
                      bevel=min(bevel, min(size) * 0.45))
        return self

    def cylinder(self, radius, height, center=(0, 0, 0), color="white", segments=8, axis="y",
                 radius_top=None, bevel=0.0, rot=None, mirror_x=False, caps=True):
        """A prism or frustum along AXIS centred on CENTER."""
        rt = radius if radius_top is None else radius_top
        for c in _mirrored(center, mirror_x):
            m = Matrix.Translation(_v(c)) @ _rot(rot) @ _axis(axis)
            self._add(lambda bm: bmesh.ops.create_cone(bm, cap_ends=caps, cap_tris=False, segments=segments,
                                                       radius1=radius, radius2=rt, depth=height)["verts"],
                      color, m, bevel=bevel)
        return self

    def sphere(self, radius, center=(0, 0, 0), color="white", segments=8, rings=5, scale=(1, 1, 1),
               rot=None, mirror_x=False):
        for c in _mirrored(center, mirror_x):
            m = Matrix.Translation(_v(c)) @ _rot(rot)
            sm = Matrix.Diagonal((*scale, 1)) @ _axis("y")
            self._add(lambda bm: bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings,
                                                           radius=radius, matrix=sm)["verts"], color, m)
        return self

    def ico(self, radius, center=(0, 0, 0), color="white", subdiv=1, scale=(1, 1, 1), rot=None):
        m = Matrix.Translation(_v(center)) @ _rot(rot)
        sm = Matrix.Diagonal((*scale, 1))
        self._add(lambda bm: bmesh.ops.create_icosphere(bm, subdivisions=subdiv, radius=radius,
                                                        matrix=sm)["verts"], color, m)
        return self

    def lathe(self, profile, center=(0, 0, 0), color="white", segments=8, axis="y", rot=None,
              colors=None):
        """Turns PROFILE [(radius, height), ...] about AXIS. COLORS, when given, paints each band."""
        m = Matrix.Translation(_v(center)) @ _rot(rot) @ _axis(axis)
        rings = []
        bm = self.bm
        before = set(bm.faces)
        for r, h in profile:
            ring = []
            for i in range(segments):
                a = 2 * math.pi * i / segments
                ring.append(bm.verts.new((r * math.cos(a), r * math.sin(a), h)) if r > 1e-6 else None)
            if r <= 1e-6:
                tip = bm.verts.new((0, 0, h))
                ring = [tip] * segments
            rings.append(ring)
        new_faces = []
        for k in range(len(rings) - 1):
            a, b = rings[k], rings[k + 1]
            for i in range(segments):
                j = (i + 1) % segments
                quad = [a[i], a[j], b[j], b[i]]
                uniq = []
                for v in quad:
                    if v not in uniq:
                        uniq.append(v)
                if len(uniq) >= 3:
                    new_faces.append((bm.faces.new(uniq), k))
        # Close open ends with a cap.
        for ring, flip in ((rings[0], True), (rings[-1], False)):
            if len(set(ring)) == segments:
                f = bm.faces.new(list(reversed(ring)) if flip else ring)
                new_faces.append((f, 0 if flip else len(rings) - 2))
        verts = {v for f in bm.faces if f not in before for v in f.verts}
        bmesh.ops.transform(bm, matrix=m, verts=list(verts))
        for f, k in new_faces:
            f[self.col] = self.model.color_index(colors[min(k, len(colors) - 1)] if colors else color)
        _outward(bm, [f for f, _ in new_faces])
        return self

    def loft(self, sections, color="white", cap_start=True, cap_end=True, colors=None):
        """Joins closed outlines [[(x,y,z), ...], ...] of equal length; a section may be one point
        (a tip). COLORS paints band k between sections k and k+1."""
        bm = self.bm
        rings = []
        for s in sections:
            if len(s) == 1:
                rings.append([bm.verts.new(_v(s[0]))])
            else:
                rings.append([bm.verts.new(_v(p)) for p in s])
        n = max(len(r) for r in rings)
        faces = []
        for k in range(len(rings) - 1):
            a, b = rings[k], rings[k + 1]
            for i in range(n):
                j = (i + 1) % n
                quad = [a[i % len(a)], a[j % len(a)], b[j % len(b)], b[i % len(b)]]
                uniq = []
                for v in quad:
                    if v not in uniq:
                        uniq.append(v)
                if len(uniq) >= 3:
                    faces.append((bm.faces.new(uniq), k))
        if cap_start and len(rings[0]) > 2:
            faces.append((bm.faces.new(list(reversed(rings[0]))), 0))
        if cap_end and len(rings[-1]) > 2:
            faces.append((bm.faces.new(rings[-1]), len(rings) - 2))
        for f, k in faces:
            f[self.col] = self.model.color_index(colors[min(k, len(colors) - 1)] if colors else color)
        _outward(bm, [f for f, _ in faces])
        return self

    def extrude(self, outline, depth, center=(0, 0, 0), color="white", axis="z", rot=None, bevel=0.0,
                side_color=None):
        """A flat outline [(u, v), ...] (counter-clockwise seen from +AXIS) extruded DEPTH along AXIS."""
        m = Matrix.Translation(_v(center)) @ _rot(rot) @ _axis(axis)

        def make(bm):
            front = [bm.verts.new((u, v, depth / 2)) for u, v in outline]
            back = [bm.verts.new((u, v, -depth / 2)) for u, v in outline]
            bm.faces.new(front)
            bm.faces.new(list(reversed(back)))
            n = len(outline)
            for i in range(n):
                j = (i + 1) % n
                bm.faces.new([back[i], back[j], front[j], front[i]])
            return front + back

        before = set(self.bm.faces)
        self._add(make, color, m, bevel=bevel)
        if side_color:
            idx = self.model.color_index(side_color)
            ax = (m.to_3x3() @ Vector((0, 0, 1))).normalized()
            for f in self.bm.faces:
                if f not in before and abs(f.normal.dot(ax)) < 0.5:
                    f[self.col] = idx
        return self

    def array(self, count, offset, build):
        """Calls BUILD(i, offset_i) COUNT times with offsets i*OFFSET: posts, planks, windows."""
        for i in range(count):
            build(i, tuple(i * o for o in offset))
        return self

    def mirror_x(self):
        """Adds the mirror image (x -> -x) of everything built so far: one half modelled, two shown."""
        geom = list(self.bm.verts) + list(self.bm.edges) + list(self.bm.faces)
        bmesh.ops.mirror(self.bm, geom=geom, matrix=Matrix(), merge_dist=1e-4, axis="X")
        return self

    def mark(self):
        """The faces built so far, for `paint`."""
        return set(self.bm.faces)

    def paint(self, since, pick):
        """Recolours the faces built after SINCE: PICK(centre, normal) names a colour or None to keep."""
        self.bm.normal_update()
        for f in self.bm.faces:
            if f in since:
                continue
            key = pick(f.calc_center_median(), f.normal)
            if key:
                f[self.col] = self.model.color_index(key)
        return self

    def segment(self, a, b, height, thickness, y=0.0, color="white", extend=0.0):
        """A wall of HEIGHT and THICKNESS standing on Y from point A to point B (x, z) on the ground."""
        ax, az = a
        bx, bz = b
        length = math.hypot(bx - ax, bz - az) + extend
        ang = math.degrees(math.atan2(bz - az, bx - ax))
        # Turning +X onto the segment: about +Y by -ang (the engine's Y turn takes +X toward -Z).
        return self.box((length, height, thickness), center=((ax + bx) / 2, y + height / 2, (az + bz) / 2),
                        color=color, rot=(0, -ang, 0))

    def surface(self, rows, color="white", pick=None, alpha=None, facing=(0, 1, 0)):
        """An open sheet through ROWS of points [[(x,y,z), ...], ...] (equal lengths), each quad cut
        into two flat triangles facing FACING (up unless said). PICK(centre) names a face's colour;
        ALPHA(row, i) gives a corner's opacity (blended colours only)."""
        toward = _v(facing)
        bm = self.bm
        grid = [[bm.verts.new(_v(p)) for p in row] for row in rows]
        if alpha:
            for r, row in enumerate(grid):
                for i, v in enumerate(row):
                    self.alpha[v] = alpha(r, i)
        new = []
        for r in range(len(grid) - 1):
            a, b = grid[r], grid[r + 1]
            for i in range(len(a) - 1):
                for tri in ((a[i], a[i + 1], b[i + 1]), (a[i], b[i + 1], b[i])):
                    f = bm.faces.new(tri)
                    f.normal_update()
                    if f.normal.dot(toward) < 0:
                        f.normal_flip()
                    key = pick(f.calc_center_median()) if pick else color
                    f[self.col] = self.model.color_index(key or color)
                    new.append(f)
        return self

    def water_band(self, outline, y, color, width, alpha, closed=True, inset=0.15):
        """A reflection of COLOR lying flat at height Y round OUTLINE [(x, z), ...], whose outside
        is to the right going along it: ALPHA from INSET inside the outline (under the object, so
        no gap shows), about half that 0.4 WIDTH out, nothing WIDTH outside it."""
        pts = list(outline)
        n = len(pts)
        def side(a, b):
            dx, dz = pts[b][0] - pts[a][0], pts[b][1] - pts[a][1]
            d = math.hypot(dx, dz)
            return dz / d, -dx / d
        def miter(i):
            sides = []
            if closed or i > 0:
                sides.append(side((i - 1) % n, i))
            if closed or i < n - 1:
                sides.append(side(i, (i + 1) % n))
            if len(sides) == 1:
                return sides[0]
            sx, sz = sides[0][0] + sides[1][0], sides[0][1] + sides[1][1]
            k = 2.0 / max(sx * sx + sz * sz, 0.3)   # the sides stay WIDTH out; a sharp bow is capped
            return sx * k, sz * k
        norms = [miter(i) for i in range(n)]
        if closed:
            pts, norms = pts + pts[:1], norms + norms[:1]
        offsets, fade = (-inset, width * 0.4, width), (alpha, alpha * 0.55, 0.0)
        rows = [[(p[0] + nx * o, y, p[1] + nz * o) for p, (nx, nz) in zip(pts, norms)] for o in offsets]
        return self.surface(rows, color=color + REFLECT, alpha=lambda r, i: fade[r])

    def polygon(self, points, color="white", facing=(0, 1, 0)):
        """One flat convex face through POINTS [(x,y,z), ...] facing FACING (up unless said):
        len(points) - 2 triangles, where a sheet of quads would need twice as many."""
        f = self.bm.faces.new([self.bm.verts.new(_v(p)) for p in points])
        f.normal_update()
        if f.normal.dot(_v(facing)) < 0:
            f.normal_flip()
        f[self.col] = self.model.color_index(color)
        return self

    def triangles(self):
        return sum(len(f.verts) - 2 for f in self.bm.faces) + sum(c.triangles() for c in self.children)


def _outward(bm, faces):
    """Turns a part's faces to point out of it (the engine culls back faces)."""
    if faces:
        bmesh.ops.recalc_face_normals(bm, faces=faces)


def _mirrored(center, mirror_x):
    c = tuple(center)
    return [c, (-c[0], c[1], c[2])] if mirror_x else [c]


def _rot(rot):
    if not rot:
        return Matrix()
    # The engine's Euler order: about Z, then X, then Y.
    rx, ry, rz = (math.radians(a) for a in rot)
    return (Matrix.Rotation(ry, 4, "Y") @ Matrix.Rotation(rx, 4, "X") @ Matrix.Rotation(rz, 4, "Z"))


def _axis(axis):
    """bmesh primitives stand along +Z; turn them onto AXIS."""
    if axis == "y":
        return Matrix.Rotation(-math.pi / 2, 4, "X")
    if axis == "x":
        return Matrix.Rotation(math.pi / 2, 4, "Y")
    return Matrix()


class Model:
    """A model: root-level nodes, a palette and the occlusion settings."""

    def __init__(self, name, palette="day", ao_strength=0.55, ao_distance=None, ground=0.0):
        self.name = name
        self.palette_name = palette
        self.palette = PALETTES[palette]
        self.keys = []
        self.roots = []
        self.ao_strength = ao_strength
        self.ao_distance = ao_distance
        self.ground = ground   # height of a ground plane that occludes, or None

    def color_index(self, key):
        if key.removesuffix(REFLECT) not in self.palette:
            raise KeyError(f"colour {key!r} is not in the palette")
        if key not in self.keys:
            self.keys.append(key)
        return self.keys.index(key) + 1

    def node(self, name, pos=(0, 0, 0), rot=None):
        n = Node(self, name, pos, None, rot)
        self.roots.append(n)
        return n

    def nodes(self):
        out = []

        def walk(n):
            out.append(n)
            for c in n.children:
                walk(c)
        for r in self.roots:
            walk(r)
        return out

    def triangles(self):
        return sum(r.triangles() for r in self.roots)

    # --- occlusion ---
    def _bake_ao(self):
        tris, verts = [], []
        for n in self.nodes():
            if not n.occluder:
                continue
            w = n.world()
            base = len(verts)
            n.bm.verts.index_update()
            verts.extend(w @ v.co for v in n.bm.verts)
            for f in n.bm.faces:
                ids = [base + v.index for v in f.verts]
                for i in range(1, len(ids) - 1):
                    tris.append((ids[0], ids[i], ids[i + 1]))
        if not verts:   # nothing occludes (a sheet of foam): every corner stays lit
            return {n: {} for n in self.nodes()}
        lo = Vector((min(v.x for v in verts), min(v.y for v in verts), min(v.z for v in verts)))
        hi = Vector((max(v.x for v in verts), max(v.y for v in verts), max(v.z for v in verts)))
        size = (hi - lo).length
        if self.ground is not None:
            g = self.ground
            r = size * 4 + 1
            base = len(verts)
            verts.extend([Vector((lo.x - r, g, lo.z - r)), Vector((hi.x + r, g, lo.z - r)),
                          Vector((hi.x + r, g, hi.z + r)), Vector((lo.x - r, g, hi.z + r))])
            tris.extend([(base, base + 1, base + 2), (base, base + 2, base + 3)])
        # Rays against every triangle at once (Moller-Trumbore in numpy); models are small.
        V = np.array([tuple(v) for v in verts], dtype=np.float64)
        T = np.array(tris, dtype=np.int64)
        A, B, C = V[T[:, 0]], V[T[:, 1]], V[T[:, 2]]
        E1, E2 = B - A, C - A
        maxd = self.ao_distance or max(0.05, size * 0.25)
        rng = random.Random(1)
        dirs = []
        for _ in range(24):   # cosine-weighted hemisphere around +Z, rotated onto each normal
            u, v = rng.random(), rng.random()
            r, a = math.sqrt(u), 2 * math.pi * v
            dirs.append((r * math.cos(a), r * math.sin(a), math.sqrt(max(0.0, 1 - u))))
        dirs = np.array(dirs)
        ao = {}
        for n in self.nodes():
            w = n.world()
            w3 = w.to_3x3()
            layer = {}
            for f in n.bm.faces:
                nrm = (w3 @ f.normal).normalized()
                rot = np.array(Vector((0, 0, 1)).rotation_difference(nrm).to_matrix())
                D = dirs @ rot.T                                        # (R, 3)
                cen = f.calc_center_median()
                for loop in f.loops:
                    # Sample a little inside the face so the corner does not see its own neighbours' edges.
                    p = w @ loop.vert.co.lerp(cen, 0.08) + nrm * (maxd * 0.004 + 1e-4)
                    O = np.array(tuple(p))
                    P = np.cross(D[:, None, :], E2[None, :, :])          # (R, T, 3)
                    det = np.einsum("rtk,tk->rt", P, E1)
                    ok = np.abs(det) > 1e-12
                    inv = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
                    S = O[None, :] - A                                   # (T, 3)
                    uu = np.einsum("rtk,tk->rt", P, S) * inv
                    Q = np.cross(S, E1)                                  # (T, 3)
                    vv = (D @ Q.T) * inv
                    tt = np.einsum("tk,tk->t", Q, E2)[None, :] * inv
                    hit = ok & (uu >= 0) & (vv >= 0) & (uu + vv <= 1) & (tt > 1e-6) & (tt < maxd)
                    tmin = np.where(hit, tt, np.inf).min(axis=1)
                    occ = np.where(np.isfinite(tmin), 1.0 - tmin / maxd, 0.0).sum()
                    layer[(f.index, loop.vert.index)] = 1.0 - self.ao_strength * float(occ) / len(dirs)
            ao[n] = layer
        return ao

    # --- export ---
    def export(self, path, budget):
        tris = self.triangles()
        print(f"PORTIVO-MODEL {os.path.splitext(os.path.basename(path))[0]} {tris} {budget}")
        if tris > budget or os.environ.get("PORTIVO_ART_VERBOSE"):
            for n in self.nodes():
                print(f"  {n.name}: {sum(len(f.verts) - 2 for f in n.bm.faces)}")
        if tris > budget:
            raise SystemExit(f"{self.name}: {tris} triangles, over its budget of {budget}")
        for n in self.nodes():
            n.bm.normal_update()
            for f in n.bm.faces:
                if f[n.col] == 0:
                    raise SystemExit(f"{self.name}/{n.name}: a face has no colour")
        for n in self.nodes():
            n.bm.faces.index_update()
            n.bm.verts.index_update()
        ao = self._bake_ao()

        bpy.ops.wm.read_factory_settings(use_empty=True)
        mats = _materials()
        # The engine reads glTF with Z negated, so engine (x, y, z) is Blender (x, z, y): a mirror,
        # so faces turn round to keep their fronts.
        to_blender = Matrix(((1, 0, 0, 0), (0, 0, 1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))
        objects = {}
        for n in self.nodes():
            bm = n.bm
            cols = {}
            for f in bm.faces:
                key = self.keys[f[n.col] - 1]
                reflect = key.endswith(REFLECT)
                rgb = [ch * REFLECT_SHADE for ch in self.palette[key[:-len(REFLECT)]]] if reflect else self.palette[key]
                blend = key in BLEND_KEYS or reflect
                for l in f.loops:
                    s = 1.0 if blend or not n.shaded else ao[n].get((f.index, l.vert.index), 1.0)
                    c = [ch * s for ch in rgb]
                    if COLOR_SPACE == "linear":
                        c = [srgb_to_linear(ch) for ch in c]
                    cols[(f.index, l.vert.index)] = (*c, n.alpha.get(l.vert, 1.0) if blend else 1.0)
            # Every face gets its own corners (flat shading anyway), written in face order so a
            # rebuild gives the same file; the mirror into Blender's axes turns each face round.
            m3 = to_blender.to_3x3()
            coords, polys, point_cols = [], [], []
            glow = []
            for f in sorted(bm.faces, key=_face_key):
                key = self.keys[f[n.col] - 1]
                glow.append(3 if key.endswith(REFLECT) else 2 if key in BLEND_KEYS else 1 if key in GLOW_KEYS else 0)
                loops = list(reversed(f.loops))
                first = min(range(len(loops)), key=lambda i: _round(loops[i].vert.co))
                corner = []
                for l in loops[first:] + loops[:first]:
                    corner.append(len(coords))
                    coords.append(m3 @ l.vert.co)
                    point_cols.append(cols[(f.index, l.vert.index)])
                polys.append(corner)
            mesh = bpy.data.meshes.new(n.name)
            mesh.from_pydata(coords, [], polys)
            attr = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
            for i, c in enumerate(point_cols):
                attr.data[i].color = c
            mesh.color_attributes.active_color = attr
            used = sorted({0} | set(glow))   # Paint always, then Glow, Foam and Reflection when used
            for poly, g in zip(mesh.polygons, glow):
                poly.use_smooth = False
                poly.material_index = used.index(g)
            for g in used:
                mesh.materials.append(mats[g])
            obj = bpy.data.objects.new(n.name, mesh if len(mesh.polygons) else None)
            bpy.context.scene.collection.objects.link(obj)
            obj.location = to_blender.to_3x3() @ n.pos
            if n.rot != Matrix.Identity(3):
                obj.rotation_mode = "QUATERNION"
                obj.rotation_quaternion = (m3 @ n.rot @ m3).to_quaternion()
            if n.parent:
                obj.parent = objects[n.parent]
            objects[n] = obj
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_colors=True,
                                  export_normals=True, export_texcoords=False, export_materials="EXPORT",
                                  export_cameras=False, export_lights=False, export_extras=False,
                                  export_animations=False, export_apply=False)
        return tris


def _round(co):
    return tuple(round(c, 5) for c in co)


def _face_key(f):
    """Blender's primitive operators order faces differently from run to run; files are written
    in this order instead, so a rebuild gives the same bytes."""
    return (_round(f.calc_center_median()), _round(f.normal), sorted(_round(v.co) for v in f.verts))


def _materials():
    paint = bpy.data.materials.new("Paint")
    paint.use_nodes = True
    bsdf = paint.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
    bsdf.inputs["Roughness"].default_value = 0.85
    bsdf.inputs["Specular"].default_value = 0.5
    bsdf.inputs["IOR"].default_value = 1.5
    paint.use_backface_culling = True
    glow = bpy.data.materials.new("Glow")
    glow.use_nodes = True
    bsdf = glow.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
    bsdf.inputs["Emission"].default_value = (1.0, 0.85, 0.5, 1)
    bsdf.inputs["Emission Strength"].default_value = 1.0
    bsdf.inputs["IOR"].default_value = 1.5
    glow.use_backface_culling = True
    # Foam on the water: the corners' alpha fades it out toward the open sea.
    foam = bpy.data.materials.new("Foam")
    foam.use_nodes = True
    tree = foam.node_tree
    bsdf = tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
    bsdf.inputs["Roughness"].default_value = 1.0
    attr = tree.nodes.new("ShaderNodeVertexColor")
    attr.layer_name = "Col"
    tree.links.new(attr.outputs["Alpha"], bsdf.inputs["Alpha"])
    foam.blend_method = "BLEND"
    foam.use_backface_culling = True
    # A reflection on the water: the corners' colour as it stands (unlit, so the sun cannot wash
    # it out), faded by their alpha; the exporter writes this graph as KHR_materials_unlit.
    water = bpy.data.materials.new("Reflection")
    water.use_nodes = True
    tree = water.node_tree
    tree.nodes.remove(tree.nodes["Principled BSDF"])
    attr = tree.nodes.new("ShaderNodeVertexColor")
    attr.layer_name = "Col"
    clear = tree.nodes.new("ShaderNodeBsdfTransparent")
    mix = tree.nodes.new("ShaderNodeMixShader")
    tree.links.new(attr.outputs["Alpha"], mix.inputs[0])
    tree.links.new(clear.outputs[0], mix.inputs[1])
    tree.links.new(attr.outputs["Color"], mix.inputs[2])
    tree.links.new(mix.outputs[0], tree.nodes["Material Output"].inputs["Surface"])
    water.blend_method = "BLEND"
    water.use_backface_culling = True
    return paint, glow, foam, water
