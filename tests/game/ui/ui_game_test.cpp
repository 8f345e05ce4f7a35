// The game page: the opening fade, the level-change fade and its covered moment, the page
// contract with the coin counter's pop, the coin burst from its pool, and the seagull's timing.

#include "engine/assets/assets.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/register.h"
#include "framework/save/save_controller.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"
#include "framework/ui/ui_controller.h"
#include "framework/ui/ui_level_number_text.h"
#include "game/ui/register.h"
#include "game/ui/ui_game.h"
#include "tests/framework/ui/ui_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::GameObject;

// Builds a game page by hand, with the shipped currency data and icon template behind it. Objects
// are kept inactive while their fields are filled in and switched on afterwards, and Init comes
// last because it needs the wired page. Tests then advance time with Seconds and read the page's
// public fields.
class UIGameTest : public testing_support::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("portivo-hud-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        // Drops whatever was loaded under another assets path, so the loads below read from the
        // folder just set.
        engine::Assets::Unload();
        engine::RegisterUITypes();
        RegisterCurrencyTypes();
        SaveController::Reset();
        SaveController::Initialise(true);
        auto* currencies = GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
        currencies->currenciesDatabase = engine::Assets::Load<CurrenciesDatabase>("data/economy/currencies_database.json");
        currencies->Initialise(nullptr);
        RegisterPoolTypes();
        RegisterHudTypes();
        auto* pools = GameObject::Create("Pools");
        // Inactive until objectsContainer is set, so code that runs on activation cannot find it
        // null.
        pools->SetActive(false);
        pools->AddComponent<PoolManager>()->objectsContainer = &pools->transform();
        pools->SetActive(true);
        const engine::Template* icon = engine::Assets::LoadTemplate("templates/economy/flying_money.json");
        ASSERT_NE(icon, nullptr);
        // The pool has to exist under the page's own MONEY_POOL name before a test starts a coin
        // burst, since the burst takes its icons from there.
        ASSERT_NE(PoolManager::AddPool(PoolSettings(UIGame::MONEY_POOL, icon, 25, true, &pools->transform())), nullptr);

        GameObject* canvas = MainCanvas();
        // The counter sits under the canvas beside the page, not inside it, so its scale can be
        // followed on its own.
        coins = Rect("Coins", canvas);
        auto* pageRect = Rect("Game Page", canvas);
        GameObject* page = &pageRect->gameObject();
        page->SetActive(false);
        page->AddComponent<engine::Canvas>();
        game = page->AddComponent<UIGame>();
        game->coinsLabel.rect = coins;
        game->flyingTextParent = Rect("Flying", page);
        // The target shares its parent with the flying icons, which is why ActiveIcons has to
        // leave it out.
        game->flyingTarget = Rect("Target", &game->flyingTextParent->gameObject());
        game->flyingTarget->SetAnchoredPosition({-60, 460});
        fade = Rect("Fade", page)->gameObject().AddComponent<engine::Image>();
        // Starts switched off, so a test that finds it active knows the page itself turned it on.
        fade->gameObject().SetActive(false);
        game->fadeImage = fade;
        game->seagullButtonRectTrasnform = Rect("Seagull", page);
        game->seagullPanel = &Rect("Seagull Panel", page)->gameObject();
        game->seaqullMoneyRewardText = Rect("Amount", game->seagullPanel)->gameObject().AddComponent<engine::Text>();
        page->SetActive(true);
        game->Init();
    }
    void TearDown() override {
        // The event is static and a test may have added a handler that refers to its own local
        // variables. Those are gone by now, so the handlers must be removed before the teardown
        // can change any amount.
        CurrenciesController::OnCurrencyAmountChanged.Clear();
        PagesTest::TearDown();
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    // Rounds to whole frames at 60 per second: 0.15 s is 9 frames and 0.35 s is 21.
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
    // Icons returned to the pool stay under the same parent but inactive, so the active children
    // without the target are the icons in flight.
    int ActiveIcons() const {
        int n = 0;
        for (engine::Transform* c : game->flyingTextParent->transform().Children())
            if (c->gameObject().activeSelf() && c != &game->flyingTarget->transform()) ++n;
        return n;
    }

    std::filesystem::path dir;
    UIGame* game = nullptr;
    engine::RectTransform* coins = nullptr;
    engine::Image* fade = nullptr;
};

// Init in the fixture has already started the fade, so time runs from there. After 9 frames the
// alpha is part of the way down, and after 21 frames (0.35 s, just over a third of a second) the
// fade is over and its object is off.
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

