// The component path: a small harbour built in code, read by the scene renderer and drawn
// offscreen. Doubles as the demo picture (build folder: render_harbour.png).
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/static_batch.h"
#include "engine/render/text_mesh.h"
#include "engine/render/water_surface.h"
#include "engine/render/gl.h"

#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class SceneRender : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 360;
    void SetUp() override {
        World::SetCurrent(&world);
        WindowOptions o;
        o.mode = WindowMode::Offscreen;
        o.width = W;
        o.height = H;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(2048));
    }
    void TearDown() override {
        world.Clear();
        renderer.Shutdown();
        window.Destroy();
        World::SetCurrent(nullptr);
    }
    GameObject* Box(const char* name, Vector3 pos, Vector3 scale, Color color, PrimitiveType p = PrimitiveType::Box,
                    Transform* parent = nullptr, bool caster = true) {
        GameObject* g = GameObject::Create(name, parent);
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetPrimitive(p);
        r->color = color;
        r->castShadows = caster;
        g->transform().SetLocalPosition(pos);
        g->transform().SetLocalScale(scale);
        return g;
    }
    void Harbour() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        Camera* c = cam->AddComponent<Camera>();
        c->fieldOfView = 40.0f;
        cam->transform().SetPosition({-2, 17, -20});
        cam->transform().SetEulerAngles({42, 8, 0});
        GameObject* sun = GameObject::Create("Sun");
        sun->AddComponent<Light>()->shadowStrength = 0.7f;
        sun->transform().SetEulerAngles({55, 115, 0});

        GameObject* sea = GameObject::Create("Sea");
        sea->AddComponent<WaterSurface>();
        sea->transform().SetPosition({0, -0.3f, 0});
        // Quay and two piers: static scenery, no shadow casting.
        Box("Quay", {0, -0.05f, -6}, {40, 0.6f, 6}, {0.92f, 0.86f, 0.72f, 1}, PrimitiveType::Box, nullptr, false);
        for (int i = 0; i < 2; ++i) {
            float x = -6.0f + 12.0f * i;
            Box("Pier", {x, 0.0f, 6}, {4, 0.4f, 18}, {0.72f, 0.52f, 0.34f, 1}, PrimitiveType::Box, nullptr, false);
            for (int k = 0; k < 4; ++k)
                Box("Post", {x + 2.1f, 0.2f, 0.0f + 4.0f * k}, {0.35f, 0.6f, 0.35f}, {0.55f, 0.38f, 0.25f, 1},
                    PrimitiveType::Cylinder);
        }
        // A ship beside the first pier with coloured containers.
        GameObject* ship = Box("Ship", {-11, 0.4f, 8}, {4.5f, 1.6f, 14}, {0.95f, 0.35f, 0.32f, 1});
        Box("Deck", {-11, 1.25f, 8}, {4.2f, 0.2f, 13.6f}, {0.97f, 0.97f, 0.95f, 1});
        Box("Bridge", {-11, 2.6f, 3}, {3.2f, 2.6f, 2.6f}, {0.97f, 0.97f, 0.95f, 1});
        (void)ship;
        const Color cargo[] = {{0.25f, 0.6f, 0.95f, 1}, {0.98f, 0.78f, 0.2f, 1}, {0.35f, 0.8f, 0.4f, 1}, {0.95f, 0.5f, 0.2f, 1}};
        for (int i = 0; i < 8; ++i)
            Box("Container", {-12.0f + 2.0f * (i % 2), 1.9f, 6.0f + 1.6f * (i / 2)}, {1.8f, 1.1f, 1.4f}, cargo[i % 4]);
        // A truck on the quay.
        Box("Truck", {6, 0.9f, -6}, {2.2f, 1.2f, 4.5f}, {0.3f, 0.55f, 0.95f, 1});
        Box("Cab", {6, 1.3f, -3.2f}, {2.2f, 1.8f, 1.6f}, {0.98f, 0.85f, 0.25f, 1});
        for (int i = 0; i < 4; ++i)
            Box("Wheel", {6.0f + (i % 2 ? 1.15f : -1.15f), 0.45f, -5.5f + 2.6f * (i / 2)}, {0.7f, 0.15f, 0.7f},
                {0.15f, 0.15f, 0.18f, 1}, PrimitiveType::Cylinder)
                ->transform()
                .SetLocalEulerAngles({0, 0, 90});
        // The dock worker with a hat.
        GameObject* worker = Box("Worker", {0, 1.0f, -4}, {0.8f, 0.7f, 0.8f}, {0.98f, 0.6f, 0.2f, 1}, PrimitiveType::Capsule);
        Box("Head", {0, 1.95f, -4}, {0.6f, 0.6f, 0.6f}, {1.0f, 0.82f, 0.65f, 1}, PrimitiveType::Sphere);
        Box("Hat", {0, 2.35f, -4}, {0.55f, 0.35f, 0.55f}, {0.95f, 0.9f, 0.2f, 1}, PrimitiveType::Cone);
        (void)worker;
        GameObject* label = GameObject::Create("Price");
        TextMesh* t = label->AddComponent<TextMesh>();
        t->text = "PORTIVO";
        t->characterSize = 1.6f;
        t->color = {1, 1, 1, 1};
        label->transform().SetPosition({-6, 3.0f, -5});
        label->transform().SetEulerAngles({42, 8, 0});
    }

    World world;
    Window window;
    Renderer renderer;
};

