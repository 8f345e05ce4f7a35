// A docked ship, the truck and the pier's zones drawn offscreen, as the game camera sees them.
#include "tests/game/pier/pier_fixture.h"

#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/water_surface.h"
#include "tests/engine/render/offscreen.h"

namespace pier_test {
namespace {

// Opens the window and renderer after the pier world is set up and closes them before the base
// fixture finishes.
class PierPicture : public PierTest {
protected:
    static constexpr int W = 640, H = 360;
    void SetUp() override {
        PierTest::SetUp();
        engine::WindowOptions o;
        o.width = W;
        o.height = H;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(2048));
    }
    void TearDown() override {
        // The scene goes first, then the renderer, then the window, so that GPU resources are
        // released while the context they belong to still exists.
        world->Clear();
        renderer.Shutdown();
        window.Destroy();
        PierTest::TearDown();
    }
    engine::Window window;
    engine::Renderer renderer;
};

TEST_F(PierPicture, DockedShipTruckAndZones) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>()->fieldOfView = 40.0f;
    cam->transform().SetPosition({-10, 46, -34});
    cam->transform().SetEulerAngles({48, 0, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform().SetEulerAngles({55, 120, 0});
    GameObject* sea = GameObject::Create("Sea");
    sea->AddComponent<engine::WaterSurface>();
    sea->transform().SetPosition({0, -0.6f, 0});

    PierBehavior* pier = MakePier(true);
    ASSERT_NE(pier, nullptr);
    // The ship is put at its berth by hand instead of waiting five seconds for it to sail in. That
    // skips the arrival, so the bridge has to be shown by hand too.
    pier->Ship()->Stop();
    pier->Ship()->transform().SetPosition(pier->ShipDockPosition());
    pier->ShowBridge(true);
    Step(2);
    renderer.RenderScene();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(px, w, h));
    EXPECT_TRUE(engine::WritePng(std::string(PORTIVO_BINARY_DIR) + "/pier_picture.png", w, h, px));
    // Something warm (deck, hull, truck) fills the middle; water is bluer than red.
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; };
    int warm = 0;
    // One pixel in 8 is tested each way across the middle half: 40 columns by 23 rows, 920 samples
    // at 640 by 360. A pixel is four bytes, red first and blue third, and counts as warm when red
    // exceeds blue by more than 30; over 40 such samples must turn up.
    for (int y = h / 4; y < 3 * h / 4; y += 8)
        for (int x = w / 4; x < 3 * w / 4; x += 8)
            if (at(x, y)[0] > at(x, y)[2] + 30) ++warm;
    EXPECT_GT(warm, 40);
}

}  // namespace
}  // namespace pier_test