TEST_F(UIGameTest, DoHiddenRunsTheCallbackOnceWhileTheScreenIsCoveredThenFadesBack) {
    // Lets the opening fade finish first, because it drives the same image as DoHidden.
    Seconds(0.5f);
    int covered = 0;
    float alphaWhenCalled = -1.0f;
    // The alpha is recorded inside the callback, since by the next check the image may already be
    // fading back.
    UIGame::DoHidden(SimpleHandler([&] {
        ++covered;
        alphaWhenCalled = fade->color.a;
    }));
    EXPECT_TRUE(fade->gameObject().activeSelf());
    Seconds(0.2f);
    EXPECT_EQ(covered, 0) << "not before the screen is covered";
    // Now 21 frames in, past the third of a second it takes to cover the screen, where 12 frames
    // were too few.
    Seconds(0.15f);
    EXPECT_EQ(covered, 1);
    EXPECT_FLOAT_EQ(alphaWhenCalled, 1.0f);
    Seconds(0.4f);
    // By this time the fade back has ended as well, which shows that its end does not call the
    // handler a second time.
    EXPECT_EQ(covered, 1);
    EXPECT_FALSE(fade->gameObject().activeSelf());

    // No callback: the same fade out and back.
    UIGame::DoHidden(SimpleHandler());
    float highest = 0.0f;
    // 45 frames are 0.75 s, the same span as the three waits above. The highest alpha is kept
    // because the frame on which the screen is fully covered is not known in advance.
    for (int f = 0; f < 45; ++f) {
        Step();
        highest = std::max(highest, fade->color.a);
    }
    EXPECT_GT(highest, 0.9f) << "the screen was covered";
    EXPECT_FALSE(fade->gameObject().activeSelf());
}

// A level change must not get lost when no page exists: DoHidden then logs a message and runs the
// callback at once, without a frame being stepped. The game pointer dangles once the page is
// destroyed, so nothing below may use it.
TEST_F(UIGameTest, WithoutAPageTheCoveredStepStillRuns) {
    GameObject* page = &game->gameObject();
    engine::DestroyImmediate(page);
    ASSERT_EQ(UIGame::Instance(), nullptr);
    engine::LogCapture log;
    int covered = 0;
    UIGame::DoHidden(SimpleHandler([&] { ++covered; }));
    EXPECT_EQ(covered, 1);
    EXPECT_TRUE(log.Contains("There is no game page"));
}

TEST_F(UIGameTest, PageContractWithTheCoinCounter) {
    // Half size is neither the shown nor the hidden scale, so any change made by ShowImmediately
    // would be noticed.
    coins->transform().SetLocalScale(0.5f);
    game->ShowImmediately();
    EXPECT_TRUE(game->IsPageDisplayed());
    EXPECT_TRUE(game->canvas()->enabled());
    EXPECT_FLOAT_EQ(coins->transform().localScale().x, 0.5f) << "ShowImmediately leaves the counter as it was";

    game->Hide();
    EXPECT_TRUE(game->IsPageDisplayed()) << "displayed until the counter has popped out";
    EXPECT_FLOAT_EQ(game->HiddenPageDelay, game->coinsLabel.ShowHideDuration());
    // The wait comes from the page's own delay plus three frames, so the test still holds if the
    // counter's animation changes length.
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
    // Six frames are too few for the hide to finish, so its delayed switch-off is still pending
    // when Show is called. The full second afterwards would let that switch-off happen if Show had
    // not cancelled it.
    Seconds(0.1f);
    game->Show();
    Seconds(1.0f);
    EXPECT_TRUE(game->IsPageDisplayed());
    EXPECT_TRUE(game->canvas()->enabled());
}

