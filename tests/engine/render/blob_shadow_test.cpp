// Soft patches under small movers: which meshes leave the shadow map, where a patch lands, and
// that overlapping patches shade like one.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"

#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// No window or renderer is opened: Covers and Nested are answered from the object hierarchy and
// the enabled flags alone.
class BlobCover : public ::testing::Test {
protected:
    void SetUp() override { World::SetCurrent(&world); }
    void TearDown() override {
        // Objects are cleared while their world is still the current one; unsetting it first would
        // leave them to be torn down with no current world.
        world.Clear();
        World::SetCurrent(nullptr);
    }
    World world;
};

TEST_F(BlobCover, MeshesUnderAPatchAreCoveredAndNestedPatchesStandDown) {
    GameObject* worker = GameObject::Create("Worker");
    BlobShadow* own = worker->AddComponent<BlobShadow>();
    GameObject* arm = GameObject::Create("Arm", &worker->transform());
    GameObject* crate = GameObject::Create("Crate");
    BlobShadow* crateBlob = crate->AddComponent<BlobShadow>();
    GameObject* crane = GameObject::Create("Crane");

    // The arm has no patch itself and is covered through its parent; the worker is covered by its
    // own patch, and the crane by neither.
    EXPECT_TRUE(BlobShadow::Covers(arm->transform()));
    EXPECT_TRUE(BlobShadow::Covers(worker->transform()));
    EXPECT_FALSE(BlobShadow::Covers(crane->transform()));
    EXPECT_FALSE(own->Nested());
    EXPECT_FALSE(crateBlob->Nested());

    // Picked up: the carrier's patch stands for it; set down again: its own.
    crate->transform().SetParent(&arm->transform());
    // The crate now hangs two levels down (crate, arm, worker) and the arm has no patch, so the
    // answer has to come from further up than the direct parent.
    EXPECT_TRUE(crateBlob->Nested());
    crate->transform().SetParent(nullptr);
    EXPECT_FALSE(crateBlob->Nested());

    // A disabled patch covers nothing; two on one object leave the map only when both go.
    own->SetEnabled(false);
    EXPECT_FALSE(BlobShadow::Covers(arm->transform()));
    // The enabled patch is first the newer component, then after the swap below the older one, so
    // a lookup that looked at just one BlobShadow per object would fail.
    BlobShadow* second = worker->AddComponent<BlobShadow>();
    own->SetEnabled(true);
    second->SetEnabled(false);
    EXPECT_TRUE(BlobShadow::Covers(arm->transform()));
    DestroyImmediate(worker);
    EXPECT_FALSE(BlobShadow::Covers(crane->transform()));
}

