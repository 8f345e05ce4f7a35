// Renders small scenes offscreen (SDL's offscreen driver: real GLES 3 on Mesa, no display) and
// checks what a player would see: something drawn, lit faces brighter than unlit ones, a shadow.
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

struct Pixel {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class OffscreenRender : public ::testing::Test {
protected:
    static constexpr int W = 320, H = 180;
    void SetUp() override {
        WindowOptions o;
        o.mode = WindowMode::Offscreen;
        o.width = W;
        o.height = H;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(1024));
    }
    void TearDown() override {
        renderer.Shutdown();
        window.Destroy();
    }
    ViewParams Camera(glm::vec3 eye, glm::vec3 target) {
        ViewParams v;
        v.position = eye;
        v.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
        v.fieldOfView = 50.0f;
        v.aspect = float(W) / H;
        v.projection = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
        return v;
    }
    Pixel At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * W + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Projects a world point to pixel coordinates (top-left origin).
    glm::ivec2 Project(const ViewParams& v, glm::vec3 p) const {
        glm::vec4 c = v.projection * v.view * glm::vec4(p, 1.0f);
        glm::vec2 n = glm::vec2(c) / c.w;
        return {int((n.x * 0.5f + 0.5f) * W), int((0.5f - n.y * 0.5f) * H)};
    }
    void Grab() {
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.ReadPixels(pixels, w, h));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }

    // A sun straight overhead: shadows fall right under what casts them.
    static LightParams OverheadSun() {
        LightParams l;
        l.direction = glm::vec3(0, -1, 0.0001f);
        l.shadowStrength = 1.0f;
        return l;
    }

    Window window;
    Renderer renderer;
    std::vector<uint8_t> pixels;
    const Material ground{{0.8f, 0.8f, 0.8f, 1}}, crate{{0.9f, 0.5f, 0.2f, 1}};
    const std::shared_ptr<Mesh> box = PrimitiveMesh(PrimitiveType::Box), plane = PrimitiveMesh(PrimitiveType::Plane);
};

TEST_F(OffscreenRender, LitShadowedBoxIsNotBlank) {
    LightParams light;
    light.direction = glm::normalize(glm::vec3(0.6f, -1.0f, 0.4f));
    light.shadowStrength = 0.7f;
    renderer.BeginFrame(W, H, 0.0f);
    renderer.SetLight(light);
    Material ground{{0.55f, 0.78f, 0.45f, 1.0f}};
    Material crate{{0.95f, 0.55f, 0.25f, 1.0f}};
    renderer.Submit(plane.get(), ground, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), 0, false);
    glm::mat4 boxModel = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    renderer.Submit(box.get(), crate, boxModel, 0, true);
    ViewParams view = Camera({-6, 7, -9}, {0, 0.5f, 0});
    renderer.RenderView(view);
    Grab();
    EXPECT_EQ(renderer.stats().shadowCasters, 1);

    std::string out = std::string(PORTIVO_BINARY_DIR) + "/render_box.png";
    EXPECT_TRUE(WritePng(out, W, H, pixels));

    // Not blank: the picture holds several distinct colours.
    int differentFromCorner = 0;
    Pixel corner = At(0, 0);
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) {
            Pixel p = At(x, y);
            if (std::abs(p.r - corner.r) + std::abs(p.g - corner.g) + std::abs(p.b - corner.b) > 30) ++differentFromCorner;
        }
    EXPECT_GT(differentFromCorner, 200);

    // The box's top (facing the light) is brighter than its side facing away.
    Pixel top = At(Project(view, {0, 2.0f, 0}).x, Project(view, {0, 2.0f, 0}).y + 3);
    Pixel side = At(Project(view, {-1.0f, 1.0f, 0}).x + 3, Project(view, {-1.0f, 1.0f, 0}).y);
    EXPECT_GT(top.Luma(), side.Luma() + 20) << "top " << top.Luma() << " side " << side.Luma();
    EXPECT_GT(top.r, top.b + 40) << "the crate keeps its orange";

    // Ground in the box's shadow (away from the light) is darker than open ground.
    glm::vec3 shadowSpot = glm::vec3(light.direction.x, 0, light.direction.z) / -light.direction.y * 1.6f;
    glm::ivec2 s = Project(view, shadowSpot);
    glm::ivec2 open = Project(view, {-4.0f, 0.0f, 4.0f});
    EXPECT_LT(At(s.x, s.y).Luma() + 25, At(open.x, open.y).Luma())
        << "shadow " << At(s.x, s.y).Luma() << " open " << At(open.x, open.y).Luma();
}

