// The chest's offer, the advert, the opening in the 3D preview and the reveal, drawn offscreen
// on a wide screen and on a phone held upright (build folder: chest_*.png; docs/chest.sh
// copies them to docs/).

#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_draw.h"
#include "tests/engine/render/offscreen.h"
#include "tests/game/scenarios/treasure_fixture.h"

#include <fmt/format.h>

namespace treasure_test {
namespace {

struct ScreenSize {
    int width, height;
};

class TreasurePicture : public TreasureTest, public ::testing::WithParamInterface<ScreenSize> {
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
        TreasureTest::TearDown();
        engine::UninstallCanvasDrawing(canvasDrawer);
        renderer.Shutdown();
        window.Destroy();
    }
    // Draws the frame and writes it; returns the pixel at (x, y), fractions of the screen from the
    // bottom left as screen points are, in 0..255.
    std::array<int, 3> Picture(const std::string& what, float x, float y) {
        engine::SceneRenderer::Render(renderer, engine::Time::time);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer.ReadPixels(px, w, h));
        const std::string name = fmt::format("{}/chest_{}_{}x{}.png", PORTIVO_BINARY_DIR, what, w, h);
        EXPECT_TRUE(engine::WritePng(name, w, h, px));
        if (w <= 0 || h <= 0) return {0, 0, 0};
        // Rows come bottom first.
        const int col = std::clamp(static_cast<int>(x * static_cast<float>(w)), 0, w - 1);
        const int row = std::clamp(static_cast<int>(y * static_cast<float>(h)), 0, h - 1);
        const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)) * 4;
        return {px[at], px[at + 1], px[at + 2]};
    }

    engine::Window window;
    engine::Renderer renderer;
    int canvasDrawer = 0;
};

TEST_P(TreasurePicture, OfferAdvertOpeningAndReveal) {
    UnloadChestPile();
    Chest()->moneyRewardChance = 1.0f;
    // Halfway to the chest, which glows on the emptied pallet.
    const Vector3 chestAt = Chest()->transform().position();
    bot.WalkTo(PlayerBehavior::Position() + (chestAt - PlayerBehavior::Position()) * 0.5f);
    RunUntil([this] { return bot.Arrived(); }, 20.0f);
    Seconds(0.5f);
    Picture("deck", 0.5f, 0.5f);
    WalkIntoChest();
    Seconds(0.3f);
    // The card's cream is on screen, on any shape of screen: a point near its left edge.
    engine::Vector3 card[4];
    Panel("Frame").GetComponent<engine::RectTransform>()->GetWorldCorners(card);
    const float cardX = (card[0].x + 0.06f * (card[2].x - card[0].x)) / static_cast<float>(engine::Screen::width);
    const float cardY = (card[0].y + card[2].y) * 0.5f / static_cast<float>(engine::Screen::height);
    EXPECT_GT(card[0].x, 0.0f) << "the card fits the screen";
    EXPECT_LT(card[2].x, static_cast<float>(engine::Screen::width));
    EXPECT_GT(card[2].x - card[0].x, 0.5f * static_cast<float>(std::min(engine::Screen::width, engine::Screen::height)))
        << "the card is big enough to read";
    const auto offer = Picture("offer", cardX, cardY);
    EXPECT_GT(offer[0], 200);
    EXPECT_GT(offer[1], 190);

    Tap(Panel("Frame/Offer/Open"));
    Seconds(2.0f);
    const auto advert = Picture("advert", 0.08f, 0.5f);
    EXPECT_LT(advert[0], 60) << "the advert's dark screen covers the game";

    ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward").activeSelf(); }, 5.0f));
    Seconds(1.3f);
    Picture("opening", 0.5f, 0.5f);
    ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward/Collect").activeInHierarchy(); }, 5.0f));
    Seconds(0.3f);
    Picture("reveal", 0.5f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, TreasurePicture, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{720, 1560}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
}  // namespace treasure_test
