"""Renders each model alone (three-quarter view from its front right, vertex colours, flat
studio light) and tiles the pictures into one contact sheet with captions.

blender -b --factory-startup -P tools/art/contact_sheet.py -- out.png a.glb b.glb ...
"""

import math
import os
import sys

import bpy
import numpy as np

if not hasattr(np, "bool"):
    np.bool = bool   # Blender 3.4's glTF importer still names the removed alias
from mathutils import Vector

CELL = int(os.environ.get("PORTIVO_SHEET_CELL", "256"))
COLS = 8


def render_one(path, tmp):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    scn = bpy.context.scene
    meshes = [o for o in scn.objects if o.type == "MESH"]
    pts = [o.matrix_world @ Vector(c) for o in meshes for c in o.bound_box]
    lo = Vector((min(p.x for p in pts), min(p.y for p in pts), min(p.z for p in pts)))
    hi = Vector((max(p.x for p in pts), max(p.y for p in pts), max(p.z for p in pts)))
    centre, radius = (lo + hi) / 2, max((hi - lo).length / 2, 1e-3)
    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    scn.collection.objects.link(cam)
    cam.data.lens = 50
    # Imported back, engine +Z (a worker's front) is Blender +Y and engine +X is Blender +X.
    view = Vector((0.75, 1.0, 0.7)).normalized()
    cam.location = centre + view * radius * 3.6
    cam.rotation_euler = (-view).to_track_quat("-Z", "Y").to_euler()
    cam.data.clip_end = radius * 20
    scn.camera = cam
    txt = bpy.data.curves.new("caption", "FONT")
    txt.body = os.path.splitext(os.path.basename(path))[0]
    txt.align_x = "CENTER"
    tobj = bpy.data.objects.new("caption", txt)
    scn.collection.objects.link(tobj)
    tobj.parent = cam
    tobj.location = (0, -0.39, -1.0)
    tobj.scale = (0.04, 0.04, 0.04)
    scn.render.engine = "BLENDER_WORKBENCH"
    scn.display.shading.light = "STUDIO"
    scn.display.shading.color_type = "VERTEX"
    scn.display.shading.show_cavity = False
    scn.display.shading.show_backface_culling = True   # as the engine draws
    scn.view_settings.view_transform = "Standard"
    scn.view_settings.exposure = 0.6
    scn.world = bpy.data.worlds.new("w")
    scn.display.shading.background_type = "VIEWPORT" if hasattr(scn.display.shading, "background_type") else "WORLD"
    scn.world.color = (0.3, 0.36, 0.44)
    scn.render.film_transparent = False
    scn.render.resolution_x = scn.render.resolution_y = CELL
    scn.render.resolution_percentage = 100
    scn.render.filepath = tmp
    bpy.ops.render.render(write_still=True)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:]
    out, files = argv[0], argv[1:]
    tiles = []
    for i, f in enumerate(files):
        tmp = f"/tmp/portivo-sheet-{os.getpid()}-{i}.png"
        render_one(f, tmp)
        img = bpy.data.images.load(tmp)
        px = np.array(img.pixels[:], dtype=np.float32).reshape(CELL, CELL, 4)
        tiles.append(px)
        os.remove(tmp)
    rows = math.ceil(len(tiles) / COLS)
    cols = min(COLS, len(tiles))
    sheet = np.ones((rows * CELL, cols * CELL, 4), dtype=np.float32)
    sheet[:, :] = tiles[0][0, 0]   # empty cells in the background colour
    for i, t in enumerate(tiles):
        r, c = i // COLS, i % COLS
        y0 = (rows - 1 - r) * CELL   # image rows start at the bottom
        sheet[y0:y0 + CELL, c * CELL:(c + 1) * CELL] = t
    img = bpy.data.images.new("sheet", cols * CELL, rows * CELL, alpha=True)
    img.pixels = sheet.ravel()
    img.filepath_raw = out
    img.file_format = "PNG"
    img.save()


main()