// The still casters' map is cached; a moving caster is drawn over a copy each frame. The
// shadow on the ground must follow what moves and stay under what stands still.
TEST_F(OffscreenRender, ShadowsFollowMovingCastersOverTheCachedMap) {
    LightParams light = OverheadSun();
    ViewParams view = Camera({0, 14, -0.01f}, {0, 0, 0});
    auto frame = [&](glm::vec3 movingAt, bool moving) {
        renderer.BeginFrame(W, H, 0);
        renderer.SetLight(light);
        renderer.Submit(plane.get(), ground, glm::mat4(1.0f), 0, false);
        // Two boxes high above the ground, so their tops never hide their own shadow spots.
        glm::mat4 still = glm::translate(glm::mat4(1.0f), {-4, 6, 0}) * glm::scale(glm::mat4(1.0f), glm::vec3(0.8f));
        renderer.Submit(box.get(), crate, still, 0, true, false);
        glm::mat4 mover = glm::translate(glm::mat4(1.0f), movingAt) * glm::scale(glm::mat4(1.0f), glm::vec3(0.8f));
        renderer.Submit(box.get(), crate, mover, 0, true, moving);
        renderer.RenderView(view);
        Grab();
    };
    auto groundLuma = [&](glm::vec3 p) {
        glm::ivec2 s = Project(view, p);
        return At(s.x, s.y).Luma();
    };
    // Seen from straight above, a box hanging 6 m up looks pushed outwards by perspective, so
    // the middle of its shadow on the ground is in plain sight.
    frame({4, 6, 0}, false);
    EXPECT_FALSE(renderer.stats().shadowCached);
    int openLuma = groundLuma({0, 0, 3});
    EXPECT_LT(groundLuma({-4, 0, 0}), openLuma - 40);
    EXPECT_LT(groundLuma({4, 0, 0}), openLuma - 40);
    frame({4, 6, 0}, false);
    EXPECT_TRUE(renderer.stats().shadowCached);   // nothing changed: the map is reused

    frame({4, 6, 1.5f}, true);   // it starts to move: it leaves the still map once
    EXPECT_FALSE(renderer.stats().shadowCached);
    frame({4, 6, 3}, true);      // and from then on is drawn over the cached map
    EXPECT_TRUE(renderer.stats().shadowCached);
    EXPECT_EQ(renderer.stats().movingCasters, 1);
    EXPECT_LT(groundLuma({-4, 0, 0}), openLuma - 40) << "the still box keeps its shadow";
    EXPECT_GT(groundLuma({4, 0, 0}), openLuma - 10) << "the old spot is lit again";
    EXPECT_LT(groundLuma({4, 0, 3}), openLuma - 40) << "the shadow went with the mover";

    frame({4, 6, -2}, true);   // walking on: only the patch around old and new places is restored
    EXPECT_TRUE(renderer.stats().shadowCached);
    EXPECT_GT(renderer.stats().shadowCopiedTexels, 0);
    EXPECT_LT(renderer.stats().shadowCopiedTexels, renderer.shadowMapSize() * renderer.shadowMapSize() / 10);
    EXPECT_GT(groundLuma({4, 0, 3}), openLuma - 10) << "last frame's spot is lit again";
    EXPECT_LT(groundLuma({4, 0, -2}), openLuma - 40);
    EXPECT_LT(groundLuma({-4, 0, 0}), openLuma - 40) << "the still box's shadow is untouched";

    frame({4, 6, 3}, false);   // it stopped and joins the still casters: the map is redrawn
    EXPECT_FALSE(renderer.stats().shadowCached);
    EXPECT_LT(groundLuma({4, 0, 3}), openLuma - 40);
}

