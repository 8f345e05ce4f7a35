// The game page: the opening fade, the level-change fade and its covered moment, the page
// contract with the coin counter's pop, the coin burst from its pool, and the seagull's timing.

#include "engine/assets/assets.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"
#include "framework/ui/ui_controller.h"
#include "game/hud/register.h"
#include "game/hud/ui_game.h"
#include "tests/framework/ui/ui_fixture.h"

#include <algorithm>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::GameObject;

// The page is assembled by hand from a coin counter, a flying layer with its target and a fade
// image, and Init runs last. Tests therefore begin with the opening fade in progress, and the one
// on DoHidden first waits it out.
class UIGameTest : public testing_support::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        engine::Assets::Unload();
        engine::RegisterUITypes();
        RegisterPoolTypes();
        RegisterHudTypes();
        auto* pools = GameObject::Create("Pools");
        // Inactive until objectsContainer is set, so the manager does not come alive with the
        // field empty; the page below is built the same way.
        pools->SetActive(false);
        pools->AddComponent<PoolManager>()->objectsContainer = &pools->transform();
        pools->SetActive(true);
        const engine::Template* icon = engine::Assets::LoadTemplate("templates/economy/flying_money.json");
        ASSERT_NE(icon, nullptr);
        // The burst takes its icons from the pool of this name, so the pool has to exist before a
        // test asks for one.
        ASSERT_NE(PoolManager::AddPool(PoolSettings(UIGame::MONEY_POOL, icon, 25, true, &pools->transform())), nullptr);

        GameObject* canvas = MainCanvas();
        coins = Rect("Coins", canvas);
        auto* pageRect = Rect("Game Page", canvas);
        GameObject* page = &pageRect->gameObject();
        page->SetActive(false);
        page->AddComponent<engine::Canvas>();
        game = page->AddComponent<UIGame>();
        game->coinsLabel.rect = coins;
        game->flyingTextParent = Rect("Flying", page);
        game->flyingTarget = Rect("Target", &game->flyingTextParent->gameObject());
        game->flyingTarget->SetAnchoredPosition({-60, 460});
        fade = Rect("Fade", page)->gameObject().AddComponent<engine::Image>();
        fade->gameObject().SetActive(false);
        game->fadeImage = fade;
        page->SetActive(true);
        game->Init();
    }
    void TearDown() override {
        PagesTest::TearDown();
        engine::Assets::Unload();
    }
    // Turns seconds into whole frames at 60 a second. The added half rounds to the nearest frame,
    // so 0.15 s is 9 frames even if the product comes out slightly below 9.
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
    // The target is a child of the same parent and is left out. Icons that came home stay there as
    // inactive children, so the active flag tells what is in flight.
    int ActiveIcons() const {
        int n = 0;
        for (engine::Transform* c : game->flyingTextParent->transform().Children())
            if (c->gameObject().activeSelf() && c != &game->flyingTarget->transform()) ++n;
        return n;
    }

    UIGame* game = nullptr;
    engine::RectTransform* coins = nullptr;
    engine::Image* fade = nullptr;
};

