#pragma once
// Reads the live scene each frame (the enabled render components of every active object) and
// draws it through the Renderer: render-texture cameras first, then window cameras by depth,
// then the 2D overlay. Call once per frame after World::Tick (Renderer::RenderScene does).

#include <glm/glm.hpp>

namespace engine {

class BlobShadow;
class Renderer;

// Where a BlobShadow's patch lies: on the ground plane under the object (or at its foot when
// that is lower), its centre moved along the sun by the object's height, larger and fainter the
// higher the object is. HEIGHT (the object's units) stands for the blob's own: a column of
// things stacked on one spot gets one patch with the column's height.
struct BlobPlacement {
    glm::vec3 centre{0.0f}, axisX{0.0f}, axisZ{0.0f};   // half extents, flat
    float opacity = 0.0f;
    bool box = false;
};
BlobPlacement PlaceBlob(const BlobShadow& blob, const glm::mat4& world, float height, const glm::vec3& lightDirection,
                        float groundHeight);

class SceneRenderer {
public:
    static void Render(Renderer& renderer, float time);
    // The height of the level's ground, where patches of things off the ground land.
    static inline float groundHeight = 0.0f;
};

// Adds MeshRenderer, BlobShadow, Camera, Light, WaterSurface, TextMesh and SpriteRenderer to the
// component registry so scene and template files can use them. Safe to call more than once.
void RegisterRenderComponents();

}  // namespace engine