TEST_F(SceneRender, HarbourThroughComponents) {
    Harbour();
    world.StepFrames(1);
    renderer.RenderScene();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(px, w, h));
    EXPECT_TRUE(WritePng(std::string(PORTIVO_BINARY_DIR) + "/render_harbour.png", w, h, px));
    // Boxes that share a mesh are drawn together: far fewer draws than objects.
    EXPECT_LE(renderer.stats().drawCalls, 12);
    EXPECT_GT(renderer.stats().instances, 30);
    EXPECT_GT(renderer.stats().shadowCasters, 10);
    // Water covers the lower corners: blue-green, brighter in green than red.
    const uint8_t* corner = &px[(size_t(h - 2) * w + 2) * 4];
    EXPECT_GT(corner[2], corner[0] + 40);
}

// Things faded out to nothing (a hint's text between showings, a box at alpha 0) are not drawn.
TEST_F(SceneRender, FadedOutThingsDrawNothing) {
    Harbour();
    world.StepFrames(1);
    renderer.RenderScene();
    const int draws = renderer.stats().drawCalls;
    GameObject* hint = GameObject::Create("Hint");
    TextMesh* t = hint->AddComponent<TextMesh>();
    t->text = "Not enough money";
    t->characterSize = 2.0f;
    t->color = {1, 1, 1, 0};
    hint->transform().SetPosition({0, 2.0f, -6});
    hint->transform().SetEulerAngles({42, 8, 0});
    Box("Ghost", {2, 1, -4}, {2, 2, 2}, {1, 0, 0, 0}, PrimitiveType::Sphere);
    world.StepFrames(1);
    renderer.RenderScene();
    EXPECT_EQ(renderer.stats().drawCalls, draws);
}

