#pragma once
// Draws a primitive or a mesh asset with a material. Static scenery should set castShadows to
// false (or be merged into a few meshes): every caster is drawn again into the shadow map.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_list.h"

#include <memory>
#include <string>

namespace engine {

template <>
struct EnumTraits<PrimitiveType> {
    static constexpr std::string_view names[] = {"Box", "Cylinder", "Sphere", "Capsule", "Cone", "Plane", "Quad"};
};
template <>
struct EnumTraits<ShadingMode> {
    static constexpr std::string_view names[] = {"Lit", "Unlit", "Sprite", "Text", "Particle", "ParticleAdditive"};
};

class MeshRenderer : public Component {
public:
    ~MeshRenderer() override;

    // Authored fields. `mesh` (an OBJ path under assets/) wins over `primitive` when set.
    PrimitiveType primitive = PrimitiveType::Box;
    std::string mesh;
    Color color{1.0f};
    std::string texture;   // image path under assets/, empty for none
    ShadingMode shading = ShadingMode::Lit;
    bool transparent = false;
    bool castShadows = true;

    static void Reflect(TypeBuilder<MeshRenderer>& t);

    void SetPrimitive(PrimitiveType p);
    void SetMeshAsset(const std::string& path);
    void SetMesh(std::shared_ptr<Mesh> m);   // a mesh built in code (merged scenery)
    void SetColor(const Color& c) { color = c; }
    void SetTexture(std::shared_ptr<Texture> t);
    void SetTexturePath(const std::string& path);

    // The mesh this renderer draws, resolved from its fields on first use (null when the asset is broken).
    Mesh* ResolvedMesh();
    Texture* ResolvedTexture();

    // World matrix, refreshed only when the transform's version moved on. FRAME is the scene
    // renderer's frame number: a pose change seen then makes the renderer "moving" for a while.
    const Matrix4& WorldMatrix(int frame = 0);
    // Moved within the last MOVING_FRAMES frames: its shadow is drawn apart from the cached still ones.
    bool IsMoving(int frame) const { return frame - lastMoveFrame < MOVING_FRAMES; }
    static constexpr int MOVING_FRAMES = 30;

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Mesh> meshRef;
    std::shared_ptr<Texture> textureRef;
    bool resolved = false, customMesh = false, textureResolved = false;
    std::string resolvedMeshPath, resolvedTexturePath;
    PrimitiveType resolvedPrimitive = PrimitiveType::Box;
    uint64_t cachedVersion = 0;
    int lastMoveFrame = -1000000;
    Matrix4 cachedMatrix{1.0f};
    uint64_t blobCheckedVersion = 0;   // when BlobShadow::Covers was last asked
    bool blobCovered = false;
    friend class SceneRenderer;
};

}  // namespace engine
