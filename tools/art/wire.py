#!/usr/bin/env python3
"""Switches a template from its procedural primitives to a model (plain Python, no Blender).

tools/art/wire.py TEMPLATE HOLDER MODEL SIZE_X SIZE_Y SIZE_Z [--keep PATH ...]

HOLDER is the path of the object that gets the ModelRenderer ("." for the root; in a scene file
it starts with the scene object's name). Below it every
MeshRenderer goes, and objects left with nothing in them (no components, no children) go too,
except the paths given with --keep (relative to HOLDER) and whatever lies under them.
"""

import json
import sys


def find(node, path):
    if path in (".", ""):
        return node
    parts = path.split("/")
    if "objects" in node:   # a scene: the first name is one of its objects
        node = next(o for o in node["objects"] if o.get("name") == parts[0])
        parts = parts[1:]
    for part in parts:
        node = next(c for c in node.get("children", []) if c.get("name") == part)
    return node


def strip(node, prefix, keep):
    kept = []
    for c in node.get("children", []):
        path = f"{prefix}{c.get('name')}"
        if any(path == k or path.startswith(k + "/") for k in keep):
            kept.append(c)
            continue
        had_renderer = any(comp["type"] == "MeshRenderer" for comp in c.get("components", []))
        c["components"] = [comp for comp in c.get("components", []) if comp["type"] != "MeshRenderer"]
        strip(c, path + "/", keep)
        if had_renderer and "scale" in c:
            del c["scale"]   # the model's node sets it; a primitive's scale would only mislead
        if c["components"] or c.get("children") or not had_renderer or "template" in c:
            if not c["components"]:
                del c["components"]
            kept.append(c)
    if "children" in node:
        node["children"] = kept
        if not kept:
            del node["children"]


def main():
    args = sys.argv[1:]
    keep = []
    if "--keep" in args:
        i = args.index("--keep")
        keep = args[i + 1:]
        args = args[:i]
    template, holder_path, model = args[0], args[1], args[2]
    size = [float(v) for v in args[3:6]]
    with open(template) as f:
        text = f.read()
    indent = 1 if text.startswith("{\n \"") else 2
    doc = json.loads(text)
    holder = find(doc, holder_path)
    strip(holder, "", keep)
    if any(c["type"] == "MeshRenderer" for c in holder.get("components", [])):
        # The holder was the primitive: its scale and turn shaped that primitive, not the model.
        holder.pop("scale", None)
        holder.pop("rotation", None)
    comps = [c for c in holder.get("components", []) if c["type"] not in ("MeshRenderer", "ModelRenderer")]
    comps.append({"type": "ModelRenderer", "fields": {"model": model, "size": size}})
    holder["components"] = comps
    with open(template, "w") as f:
        json.dump(doc, f, indent=indent)
        f.write("\n")


main()