TEST_F(SceneRender, RenderTextureCameraAndInactiveObjects) {
    GameObject* cam = GameObject::Create("Preview Camera");
    Camera* preview = cam->AddComponent<Camera>();
    preview->backgroundColor = {1, 0, 1, 1};
    preview->CreateTargetTexture(64, 64);
    cam->transform().SetPosition({0, 0, -5});
    GameObject* box = Box("Box", {0, 0, 0}, {1, 1, 1}, {0, 1, 0, 1});
    box->SetActive(false);   // inactive objects are not drawn
    world.StepFrames(1);
    renderer.RenderScene();
    EXPECT_EQ(renderer.stats().instances, 0);
    box->SetActive(true);
    renderer.RenderScene();
    EXPECT_EQ(renderer.stats().instances, 1);
    // The preview landed in its texture, not on the window.
    std::vector<uint8_t> px(64 * 64 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, preview->targetTexture->framebuffer());
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(px[0], 255);   // magenta background in the corner
    EXPECT_EQ(px[1], 0);
    const uint8_t* centre = &px[(32 * 64 + 32) * 4];
    EXPECT_GT(centre[1], centre[0] + 50) << "the green box in the middle";

    // Shown through the 2D layer the way a RawImage does, the picture stands upright: a box
    // raised above the preview's centre appears in the upper half of the window.
    box->transform().SetPosition({0, 1.2f, 0});
    int drawer = renderer.AddOverlayDrawer(0, [&](Batch2D& b) {
        b.Rect({0, 0, float(W), float(H)}, {1, 1, 1, 1}, preview->targetTexture->colorTexture().get(), {0, 1, 1, 0});
    });
    renderer.RenderScene();
    renderer.RemoveOverlayDrawer(drawer);
    std::vector<uint8_t> shot;
    int w, h;
    ASSERT_TRUE(renderer.ReadPixels(shot, w, h));
    auto green = [&](int y) {
        const uint8_t* p = &shot[(size_t(y) * W + W / 2) * 4];
        return p[1] > 80 && p[0] < 60 && p[2] < 60;   // unlit green, not the magenta background
    };
    EXPECT_TRUE(green(H / 4));
    EXPECT_FALSE(green(H * 3 / 4));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(SceneRender, StaticBatchLooksTheSame) {
    Harbour();
    world.StepFrames(1);
    renderer.RenderScene();
    std::vector<uint8_t> before, after;
    int w, h;
    ASSERT_TRUE(renderer.ReadPixels(before, w, h));
    int instances = renderer.stats().instances;

    GameObject* scenery = GameObject::Create("Scenery");
    for (const char* name : {"Quay", "Pier", "Post"})
        while (GameObject* g = world.FindRoot(name)) g->transform().SetParent(&scenery->transform());
    int merged = CombineStatic(*scenery);
    EXPECT_EQ(merged, 1 + 2 + 8);
    renderer.RenderScene();
    ASSERT_TRUE(renderer.ReadPixels(after, w, h));
    // Eleven renderers became two meshes (shadow casters and the rest).
    EXPECT_EQ(renderer.stats().instances, instances - merged + 2);
    // Same picture, give or take rounding in the merged vertices.
    int differing = 0;
    for (size_t i = 0; i < before.size(); i += 4)
        differing += std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) > 24;
    EXPECT_LT(differing, int(before.size() / 4 / 200)) << "more than 0.5% of the pixels changed";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Particle systems simulate on their own; the scene renderer draws their billboards facing
// the camera, whichever way the camera looks.
TEST_F(SceneRender, ParticlesFaceTheCamera) {
    GameObject* cam = GameObject::Create("Camera");
    Camera* c = cam->AddComponent<Camera>();
    c->backgroundColor = {0, 0, 0, 1};
    c->fog = false;
    GameObject* fx = GameObject::Create("Splash");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ParticleSettings s;
    s.looping = false;
    s.rateOverTime = 0;
    s.startSpeed = 0;
    s.startSize = 1.5f;
    s.startLifetime = 10;
    s.shape = ParticleShape::Point;
    s.sprite = ParticleSprite::Disc;
    s.startColor = ColorRange(Color(1, 0.2f, 0.1f, 1));
    ps->SetSettings(s);
    ps->Emit(1);
    ps->Simulate(0.01f);
    ASSERT_EQ(ps->particleCount(), 1);
    for (Vector3 eye : {Vector3(0, 0, -4), Vector3(4, 0, 0), Vector3(0, 4, -0.01f)}) {
        cam->transform().SetPosition(eye);
        cam->transform().LookAt({0, 0, 0});
        renderer.RenderScene();
        std::vector<uint8_t> px;
        int w, h;
        ASSERT_TRUE(renderer.ReadPixels(px, w, h));
        const uint8_t* centre = &px[(size_t(h / 2) * w + w / 2) * 4];
        EXPECT_GT(centre[0], 200) << "eye " << eye.x << "," << eye.y << "," << eye.z;
        EXPECT_EQ(px[0], 0) << "the corner stays background";
    }
}

}  // namespace
}  // namespace engine