TEST(BlobPlace, LandsOnTheGroundAlongTheSun) {
    // The patch belongs to no object here: PlaceBlob takes the position from the matrix, so the
    // cases need no world.
    BlobShadow b;
    b.size = {1.0f, 2.0f};
    b.height = 2.0f;
    struct Case {
        const char* name;
        glm::vec3 at;
        glm::vec3 sun;
        float ground;
        glm::vec3 centre;
        float opacity;
    };
    // With a height of 2 the patch is thrown from the middle, 1 m up: a 45 degree sun moves it by
    // 1 * 1 / 1 = 1. For a level sun the drop is held at 0.35, giving 1 / 0.35, about 2.86,
    // instead of a division by zero. Opacity falls with the height above the ground, 0.5 at 3 m
    // and nothing past 6 m. The centre sits 0.02 above the ground, or above the object's foot when
    // that is lower.
    const Case cases[] = {
        {"standing, sun overhead", {3, 0, 4}, {0, -1, 0}, 0.0f, {3, 0.02f, 4}, 1.0f},
        {"standing, sun at 45 degrees", {0, 0, 0}, {1, -1, 0}, 0.0f, {1, 0.02f, 0}, 1.0f},
        {"held 3 m up: on the ground, half as dark", {0, 3, 0}, {0, -1, 0}, 0.0f, {0, 0.02f, 0}, 0.5f},
        {"higher than 6 m: gone", {0, 7, 0}, {0, -1, 0}, 0.0f, {0, 0.02f, 0}, 0.0f},
        {"below the ground plane: at its foot", {0, -2, 0}, {0, -1, 0}, 0.0f, {0, -1.98f, 0}, 1.0f},
        {"a raised ground", {0, 1, 0}, {0, -1, 0}, 1.0f, {0, 1.02f, 0}, 1.0f},
        {"sun along the ground: the reach stays capped", {0, 0, 0}, {1, 0, 0}, 0.0f, {1.0f / 0.35f, 0.02f, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlobPlacement p = PlaceBlob(b, glm::translate(glm::mat4(1.0f), c.at), b.height, c.sun, c.ground);
        EXPECT_NEAR(p.centre.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(p.centre.y, c.centre.y, 1e-4f);
        EXPECT_NEAR(p.centre.z, c.centre.z, 1e-4f);
        EXPECT_NEAR(p.opacity, c.opacity, 1e-4f);
        // Both axes must lie flat and at right angles whatever the sun does, or the patch would
        // tilt out of the ground plane.
        EXPECT_NEAR(p.axisX.y, 0.0f, 1e-6f);
        EXPECT_NEAR(p.axisZ.y, 0.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(p.axisX, p.axisZ), 0.0f, 1e-4f);
    }
}

TEST(BlobPlace, BoxFollowsTheObjectAndCoversItsFootprint) {
    BlobShadow b;
    b.size = {4.0f, 2.0f};
    b.height = 0.0f;
    b.shape = BlobShape::Box;
    // Turned a quarter about Y and scaled twice: X now points along world Z.
    glm::mat4 m = glm::scale(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0)), glm::vec3(2.0f));
    BlobPlacement p = PlaceBlob(b, m, 0.0f, {0, -1, 0}, 0.0f);
    EXPECT_TRUE(p.box);
    // The axes are half extents: 4 / 2 * scale 2 = 4 here, and 2 / 2 * 2 = 2 for the other. The
    // quarter turn sends X to negative Z, hence the abs.
    EXPECT_NEAR(std::abs(p.axisX.z), 4.0f, 1e-4f);
    EXPECT_NEAR(p.axisX.x, 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(p.axisZ.x), 2.0f, 1e-4f);
    // A slanting sun widens it by where the top is thrown.
    BlobPlacement s = PlaceBlob(b, glm::mat4(1.0f), 2.0f, {1, -1, 0}, 0.0f);
    EXPECT_NEAR(glm::length(s.axisX), 2.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(s.axisZ), 1.0f, 1e-4f);
}

// Drawn: the ground under a patch darkens, things stacked on one spot make one patch, and meshes
// under a patch stay out of the shadow map.
class BlobDraw : public ::testing::Test {
protected:
    static constexpr int W = 160, H = 120;
    void SetUp() override {
        World::SetCurrent(&world);
        WindowOptions o;
        o.width = W;
        o.height = H;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(512));
        GameObject* cam = GameObject::Create("Camera");
        cam->AddComponent<Camera>()->fieldOfView = 60.0f;
        // Camera and sun both look straight down, so the centre pixel shows the world origin and a
        // patch there is not shifted. From 10 m up the view reaches about 7.7 m to each side in X,
        // which keeps the mover at x = 6 in the picture.
        cam->transform().SetPosition({0, 10, 0});
        cam->transform().SetEulerAngles({90, 0, 0});
        GameObject* sun = GameObject::Create("Sun");
        sun->AddComponent<Light>()->shadowStrength = 1.0f;
        sun->transform().SetEulerAngles({90, 0, 0});
        GameObject* ground = GameObject::Create("Ground");
        auto* r = ground->AddComponent<MeshRenderer>();
        r->SetPrimitive(PrimitiveType::Box);
        // Keeps the ground out of the shadowCasters counts, which the tests compare exactly.
        r->castShadows = false;
        // Half the box's thickness down, so its top face lies at y = 0.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->transform().SetLocalScale({40, 1, 40});
    }
    void TearDown() override {
        // The world goes first and the window last, so components and renderer are released while
        // the graphics context still exists.
        world.Clear();
        renderer.Shutdown();
        window.Destroy();
        World::SetCurrent(nullptr);
    }
    // Has no mesh, so the centre pixel shows the ground and not the mover itself.
    GameObject* Mover(glm::vec3 at) {
        GameObject* g = GameObject::Create("Mover");
        BlobShadow* b = g->AddComponent<BlobShadow>();
        b->size = {3.0f, 3.0f};
        b->height = 0.0f;
        g->transform().SetPosition(at);
        return g;
    }
    // Brightness of the centre pixel, 0..255.
    int Centre() {
        // Draws a whole frame, which also refreshes renderer.stats(); some callers want only that
        // and ignore the result.
        SceneRenderer::Render(renderer, 0.0f);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer.ReadPixels(px, w, h));
        size_t i = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
        // Green stands for brightness. A failed read gives -1, since a function returning a value
        // cannot use ASSERT_TRUE.
        return px.empty() ? -1 : px[i + 1];
    }
    World world;
    Window window;
    Renderer renderer;
};

TEST_F(BlobDraw, DarkensTheGroundOncePerSpot) {
    const int lit = Centre();
    // A ground already near black would leave too little room to measure the drop below.
    ASSERT_GT(lit, 60);
    GameObject* a = Mover({0, 0, 0});
    const int one = Centre();
    EXPECT_LT(one, lit * 0.8) << "a patch darkens the ground under it";
    EXPECT_EQ(renderer.stats().blobs, 1);
    Mover({0.02f, 0.5f, 0});   // stacked on it
    EXPECT_NEAR(Centre(), one, 3) << "a column shades like one thing";
    EXPECT_EQ(renderer.stats().blobs, 1);
    Mover({6, 0, 0});
    Centre();
    EXPECT_EQ(renderer.stats().blobs, 2);
    // The stacked patch now stands alone and takes over the spot, so the count stays at 2 with the
    // one at x = 6.
    a->GetComponent<BlobShadow>()->SetEnabled(false);
    EXPECT_GT(Centre(), one) << "the stacked one, higher up, is fainter";
    EXPECT_EQ(renderer.stats().blobs, 2);
}

TEST_F(BlobDraw, MeshesUnderAPatchStayOutOfTheShadowMap) {
    GameObject* worker = Mover({0, 0, 0});
    GameObject* body = GameObject::Create("Body", &worker->transform());
    body->AddComponent<MeshRenderer>()->SetPrimitive(PrimitiveType::Box);
    body->transform().SetLocalPosition({0, 1, 0});
    GameObject* crane = GameObject::Create("Crane");
    crane->AddComponent<MeshRenderer>()->SetPrimitive(PrimitiveType::Box);
    crane->transform().SetPosition({3, 1, 0});
    Centre();
    EXPECT_EQ(renderer.stats().shadowCasters, 1) << "only the crane casts into the map";
    EXPECT_EQ(renderer.stats().blobs, 1);
    // Carried off by something without a patch: back into the map.
    body->transform().SetParent(&crane->transform());
    Centre();
    EXPECT_EQ(renderer.stats().shadowCasters, 2);
}

}  // namespace
}  // namespace engine
