#pragma once
// The low-level renderer on OpenGL ES 3.0. Each frame: items are submitted (mesh, texture,
// shading, world matrix, colour, layer, shadow flag), then each view is drawn: items are culled
// against the view, sorted by mesh and texture, and drawn instanced (one draw per run). One
// directional light with one shadow map fitted to the view; casters are only the items that ask.
// Casters that stand still are drawn into a cached map that is redrawn only when one of them
// changes or the view has slid far enough; casters that move are added on top each frame.
// Exists only when a GL context does (never headless); game code reaches it through components.

#include "engine/render/batch2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct LightParams {
    glm::vec3 direction{0.3f, -1.0f, 0.5f};   // the way the light travels (world)
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 0.8f;
    glm::vec3 ambientSky{0.46f, 0.5f, 0.56f};
    glm::vec3 ambientGround{0.3f, 0.29f, 0.28f};
    bool shadows = true;
    float shadowStrength = 0.6f;   // 0 = no darkening, 1 = only ambient in shadow
    float shadowDistance = 60.0f;  // metres from the camera that get shadows
};

struct WaterParams {
    glm::vec4 shallowColor{0.30f, 0.80f, 0.86f, 1.0f};
    glm::vec4 deepColor{0.10f, 0.52f, 0.74f, 1.0f};
    glm::vec4 foamColor{0.92f, 0.98f, 1.0f, 1.0f};
    float waveHeight = 0.12f;   // metres
    float waveLength = 6.0f;    // metres
    float waveSpeed = 1.0f;     // metres per second
};

struct ViewParams {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    float fieldOfView = 60.0f;   // vertical, degrees (shadow fitting)
    float aspect = 16.0f / 9.0f;
    float nearClip = 0.3f, farClip = 1000.0f;
    bool clearColorBuffer = true;
    bool clearDepth = true;
    glm::vec4 clearColor{0.62f, 0.84f, 0.95f, 1.0f};
    bool fog = true;
    glm::vec4 fogColor{0.62f, 0.84f, 0.95f, 1.0f};
    float fogStart = 60.0f, fogEnd = 220.0f;
    uint32_t cullingMask = 0xffffffffu;   // bit per layer
    RenderTexture* target = nullptr;       // null: the window
    // Normalised viewport rectangle (x, y, w, h) within the target, bottom-left origin.
    glm::vec4 rect{0, 0, 1, 1};
    bool shadows = true;
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int shadowCasters = 0;
    int movingCasters = 0;
    int shadowDrawCalls = 0;
    int culled = 0;
    bool shadowCached = false;   // the still casters' map was reused (none changed, same fit)
    bool colorCleared = false;   // the last view cleared its colour (not wholly under water)
    int shadowCopiedTexels = 0;  // still map copied under the moving casters this frame
    int blobs = 0;               // shadow patches drawn
    // Milliseconds per pass, only with SetPassTiming(true): each pass ends with glFinish, which
    // costs the overlap of CPU and GPU, so these are for finding the dear pass, not for totals.
    // viewMs: a view's culling, sorting, clear and uniforms, before its opaque pass.
    float shadowMs = 0, viewMs = 0, opaqueMs = 0, waterMs = 0, blendedMs = 0, overlayMs = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The live renderer, or null (headless, or before Init).
    static Renderer* Instance();

    // Needs a current GLES 3 context. False with a logged error when shaders fail.
    bool Init(int shadowMapSize = 1024);
    void Shutdown();

    // Starts a frame: forgets last frame's items. Drawable size in pixels; TIME drives the water.
    void BeginFrame(int drawableWidth, int drawableHeight, float time);
    int drawableWidth() const { return screenW; }
    int drawableHeight() const { return screenH; }

    // MESH must stay alive until the frame's views are drawn. LAYER is 0..31. MOVING marks a
    // caster whose pose changes these frames: it skips the cached map of still casters.
    void Submit(Mesh* mesh, const Material& material, const glm::mat4& model, int layer = 0, bool castShadows = true,
                bool moving = false);
    // Colour override for shared materials (the instance colour multiplies the mesh colours).
    void Submit(Mesh* mesh, Texture* texture, ShadingMode shading, bool transparent, const glm::mat4& model,
                const glm::vec4& color, int layer, bool castShadows, bool moving = false);
    // One camera-facing particle: SIZE metres wide, turned ROTATION degrees about the view axis.
    // SHAPE 0 soft round, 1 disc, 2 square. Drawn back to front with the other blended things.
    void SubmitParticle(const glm::vec3& position, float size, float rotationDegrees, const glm::vec4& color,
                        int shape, bool additive, int layer = 0);
    // A soft shadow patch on the ground: CENTRE on it, AXISX and AXISZ its half extents (flat),
    // OPACITY 0..1 of a full shadow, BOX for a rounded rectangle instead of an ellipse. All the
    // patches of a view are drawn in one batch after the opaque things, multiplying the colour.
    void SubmitBlob(const glm::vec3& centre, const glm::vec3& axisX, const glm::vec3& axisZ, float opacity, bool box,
                    int layer = 0);
    // A water surface: the unit square [-0.5, 0.5]² in XZ under MODEL, waves animated by time.
    void SubmitWater(const glm::mat4& model, const WaterParams& params, int layer = 4);

    void SetLight(const LightParams& light) { lightParams = light; hasLight = true; }
    void ClearLight() { hasLight = false; }

