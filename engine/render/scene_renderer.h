#pragma once
// Reads the live scene each frame (the enabled render components of every active object) and
// draws it through the Renderer: render-texture cameras first, then window cameras by depth,
// then the 2D overlay. Call once per frame after World::Tick (Renderer::RenderScene does).

namespace engine {

class Renderer;

class SceneRenderer {
public:
    static void Render(Renderer& renderer, float time);
};

// Adds MeshRenderer, Camera, Light, WaterSurface, TextMesh and SpriteRenderer to the
// component registry so scene and template files can use them. Safe to call more than once.
void RegisterRenderComponents();

}  // namespace engine
