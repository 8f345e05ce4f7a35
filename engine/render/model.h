#pragma once
// Models read from binary glTF 2.0 files (.glb): a node tree whose nodes carry meshes. Loaded
// once per path and shared, so every instance of a model draws the same GPU meshes.
// Axes: glTF is right-handed; the engine reads it with Z negated (see docs/models.md).

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One draw of a node: the node's triangles that share a texture, a blend mode and a shading.
// Material colours are already multiplied into the vertex colours.
struct ModelPart {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Texture> texture;   // null: untextured
    bool transparent = false;
    ShadingMode shading = ShadingMode::Lit;   // Unlit for emissive (glowing) or unlit materials
};

struct ModelNode {
    std::string name;
    int parent = -1;   // index into Model::nodes, always below this node's own index
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    bool castShadows = true;   // false when the node's extras say "castShadows": false (or 0)
    std::vector<ModelPart> parts;
};

struct Model {
    std::string path;
    std::vector<ModelNode> nodes;   // parents before their children
    Vector3 boundsMin{0.0f}, boundsMax{0.0f};   // of every mesh, in the model's own space
    int triangles = 0;              // counted once per node that draws a mesh
};

// Reads a .glb held in memory. False with ERROR set when the bytes are not a usable glTF binary
// (truncated, foreign, out-of-range accessors, no triangles anywhere); never throws.
bool ParseGlb(const uint8_t* data, size_t size, Model& out, std::string& error);

// Reorders the triangles highest first (by their centre's height). The game looks down on its
// world, so tops are drawn before what they hide and the depth test spares the hidden pixels'
// shading. Opaque meshes only: blended ones keep their order.
void SortTrianglesTopDown(MeshData& data);

// Loads the model at PATH (under the assets folder unless absolute) once; null with one logged
// error per path when the file is missing or broken.
std::shared_ptr<const Model> LoadModel(const std::string& path);
void ReleaseSharedModels();

}  // namespace engine
