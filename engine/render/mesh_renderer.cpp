/*
 * Turns a renderer's authored mesh, primitive and texture fields into drawable objects on demand,
 * and caches them along with the world matrix. The setters change only fields and flags; the
 * Resolved methods compare the fields with the values last resolved and load again when they
 * differ. OnEnable and OnDisable move the component in and out of the render list through
 * renderListIndex.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"

namespace engine {

// Remove does nothing once OnDisable has set the index to -1, so a second removal has no effect.
MeshRenderer::~MeshRenderer() { RenderList<MeshRenderer>::Remove(renderListIndex); }

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("primitive", &MeshRenderer::primitive)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("shading", &MeshRenderer::shading)
        .Field("transparent", &MeshRenderer::transparent)
        .Field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::OnEnable() { RenderList<MeshRenderer>::Add(this, renderListIndex); }
void MeshRenderer::OnDisable() { RenderList<MeshRenderer>::Remove(renderListIndex); }

void MeshRenderer::SetPrimitive(PrimitiveType p) {
    primitive = p;
    mesh.clear();
    customMesh = false;
}

void MeshRenderer::SetMeshAsset(const std::string& path) {
    mesh = path;
    customMesh = false;
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
    meshRef = std::move(m);
    mesh.clear();
    // A null mesh leaves this false, and ResolvedMesh then falls back to the primitive.
    customMesh = meshRef != nullptr;
    resolved = false;
}

void MeshRenderer::SetTexture(std::shared_ptr<Texture> t) {
    textureRef = std::move(t);
    texture.clear();
    textureResolved = true;
    // Both paths are now empty, so ResolvedTexture sees no difference and keeps the given texture.
    resolvedTexturePath.clear();
}

void MeshRenderer::SetTexturePath(const std::string& path) {
    texture = path;
    textureResolved = false;
}

Mesh* MeshRenderer::ResolvedMesh() {
    // Fields may also be changed directly (loader, tools): re-resolve whenever they differ.
    if (!customMesh && (!resolved || mesh != resolvedMeshPath || primitive != resolvedPrimitive)) {
        meshRef = mesh.empty() ? PrimitiveMesh(primitive) : LoadMeshAsset(mesh);
        resolvedMeshPath = mesh;
        resolvedPrimitive = primitive;
        resolved = true;
    }
    return meshRef.get();
}

Texture* MeshRenderer::ResolvedTexture() {
    if (textureResolved && texture != resolvedTexturePath) textureResolved = false;
    if (!textureResolved) {
        textureRef = texture.empty() ? nullptr : LoadTexture(texture);
        resolvedTexturePath = texture;
        textureResolved = true;
    }
    return textureRef.get();
}

const Matrix4& MeshRenderer::WorldMatrix(int frame) {
    const Transform& t = transform();
    // A cached version of 0 stands for no pose seen yet.
    if (t.version() != cachedVersion) {
        if (cachedVersion != 0) lastMoveFrame = frame;   // the first sighting is placement, not motion
        cachedMatrix = t.localToWorldMatrix();
        cachedVersion = t.version();
    }
    return cachedMatrix;
}

}  // namespace engine