// A camera that sways to and fro (a player walking between a ship and a truck) keeps the fitted
// map while the seen ground stays inside it, wherever the sway lies against the map's steps; the
// shadow stays under its box.
TEST_F(OffscreenRender, ASwayingViewKeepsTheStillShadowMap) {
    const LightParams light = OverheadSun();
    const glm::mat4 still = glm::translate(glm::mat4(1.0f), {0, 6, 0}) * glm::scale(glm::mat4(1.0f), glm::vec3(0.8f));
    ViewParams view;
    auto frame = [&](float x) {
        view = Camera({x, 14, -0.01f}, {x, 0, 0});
        renderer.BeginFrame(W, H, 0);
        renderer.SetLight(light);
        renderer.Submit(plane.get(), ground, glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)), 0, false);
        renderer.Submit(box.get(), crate, still, 0, true, false);
        renderer.RenderView(view);
        return renderer.stats().shadowCached;
    };
    for (float base = 0.0f; base <= 2.0f; base += 0.25f) {
        frame(base);
        int redraws = 0;
        for (int i = 0; i < 6; ++i) redraws += !frame(base + (i % 2 ? -0.3f : 0.3f));
        EXPECT_LE(redraws, 1) << "swaying about x = " << base;
    }
    Grab();
    const glm::ivec2 under = Project(view, {0, 0, 0}), open = Project(view, {3, 0, 3});
    EXPECT_LT(At(under.x, under.y).Luma() + 40, At(open.x, open.y).Luma()) << "the shadow stays under the box";
}

// The map is fitted to the ground the view sees: shadows are there near and far alike (within
// the shadow distance), and a view without shadows darkens nothing.
TEST_F(OffscreenRender, ShadowsCoverTheSeenGroundAndAViewWithoutThemIsLit) {
    LightParams light = OverheadSun();
    light.shadowDistance = 45.0f;
    ViewParams view = Camera({0, 12, -14}, {0, 0, 6});
    // Boards hanging 3 m up, so their shadows lie in sight beside them.
    const glm::vec3 spots[] = {{-5, 0, -4}, {5, 0, 6}, {-6, 0, 18}};
    auto frame = [&](bool shadows) {
        renderer.BeginFrame(W, H, 0);
        renderer.SetLight(light);
        renderer.Submit(plane.get(), ground, glm::scale(glm::mat4(1.0f), glm::vec3(12.0f)), 0, false);
        for (glm::vec3 s : spots)
            renderer.Submit(box.get(), crate,
                            glm::translate(glm::mat4(1.0f), s + glm::vec3(0, 3, 0)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 0.2f, 2.0f)),
                            0, true);
        ViewParams v = view;
        v.fog = false;
        v.shadows = shadows;
        renderer.RenderView(v);
        Grab();
    };
    auto luma = [&](glm::vec3 p) {
        glm::ivec2 s = Project(view, p);
        return At(s.x, s.y).Luma();
    };
    frame(true);
    const int open = luma({0, 0, 0});
    for (glm::vec3 s : spots) {
        SCOPED_TRACE(s.z);
        // The ground under a board, seen past its near edge (the camera looks down and forwards).
        EXPECT_LT(luma(s + glm::vec3(0, 0, 0.6f)), open - 40);
    }
    frame(false);
    for (glm::vec3 s : spots) EXPECT_NEAR(luma(s + glm::vec3(0, 0, 0.6f)), open, 6) << s.z;
}

}  // namespace
}  // namespace engine
