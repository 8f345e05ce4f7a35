// Offscreen picture of a lit box with a UI label over it (SDL's offscreen driver: real GLES 3,
// no display): the label's pixels must fall inside the rectangle its RectTransform gives.
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "tests/support/world_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// Owns a real offscreen window and renderer for each test, so the pixels read back come from the
// actual drawing path.
class UIScreenshot : public testing_support::WorldTest {
protected:
    static constexpr int W = 320, H = 180;
    void SetUp() override {
        WorldTest::SetUp();
        WindowOptions o;
        o.mode = WindowMode::Offscreen;
        o.width = W;
        o.height = H;
        // GoogleTest still calls TearDown after a skip in SetUp, so Shutdown and Destroy must also
        // work on a renderer and window that were never set up.
        if (!window.Create(o)) GTEST_SKIP() << "no offscreen GLES 3 context on this machine";
        ASSERT_TRUE(renderer.Init(1024));
    }
    void TearDown() override {
        // The renderer goes before the window, because its GL objects can be released only while
        // the window's context exists.
        renderer.Shutdown();
        window.Destroy();
        WorldTest::TearDown();
    }
    Window window;
    Renderer renderer;
};

TEST_F(UIScreenshot, LabelOverALitBoxDrawsInsideItsRectangle) {
    // Creating the window must have set the global screen size, which the canvas layout relies on.
    ASSERT_EQ(Screen::width, W);
    ASSERT_EQ(Screen::height, H);

    // The label: magenta, a colour nothing in the scene has, in the upper left quarter.
    auto* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    auto* label = GameObject::Create("Money", &canvasObject->transform());
    auto* rt = label->AddComponent<RectTransform>();
    // Anchor and pivot are both the upper left corner, and y points up, so the position (12, -10)
    // means 12 pixels in from the left and 10 down from the top.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta({150, 40});
    rt->SetAnchoredPosition({12, -10});
    auto* text = label->AddComponent<Text>();
    text->fontSize = 28;
    text->color = Color(1, 0, 1, 1);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetText("1.5K");

    // Hooks the canvases into the renderer's overlay pass. The returned id is needed to unhook
    // them, and 0 would mean failure.
    int drawer = InstallCanvasDrawing();
    ASSERT_NE(drawer, 0);

    auto box = PrimitiveMesh(PrimitiveType::Box);
    auto plane = PrimitiveMesh(PrimitiveType::Plane);
    // From here the order matters: begin the frame, set the light, submit the meshes, render the
    // view, then the overlay, so that the label lands on top of the finished scene.
    renderer.BeginFrame(W, H, 0.0f);
    LightParams light;
    light.direction = glm::normalize(glm::vec3(0.6f, -1.0f, 0.4f));
    renderer.SetLight(light);
    renderer.Submit(plane.get(), Material{{0.55f, 0.78f, 0.45f, 1.0f}}, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), 0, false);
    renderer.Submit(box.get(), Material{{0.95f, 0.55f, 0.25f, 1.0f}},
                    glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), 0, true);
    ViewParams view;
    view.position = {-6, 7, -9};
    view.view = glm::lookAtLH(view.position, glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0));
    view.aspect = float(W) / H;
    // Left-handed like the view matrix above, with depth from -1 to 1 as GL ES expects.
    view.projection = glm::perspectiveLH_NO(glm::radians(50.0f), view.aspect, view.nearClip, view.farClip);
    renderer.RenderView(view);
    renderer.RenderOverlay();

    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(pixels, w, h));
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    // Written before the pixel counts are checked, so there is a picture to look at when one of
    // them fails.
    WritePng(std::string(PORTIVO_BINARY_DIR) + "/ui_label.png", W, H, pixels);
    UninstallCanvasDrawing(drawer);

    // The rectangle in picture pixels (top row first): x 12..162, y 10..50.
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Corners have y pointing up, while picture rows count down from the top, hence the flip: 180
    // - 170 = 10 for the top and 180 - 130 = 50 for the bottom.
    float left = c[0].x, right = c[2].x, top = float(H) - c[2].y, bottom = float(H) - c[0].y;
    ASSERT_NEAR(left, 12.0f, 1e-3f);
    ASSERT_NEAR(top, 10.0f, 1e-3f);

    int inside = 0, outside = 0, sceneColoured = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Four bytes per pixel, rows packed one after another.
            const uint8_t* p = &pixels[(size_t(y) * W + x) * 4];
            // The thresholds accept only strong magenta. Glyph edges blended with the scene behind
            // may fall short and are then counted as neither inside nor outside.
            bool magenta = p[0] > 180 && p[1] < 90 && p[2] > 180;
            if (!magenta) {
                if (p[0] > 150 && p[1] > 80 && p[2] < 120) ++sceneColoured;   // the orange box
                continue;
            }
            // One pixel of margin on each side for rounding, so x 11 to 163 and y 9 to 51 count as
            // inside.
            bool in = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
            (in ? inside : outside) += 1;
        }
    // Without a minimum here, a label that drew nothing at all would pass the check that nothing
    // falls outside.
    EXPECT_GT(inside, 80) << "the label's glyphs are drawn";
    EXPECT_EQ(outside, 0) << "nothing of the label outside its rectangle";
    EXPECT_GT(sceneColoured, 200) << "the lit box is still there under the UI";
}

}  // namespace
}  // namespace engine