// The level label listens to the same show and hide as the counter, but keeps its state in the
// static IsDisplayed flag. A pop-out left pending would clear that flag after the second Show, so
// the flag, the text and both scales are checked once the delay has safely passed.
TEST_F(UIGameTest, ShownAgainBeforeTheHideEndsTheLevelLabelComesBackWithTheCounter) {
    auto* labelRect = Rect("Level Label", &game->gameObject());
    labelRect->gameObject().SetActive(false);
    auto* text = labelRect->gameObject().AddComponent<engine::Text>();
    auto* label = labelRect->gameObject().AddComponent<UILevelNumberText>();
    label->uIScalableObject.rect = labelRect;
    labelRect->gameObject().SetActive(true);
    // One frame with the wired label active before the page is first shown.
    Step();

    game->Show();
    Seconds(0.5f);
    ASSERT_TRUE(UILevelNumberText::IsDisplayed);
    game->Hide();
    Seconds(0.1f);
    game->Show();
    Seconds(1.0f);
    EXPECT_TRUE(UILevelNumberText::IsDisplayed) << "the pending pop-out no longer hides the label";
    EXPECT_TRUE(text->enabled());
    EXPECT_NEAR(labelRect->transform().localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(coins->transform().localScale().x, 1.0f, 1e-3f);

    // A hide left to run still takes the label away.
    game->Hide();
    Seconds(1.0f);
    EXPECT_FALSE(UILevelNumberText::IsDisplayed);
    EXPECT_FALSE(text->enabled());
}

TEST_F(UIGameTest, TheCoinBurstFliesTwentyFiveIconsHomeAndPaysAfterASecond) {
    int paid = 0;
    game->ShowMoneyRewardAnimation(SimpleHandler([&] { ++paid; }));
    // Counted before any frame is stepped: the call itself puts all the icons in flight.
    EXPECT_EQ(ActiveIcons(), UIGame::REWARD_ICONS);
    Seconds(0.9f);
    EXPECT_EQ(paid, 0);
    // Brackets the payment between 0.9 s and 1.05 s after the start.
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

// Running total of the waits: hidden at 39.9 s, shown at 40.1, near the middle at 43.1, gone at
// 46.2, still away at 119.8 and back at 120.3. The second visit is thus due at 120 s, counted from
// the start of the first and not from its end.
TEST_F(UIGameTest, TheSeagullCrossesFortySecondsInThenEveryEightyAndGoesAwayAfterSixSeconds) {
    engine::RectTransform* gull = game->seagullButtonRectTrasnform;
    EXPECT_FALSE(gull->gameObject().activeSelf());
    Seconds(39.9f);
    EXPECT_FALSE(gull->gameObject().activeSelf());
    Seconds(0.2f);
    ASSERT_TRUE(gull->gameObject().activeSelf());
    EXPECT_LT(gull->anchoredPosition().x, -700.0f) << "it starts at the left edge";
    Seconds(3.0f);
    // Half of the six seconds have passed. The tolerance is there because the exact frame of the
    // start is not pinned down.
    EXPECT_NEAR(gull->anchoredPosition().x, 0.0f, 40.0f);
    Seconds(3.1f);
    EXPECT_FALSE(gull->gameObject().activeSelf()) << "gone after its six seconds";
    Seconds(73.6f);
    EXPECT_FALSE(gull->gameObject().activeSelf());
    Seconds(0.5f);
    EXPECT_TRUE(gull->gameObject().activeSelf()) << "the next one 80 s after the first";
}

// The price times 1.5 is rounded to whole fifties, and a tie goes to the even count: 1050 gives
// 1575, or 31.5 fifties, which becomes 32 and so 1600, while 1150 gives 1725, or 34.5, which
// becomes 34 and so 1700. A small price can round to nothing: 10 gives 15 and then 0.
TEST_F(UIGameTest, TheSeagullsOfferIsOneAndAHalfTimesTheDearestPriceInFifties) {
    const struct {
        int price, reward;
    } cases[] = {{1000, 1500}, {1050, 1600}, {1150, 1700}, {0, 0}, {10, 0}, {60, 100}};
    for (const auto& c : cases) EXPECT_EQ(UIGame::SeagullReward(c.price), c.reward) << c.price;
}

TEST_F(UIGameTest, TappingTheSeagullOffersMoneyAWatchedVideoPaysItOnceAsTheCoinsLand) {
    int paid = 0;
    // Adds up the differences, so a second payment would show as a larger sum.
    CurrenciesController::OnCurrencyAmountChanged += [&](Currency::Type, int, int difference) { paid += difference; };
    Seconds(40.2f);
    ASSERT_TRUE(game->seagullButtonRectTrasnform->gameObject().activeSelf());
    game->OnSeagullButtonClicked();
    EXPECT_FALSE(game->seagullButtonRectTrasnform->gameObject().activeSelf()) << "a tap hides it: no second tap";
    EXPECT_TRUE(game->seagullPanel->activeSelf());
    EXPECT_EQ(game->seagullRewardAmount, 0) << "no pier on sale here: the dearest price is 0";

    // Opened directly with an amount, because the tap above could only offer 0.
    game->OpenSeagullPanel(2500);
    EXPECT_EQ(game->seaqullMoneyRewardText->text(), "2.5K");
    Seconds(0.5f);
    EXPECT_NEAR(game->seagullPanel->transform().localScale().x, 1.0f, 1e-3f);
    // Sets the answer of the next video, so it has to come before the button is pressed.
    AdsManager::SetRewardGranted(true);
    game->GetSeagullMoneyButton();
    Step();  // the video answers at the end of the frame
    Seconds(0.5f);
    EXPECT_EQ(paid, 0) << "paid as the coins arrive";
    // About 1.1 s since the video answered, past the one second the coin burst takes to pay.
    Seconds(0.6f);
    EXPECT_EQ(paid, 2500);
    EXPECT_NEAR(game->seagullPanel->transform().localScale().x, 0.0f, 1e-3f) << "the panel closed";
    Seconds(2.0f);
    EXPECT_EQ(paid, 2500);

    // A skipped video closes the panel and pays nothing.
    game->OpenSeagullPanel(900);
    AdsManager::SetRewardGranted(false);
    game->GetSeagullMoneyButton();
    Step();
    Seconds(2.0f);
    // Had the skipped video paid, the sum would be 3400.
    EXPECT_EQ(paid, 2500);
    EXPECT_NEAR(game->seagullPanel->transform().localScale().x, 0.0f, 1e-3f);
    // The setting is static and TearDown leaves it alone, so it is put back for later tests.
    AdsManager::SetRewardGranted(true);
}

}  // namespace