// A third of a second is 20 frames: after 9 the alpha is between its ends, after 21 it is 0 and
// the image is switched off.
TEST_F(UIGameTest, TheGameOpensWithAThirdOfASecondFadeFromTheFadeColour) {
    EXPECT_EQ(UIGame::Instance(), game);
    EXPECT_TRUE(fade->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(fade->color.a, 1.0f);
    Seconds(0.15f);
    EXPECT_GT(fade->color.a, 0.0f);
    EXPECT_LT(fade->color.a, 1.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(fade->color.a, 0.0f);
    EXPECT_FALSE(fade->gameObject().activeSelf());
}

// The callback falls between 0.2 s and 0.35 s, when the first fade has reached alpha 1; by 0.75 s
// the fade back has ended too.
TEST_F(UIGameTest, DoHiddenRunsTheCallbackOnceWhileTheScreenIsCoveredThenFadesBack) {
    Seconds(0.5f);
    int covered = 0;
    float alphaWhenCalled = -1.0f;
    UIGame::DoHidden(SimpleHandler([&] {
        ++covered;
        alphaWhenCalled = fade->color.a;
    }));
    EXPECT_TRUE(fade->gameObject().activeSelf());
    Seconds(0.2f);
    EXPECT_EQ(covered, 0) << "not before the screen is covered";
    Seconds(0.15f);
    EXPECT_EQ(covered, 1);
    EXPECT_FLOAT_EQ(alphaWhenCalled, 1.0f);
    Seconds(0.4f);
    EXPECT_EQ(covered, 1);
    EXPECT_FALSE(fade->gameObject().activeSelf());

    // No callback: the same fade out and back.
    UIGame::DoHidden(SimpleHandler());
    float highest = 0.0f;
    // Sampled after each of the 45 frames (0.75 s), because without a callback nothing else marks
    // the moment of full cover.
    for (int f = 0; f < 45; ++f) {
        Step();
        highest = std::max(highest, fade->color.a);
    }
    EXPECT_GT(highest, 0.9f) << "the screen was covered";
    EXPECT_FALSE(fade->gameObject().activeSelf());
}

TEST_F(UIGameTest, WithoutAPageTheCoveredStepStillRuns) {
    GameObject* page = &game->gameObject();
    engine::DestroyImmediate(page);
    ASSERT_EQ(UIGame::Instance(), nullptr);
    engine::LogCapture log;
    int covered = 0;
    // No frame is stepped: without a page the callback has to run inside the call, or a level
    // change waiting for it would stall.
    UIGame::DoHidden(SimpleHandler([&] { ++covered; }));
    EXPECT_EQ(covered, 1);
    EXPECT_TRUE(log.Contains("There is no game page"));
}

TEST_F(UIGameTest, PageContractWithTheCoinCounter) {
    // Half size is a marker: ShowImmediately must leave it alone, whereas Show later brings the
    // scale to 1.
    coins->transform().SetLocalScale(0.5f);
    game->ShowImmediately();
    EXPECT_TRUE(game->IsPageDisplayed());
    EXPECT_TRUE(game->canvas()->enabled());
    EXPECT_FLOAT_EQ(coins->transform().localScale().x, 0.5f) << "ShowImmediately leaves the counter as it was";

    game->Hide();
    EXPECT_TRUE(game->IsPageDisplayed()) << "displayed until the counter has popped out";
    EXPECT_FLOAT_EQ(game->HiddenPageDelay, game->coinsLabel.ShowHideDuration());
    Seconds(game->HiddenPageDelay + 0.05f);
    EXPECT_FALSE(game->IsPageDisplayed());
    EXPECT_FALSE(game->canvas()->enabled());
    game->Hide();  // not displayed: nothing
    EXPECT_FALSE(game->IsPageDisplayed());

    game->Show();
    EXPECT_TRUE(game->canvas()->enabled());
    Seconds(0.5f);
    EXPECT_NEAR(coins->transform().localScale().x, 1.0f, 1e-3f) << "Show pops the counter in";

    // Shown again before the hide finished: the page stays.
    game->Hide();
    Seconds(0.1f);
    game->Show();
    // A full second gives a hide left pending time to show itself.
    Seconds(1.0f);
    EXPECT_TRUE(game->IsPageDisplayed());
    EXPECT_TRUE(game->canvas()->enabled());
}

TEST_F(UIGameTest, TheCoinBurstFliesTwentyFiveIconsHomeAndPaysAfterASecond) {
    int paid = 0;
    game->ShowMoneyRewardAnimation(SimpleHandler([&] { ++paid; }));
    EXPECT_EQ(ActiveIcons(), UIGame::REWARD_ICONS);
    Seconds(0.9f);
    EXPECT_EQ(paid, 0);
    Seconds(0.15f);
    EXPECT_EQ(paid, 1);
    Seconds(0.1f);
    EXPECT_EQ(ActiveIcons(), 0) << "every icon is back in its pool";

    // A second burst reuses the pool's icons and needs no callback.
    const size_t made = game->flyingTextParent->transform().Children().size();
    game->ShowMoneyRewardAnimation();
    EXPECT_EQ(ActiveIcons(), UIGame::REWARD_ICONS);
    EXPECT_EQ(game->flyingTextParent->transform().Children().size(), made);
    Seconds(1.2f);
    EXPECT_EQ(ActiveIcons(), 0);
}

// The checks fall at 39.5, 40.5, 119.5 and 121 s, on both sides of the due times 40 s and 120 s.
TEST_F(UIGameTest, TheSeagullIsDueFortySecondsInThenEveryEighty) {
    int due = 0;
    game->OnSeagullDue += [&] { ++due; };
    Seconds(39.5f);
    EXPECT_EQ(due, 0);
    Seconds(1.0f);
    EXPECT_EQ(due, 1);
    Seconds(79.0f);
    EXPECT_EQ(due, 1);
    Seconds(1.5f);
    EXPECT_EQ(due, 2);
}

}  // namespace
