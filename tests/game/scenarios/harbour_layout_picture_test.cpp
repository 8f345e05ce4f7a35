// A truck leaving along the road and coming back, drawn offscreen by the game camera on a wide
// screen and on a phone held upright (build folder: harbour_truck_*.png; docs/playtest/harbour.sh
// copies them to docs/playtest/).

#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_draw.h"
#include "tests/engine/render/offscreen.h"
#include "tests/game/scenarios/harbour_layout_fixture.h"

namespace layout_test {
namespace {

struct ScreenSize {
    int width, height;
};

// Runs the harbour once per screen size with a real renderer. The base SetUp calls BeforeBoot, so
// the window, the renderer and the canvas drawing exist before the scenes load.
class HarbourPicture : public HarbourLayoutTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void BeforeBoot() override {
        engine::WindowOptions o;
        o.width = GetParam().width;
        o.height = GetParam().height;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(1024));
        canvasDrawer = engine::InstallCanvasDrawing();
    }
    void TearDown() override {
        // The scene is cleared while the renderer and its window still exist; then they go in the
        // reverse order of their creation.
        HarbourLayoutTest::TearDown();
        engine::UninstallCanvasDrawing(canvasDrawer);
        renderer.Shutdown();
        window.Destroy();
    }
    void Picture(const std::string& what) {
        engine::SceneRenderer::Render(renderer, engine::Time::time);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        // The size comes back from the renderer and goes into the file name, as in
        // harbour_truck_parked_720x1560.png.
        ASSERT_TRUE(renderer.ReadPixels(px, w, h));
        EXPECT_TRUE(
            engine::WritePng(fmt::format("{}/harbour_truck_{}_{}x{}.png", PORTIVO_BINARY_DIR, what, w, h), w, h, px));
    }

    engine::Window window;
    engine::Renderer renderer;
    int canvasDrawer = 0;
};

TEST_P(HarbourPicture, ATruckLeavesAlongTheRoadAndComesBack) {
    PierBehavior* pier = Pier(0);
    CarBehavior* car = pier->Car();
    ASSERT_NE(car, nullptr);
    engine::Transform* body = car->transform().Find("Body");
    ASSERT_NE(body, nullptr);
    // The camera follows the character, so standing beside the loading zone brings the truck into
    // the picture.
    PlayerBehavior::SetPosition(pier->CarExtractor()->transform().position() + Vector3(-2.5f, 0, -3));
    Step(30);
    Picture("parked");
    // Only a full truck leaves, so exactly the free space is filled: with a capacity of 8 and 3
    // aboard, 5 more are stored.
    const int room = car->pile->Capacity() - car->pile->CountAll();
    car->pile->StoreAll(std::vector<ResourceType>(static_cast<size_t>(room), pier->resources.front()));
    Step(48);
    // The car's own transform stays in the bay and only "Body" drives, so the difference in z is
    // the distance travelled.
    EXPECT_GT(body->position().z - car->transform().position().z, 4.0f) << "driving off along the road";
    Picture("leaving");
    // The truck shrinks away at the far end and grows again on its way back, so the scale tells
    // when it is gone and when it has returned.
    ASSERT_TRUE(RunUntil([&] { return body->lossyScale().x < 0.05f; }, 5.0f)) << "never out of sight";
    ASSERT_TRUE(RunUntil([&] { return body->lossyScale().x > 0.95f; }, 5.0f)) << "never came back";
    Step(36);
    // It comes back from the opposite side of the bay, hence a negative distance here after a
    // positive one when leaving.
    EXPECT_LT(body->position().z - car->transform().position().z, -2.0f) << "coming back along the road";
    Picture("returning");
    ASSERT_TRUE(RunUntil([&] { return car->IsAvailable(); }, 5.0f));
}

// The generator names the cases by size, such as 1280x720, using only letters and digits as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Screens, HarbourPicture, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{720, 1560}),
                         [](const auto& p) { return std::to_string(p.param.width) + "x" + std::to_string(p.param.height); });

}  // namespace
}  // namespace layout_test