    // Draws the submitted items from one view into its target (or the window).
    void RenderView(const ViewParams& view);

    // One whole frame from the live scene: BeginFrame, every enabled render component, each
    // camera (render textures first), then the 2D overlay. Call after World::Tick, before the swap.
    void RenderScene();

    // The 2D layer drawn over the window after the views. Drawers run in ORDER (low first) inside
    // RenderOverlay(); they add quads to the batch. Returns an id for RemoveOverlayDrawer.
    Batch2D& overlay() { return batch2d; }
    int AddOverlayDrawer(int order, std::function<void(Batch2D&)> draw);
    void RemoveOverlayDrawer(int id);
    void RenderOverlay();

    // The window's current picture (RGBA8, top row first), read back from the back buffer: call
    // after drawing and before the swap.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    bool SaveScreenshot(const std::string& path);

    const RenderStats& stats() const { return frameStats; }
    void SetPassTiming(bool on) { passTiming = on; }
    int shadowMapSize() const { return shadowSize; }

private:
    struct Item {
        Mesh* mesh;
        Texture* texture;
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 sphere;   // world centre, radius
        uint32_t layerBit;
        ShadingMode shading;
        bool transparent;
        bool caster;
        bool moving;
    };
    struct InstanceRecord {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct Water {
        glm::mat4 model;
        WaterParams params;
        uint32_t layerBit;
    };
    struct Program {
        unsigned id = 0;
        int viewProj = -1, lightViewProj = -1, cameraPos = -1, lightDir = -1, lightColor = -1, sky = -1, ground = -1,
            shadowStrength = -1, fogColor = -1, fog = -1, tex = -1, shadowMap = -1, normalOffset = -1,
            time = -1, shallow = -1, deep = -1, foam = -1, wave = -1, model = -1, camRight = -1, camUp = -1;
    };
    struct Blob {
        glm::mat4 model;   // columns: half extent X, up, half extent Z, centre
        glm::vec4 params;  // opacity, box
        uint32_t layerBit;
    };

    bool BuildPrograms();
    void LocateUniforms(Program& p);
    // Each pass lives in a file of its own: render_shadows.cpp, render_opaque.cpp (opaque and
    // blended meshes), render_water.cpp, render_overlay.cpp (the 2D layer).
    void RenderShadowMap(const ViewParams& view);
    void DrawOpaque();
    void DrawWater(const ViewParams& view);
    // True when a water surface this view draws fills every pixel the opaque pass leaves: the
    // colour clear is then wasted work.
    bool WaterFillsView(const ViewParams& view, const glm::mat4& viewProj);
    void DrawTransparent();
    void DrawBlobs(const ViewParams& view);
    enum class Pass { Depth, Opaque, Transparent };
    void DrawRuns(std::vector<uint32_t>& order, Pass pass);
    void BindInstances(Mesh* mesh, size_t first);
    void UploadInstances();
    void SetCommonUniforms(const Program& p, const ViewParams& view, const glm::mat4& viewProj);

    int screenW = 0, screenH = 0;
    float timeNow = 0.0f;
    std::vector<Item> items;
    std::vector<Water> waters;
    std::vector<Blob> blobs;
    std::vector<uint32_t> opaqueOrder, transparentOrder, casterOrder, movingOrder;
    std::vector<float> sortDepth;
    std::vector<InstanceRecord> instanceData;
    unsigned instanceBuffer = 0;
    size_t instanceCapacity = 0;

    Program lit, litTextured, unlit, unlitTextured, sprite, text, particle, depth, water, blob;
    std::shared_ptr<Mesh> particleQuad;
    struct Run {
        uint32_t start, end;
        float maxRadius;
    };
    std::vector<Run> runs;
    std::shared_ptr<Mesh> waterMesh;

    LightParams lightParams;
    bool hasLight = false;
    int shadowSize = 2048;
    unsigned shadowTexture = 0, shadowFbo = 0;            // what receivers sample (still + moving)
    unsigned stillTexture = 0, stillFbo = 0;              // still casters only, cached
    unsigned sampledShadow = 0;
    unsigned litShadow = 0;                               // 1x1, all lit: views without shadows
    glm::mat4 lightViewProj{1.0f};
    // The map covers this slab of the view (metres above the ground) and casters this far up the sun.
    static constexpr float SHADOW_SLAB_HEIGHT = 4.0f, SHADOW_BEHIND = 120.0f;
    float shadowGround = 0.0f;
    float lightTexel = 0.02f;
    bool shadowValid = false;
    bool shadowCacheValid = false;
    uint64_t shadowHash = 0, movingHash = 0;
    glm::ivec4 movingRect{0};   // texels the moving casters covered last frame (x0, y0, x1, y1)
    glm::vec2 fitCentre{0.0f}, fitHalf{-1.0f};   // the map's last fit, in the light's view

    Batch2D batch2d;
    struct Drawer {
        int id, order;
        std::function<void(Batch2D&)> draw;
    };
    std::vector<Drawer> drawers;
    int nextDrawerId = 1;

    RenderStats frameStats;
    bool passTiming = false;
    bool ready = false;
};

// Frustum test shared with culling code: six planes from a view-projection matrix.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& viewProj);
    bool Intersects(const glm::vec3& centre, float radius) const;
};

}  // namespace engine
