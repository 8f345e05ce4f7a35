// The pages as a player meets them on the real game scene, headless: opened by the page
// controller's debug keys, driven by taps on the elements a player sees.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/currency/currency_ui.h"
#include "framework/init/initialiser.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/save/string_hash.h"
#include "framework/ui/ui_controller.h"
#include "framework/ui/ui_level_number_text.h"
#include "game/effects/currency_cloud_controller.h"
#include "game/flow/game_controller.h"
#include "game/ui/ui_complete.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_game_over.h"
#include "game/ui/ui_level_selector.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_pause.h"
#include "game/ui/ui_settings.h"
#include "game/ui/ui_store.h"
#include "game/player/player_behavior.h"
#include "engine/core/routine.h"
#include "framework/tween/tween.h"
#include "tests/support/world_fixture.h"
#include "tests/support/harbour_boot.h"

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Boots the real game headless from a save in a folder of its own and plays its pages with keys
// and taps, one sixtieth of a second at a time. SetUp waits until the game overlay is up; a test
// then opens a page, lets frames pass and reads what the page shows. The derived fixtures add
// helpers for the coin cloud, keyboard focus and pausing. Pages, money, input, adverts and the
// time scale are shared by the whole program, so tests must leave through TearDown, which resets
// state between boots.
class PagesSceneTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name together keep parallel runs and neighbouring tests
        // apart. The folder is emptied first, because process ids are reused and an old save would
        // change the boot.
        dir = std::filesystem::temp_directory_path() /
              ("portivo-pages-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The override has to be in place before the tutorial record is saved and the game boots
        // from it.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        portivo::RegisterAllTypes();
        // Past the first level's tutorial, so nothing but the pages asks for the player's taps.
        testing_support::SaveFirstTutorialFinished();
        ASSERT_TRUE(testing_support::BootFromSave());
        ASSERT_TRUE(RunUntil([] { return UIGame::Instance() && UIController::GetPage<UIMainMenu>(); }, 5.0f));
        Seconds(1.0f);
        ASSERT_TRUE(Game()->IsPageDisplayed()) << "the game starts on the overlay";
        ASSERT_FALSE(Menu()->IsPageDisplayed());
    }
    void TearDown() override {
        // The world's objects go first, while the controllers they use still exist. The shared
        // state is reset after that, and the save folder is deleted last.
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        AdsManager::ResetForTests();
        std::filesystem::remove_all(dir);
    }

    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame. A limit of 1 second allows 60 frames, after which a
        // condition still unmet returns false.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            StepFrame();
        }
        return done();
    }
    void StepFrame() {
        // All the helpers advance time through StepFrame. A test that stepped the world directly
        // would skip this wait, which must come before the frame.
        navigationWait.BeforeFrame(*world);
        world->StepFrames(1, 1.0f / 60.0f);
    }
    void Seconds(float s) {
        // Adding a half rounds to the nearest frame instead of cutting off: 0.08 seconds is 4.8
        // frames and runs 5.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) StepFrame();
    }
    void PressKey(engine::KeyCode key) {
        engine::Input::KeyDown(key);
        StepFrame();
        // The release is sent after the frame, so the game does not see it until the next one.
        // Pressing the same key again at once would put the release and the new press into one
        // frame.
        engine::Input::KeyUp(key);
    }
    // The page controller's debug keys want Ctrl held.
    void PressDebugKey(engine::KeyCode key) {
        engine::Input::KeyDown(engine::KeyCode::LeftControl);
        PressKey(key);
        engine::Input::KeyUp(engine::KeyCode::LeftControl);
    }
    // Down and up where a player sees the element: the centre of its rectangle.
    void Tap(engine::RectTransform& rect) {
        const engine::Vector2 at =
            engine::RectTransformUtility::WorldToScreenPoint(nullptr, rect.transform().position());
        // Press and release are both sent before the single frame, so a test can check the effect
        // of a tap straight after it.
        engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, at);
        engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, at);
        StepFrame();
    }
    static UIGame* Game() { return UIController::GetPage<UIGame>(); }
    static UIMainMenu* Menu() { return UIController::GetPage<UIMainMenu>(); }
    // A page stops counting as displayed the moment it is hidden, while its canvas stays on until
    // the closing animation ends. The tests therefore check the two separately.
    static bool CanvasOn(UIPage* page) { return page->canvas() && page->canvas()->enabled(); }

    std::filesystem::path dir;
    portivo::NavigationBuildWait navigationWait;
};

TEST_F(PagesSceneTest, TheMenuOpensOverTheHarbourAndATapOnTapToPlayReturnsToTheGame) {
    PressKey(engine::KeyCode::F12);
    EXPECT_FALSE(Menu()->IsPageDisplayed()) << "plain F12 is the window's screenshot key";
    PressDebugKey(engine::KeyCode::F12);
    UIMainMenu* menu = Menu();
    ASSERT_TRUE(menu->IsPageDisplayed());
    EXPECT_TRUE(CanvasOn(menu));
    EXPECT_TRUE(Game()->IsPageDisplayed()) << "the overlay stays up under the menu";
    Seconds(1.0f);
    EXPECT_EQ(menu->coinsAmountsText->text(), "0") << "the coin label shows the money held";
    // The anchored position is compared with the resting place the page saved, which it must reach
    // again after sliding in from the side.
    const float laidOutX = menu->storeButtonRect.rect->anchoredPosition().x;
    EXPECT_FLOAT_EQ(laidOutX, menu->storeButtonRect.savedRectPosX) << "the store button slid in";
    // The pulse can be at any point of its swing when it is read, so only its range is checked,
    // with a little room for rounding.
    const float pulse = menu->tapToPlayRect->transform().localScale().x;
    EXPECT_GE(pulse, 1.0f - 1e-4f);
    EXPECT_LE(pulse, UIMainMenu::PULSE_SCALE + 1e-4f);

    Tap(*menu->tapToPlayRect);
    EXPECT_FALSE(menu->IsPageDisplayed()) << "the tap reached the menu";
    Seconds(0.3f);
    EXPECT_TRUE(CanvasOn(menu)) << "the widgets are still going out";
    // Together with the wait above this makes 0.7 seconds since the tap, by which time the closing
    // animation must have switched the canvas off.
    Seconds(0.4f);
    EXPECT_FALSE(CanvasOn(menu));
    EXPECT_NEAR(menu->tapToPlayRect->transform().localScale().x, 0.0f, 1e-3f);
    EXPECT_NEAR(menu->storeButtonRect.rect->anchoredPosition().x, UIMainMenu::STORE_AD_RIGHT_OFFSET_X, 1e-3f);
    EXPECT_TRUE(Game()->IsPageDisplayed());
    EXPECT_TRUE(CanvasOn(Game()));
    EXPECT_TRUE(UILevelNumberText::IsDisplayed);
    // Hiding the menu must also hand the current page back to the overlay beneath it.
    EXPECT_EQ(UIController::CurrentPage(), PageType::Of<UIGame>());
}

TEST_F(PagesSceneTest, TheMenusCoinLabelFollowsTheMoneyWhileShown) {
    CurrenciesController::Set(Currency::Type::Money, 1500);
    PressDebugKey(engine::KeyCode::F12);
    EXPECT_EQ(Menu()->coinsAmountsText->text(), "1.5K");
    // No frame passes between the change and the check, so the label has to be updated within the
    // call itself: 1500 + 10500 = 12000, shown as 12K.
    CurrenciesController::Add(Currency::Type::Money, 10500);
    EXPECT_EQ(Menu()->coinsAmountsText->text(), "12K");
}

TEST_F(PagesSceneTest, ShownAgainRightAfterAHideTheMenuKeepsItsStoreButtonAndItsCanvas) {
    UIMainMenu* menu = Menu();
    UIController::ShowPage<UIMainMenu>(false);
    Seconds(1.0f);
    UIController::HidePage<UIMainMenu>(false);
    // Three frames are well inside the closing animation, so its later steps are still pending
    // when the page is shown again. The full second that follows gives any leftover step time to
    // do its damage.
    Seconds(0.05f);
    UIController::ShowPage<UIMainMenu>(false);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(menu->storeButtonRect.rect->anchoredPosition().x, menu->storeButtonRect.savedRectPosX)
        << "the pending slide-out was dropped";
    EXPECT_TRUE(menu->IsPageDisplayed());
    EXPECT_TRUE(CanvasOn(menu)) << "the pending canvas switch-off was dropped";
    EXPECT_NEAR(menu->tapToPlayRect->transform().localScale().x, 1.0f, UIMainMenu::PULSE_SCALE - 1.0f + 1e-3f);
}

TEST_F(PagesSceneTest, TheStoreButtonTakesTheMenuAndTheLevelLabelAway) {
    UIMainMenu* menu = Menu();
    PressDebugKey(engine::KeyCode::F12);
    Seconds(1.0f);
    Tap(*menu->storeButtonRect.rect);
    EXPECT_FALSE(menu->IsPageDisplayed());
    Seconds(0.7f);
    EXPECT_FALSE(CanvasOn(menu));
    if (!menu->storePage) {
        // A scene without a store: the harbour comes back with its level label.
        Seconds(0.5f);
        EXPECT_TRUE(UILevelNumberText::IsDisplayed);
    }
}

// ---- the level-complete page and the coin cloud ----

class CompletePageTest : public PagesSceneTest {
protected:
    static UIComplete* Complete() { return UIController::GetPage<UIComplete>(); }
    // A missing canvas group gives -1, which fails the checks for zero, for one and for anything
    // above zero, so it cannot pass as a hidden or a shown widget.
    static float Alpha(const UIFade& f) { return f.fadeCanvasGroup ? f.fadeCanvasGroup->alpha : -1.0f; }
    // Counts the pool's coins that are in flight; landed ones stay in the pool but inactive. An
    // unregistered cloud gives -1, to tell it from a cloud with no coins out.
    static int ActiveCoins() {
        int n = 0;
        auto& link = CurrencyCloudController::FloatingCloudCasesLink();
        auto it = link.find(CurrencyCloudController::StringToHash(UIComplete::COINS_CLOUD));
        if (it == link.end()) return -1;
        for (const auto& coin : it->second->GetPool()->PooledObjects())
            if (coin.Get() && coin.Get()->activeSelf()) ++n;
        return n;
    }
};

TEST_F(CompletePageTest, TheRewardCountsUpCoinsFlyIntoTheLabelAndTheOffersFollow) {
    UIComplete* page = Complete();
    PressDebugKey(engine::KeyCode::F10);
    ASSERT_TRUE(page->IsPageDisplayed());
    EXPECT_TRUE(CanvasOn(page));
    EXPECT_FLOAT_EQ(Alpha(page->multiplyRewardButton), 0.0f);
    EXPECT_FALSE(page->noThanksButton->IsInteractable());
    EXPECT_FALSE(page->continueButton->gameObject().activeSelf());
    // The wait ends three frames after the title's animation, when the reward has begun to count
    // but has not arrived.
    Seconds(page->levelCompleteLabel.ShowHideDuration() + 0.05f);
    EXPECT_EQ(page->rewardAmountText->text().substr(0, 1), "+");
    EXPECT_NE(page->rewardAmountText->text(), "+25") << "the reward counts up";
    Seconds(0.35f);
    EXPECT_EQ(page->rewardAmountText->text(), "+25");

    // The same page shown again while it plays does nothing.
    UIController::ShowPage<UIComplete>(false);
    // A second run of the opening would have set the reward counting again, so the full amount
    // shows that the repeated call was ignored.
    EXPECT_EQ(page->rewardAmountText->text(), "+25");
    EXPECT_TRUE(page->continueButton->gameObject().activeSelf() == false);

    // The offer is not there yet: a tap where it will be does not start a video.
    AdsManager::SetRewardGranted(true);
    Tap(*page->multiplyRewardButton.fadeCanvasGroup->gameObject().GetComponent<engine::RectTransform>());
    Seconds(0.4f);
    EXPECT_EQ(page->rewardAmountText->text(), "+25") << "no tripled reward counting up";

    ASSERT_TRUE(RunUntil([&] { return ActiveCoins() > 0; }, 1.0f)) << "the coins burst out";
    // The whole burst is taken from the pool at once, so the first frame with any coin out already
    // has the full number.
    EXPECT_EQ(ActiveCoins(), UIComplete::CLOUD_COINS);
    ASSERT_TRUE(RunUntil([&] { return Alpha(page->multiplyRewardButton) > 0.0f; }, 2.0f))
        << "the offer came with the coins";
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Alpha(page->multiplyRewardButton), 1.0f);
    EXPECT_FALSE(page->noThanksButton->IsInteractable()) << "no-thanks comes later";
    // This makes two seconds since the offer first appeared, long enough for the delayed no-thanks
    // button to arrive and the last coin to land.
    Seconds(1.5f);
    EXPECT_TRUE(page->noThanksButton->IsInteractable());
    EXPECT_FLOAT_EQ(Alpha(page->noThanksButtonText), 1.0f);
    EXPECT_EQ(ActiveCoins(), 0) << "every coin landed";
    EXPECT_NEAR(page->coinsLabel.rect->transform().localScale().x, 1.0f, 1e-3f) << "the label's pulse ended";

    Tap(*page->noThanksButton->gameObject().GetComponent<engine::RectTransform>());
    Seconds(0.3f);
    EXPECT_FALSE(page->IsPageDisplayed()) << "no-thanks closes the page";
    EXPECT_FALSE(CanvasOn(page));
    EXPECT_TRUE(Game()->IsPageDisplayed());
}

TEST_F(CompletePageTest, AWatchedVideoTriplesTheRewardAndBringsTheContinueButtonADeclinedOneChangesNothing) {
    UIComplete* page = Complete();
    PressDebugKey(engine::KeyCode::F10);
    // The tap has to come once the offer is fully visible but before the no-thanks button arrives,
    // since the test is about a tap in that gap.
    ASSERT_TRUE(RunUntil([&] { return Alpha(page->multiplyRewardButton) >= 1.0f; }, 4.0f));
    engine::RectTransform* offer =
        page->multiplyRewardButton.fadeCanvasGroup->gameObject().GetComponent<engine::RectTransform>();

    // No advert screen: the answer comes at the end of the frame, as the granted flag says.
    AdsManager::SetVideoLength(0.0f);
    AdsManager::SetRewardGranted(false);
    Tap(*offer);
    // Waits past the moment when the no-thanks would have appeared, so its absence shows that it
    // was cancelled and not just late.
    Seconds(2.0f);
    EXPECT_FLOAT_EQ(Alpha(page->multiplyRewardButton), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(page->noThanksButtonText), 0.0f) << "the tap before 1.5 s dropped the no-thanks";
    EXPECT_FALSE(page->noThanksButton->IsInteractable());
    EXPECT_EQ(page->rewardAmountText->text(), "+25");

    // The same button is tapped again: a declined video must leave the offer usable.
    AdsManager::SetRewardGranted(true);
    Tap(*offer);
    StepFrame();  // the video answers at the end of the frame
    EXPECT_FLOAT_EQ(Alpha(page->multiplyRewardButton), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return page->continueButton->gameObject().activeSelf(); }, 3.0f))
        << "the second coin flight brings the continue button";
    // Three times the reward of 25.
    EXPECT_EQ(page->rewardAmountText->text(), "+75");
    // The tap had taken this button out of use; the end of the second coin flight brings it back
    // along with the continue button.
    EXPECT_TRUE(page->noThanksButton->IsInteractable());
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Alpha(page->continueButtonFade), 1.0f);
    Tap(*page->continueButton->gameObject().GetComponent<engine::RectTransform>());
    Seconds(0.3f);
    EXPECT_FALSE(page->IsPageDisplayed());
    // The balance was zero at the start, and the amounts on the page are for show: neither 25 nor
    // 75 may reach it.
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 0) << "the page pays nothing";
}

TEST_F(CompletePageTest, ACloudBurstRunsItsHandlerOnceAndASecondBurstTakesTheFirstOnesCoinsBack) {
    auto* cloud = CurrencyCloudController::currencyCloud();
    ASSERT_NE(cloud, nullptr);
    const int32_t coins = CurrencyCloudController::StringToHash("Coins");
    // Because the two hashes agree, the calls further down can name a cloud through StringHash
    // directly.
    EXPECT_EQ(coins, StringHash("Coins")) << "the clouds are keyed by the save keys' hash";
    UIComplete* page = Complete();
    UIController::ShowPage<UIComplete>(true);
    engine::RectTransform& from = *page->rewardLabel.rect;
    engine::RectTransform& to = *page->coinsLabel.rect;

    int first = 0, second = 0;
    CurrencyCloudController::SpawnCurrency(coins, from, to, 6, "", [&] { ++first; });
    EXPECT_EQ(ActiveCoins(), 6);
    // The first six coins must still be in flight here, or the second burst would have nothing to
    // replace.
    Seconds(0.3f);
    CurrencyCloudController::SpawnCurrency(coins, from, to, 12, "+5", [&] { ++second; });
    // Twelve and not eighteen: a new burst first takes back the coins of the one before it, then
    // sends out its own.
    EXPECT_EQ(ActiveCoins(), 12) << "the first burst's coins went back; the pool grew past its 10";
    EXPECT_TRUE(cloud->floatingText->gameObject().activeSelf());
    Seconds(2.0f);
    // Two seconds would have been enough for the first burst to land, so its handler was dropped
    // and not merely delayed.
    EXPECT_EQ(first, 0) << "a replaced burst never lands";
    EXPECT_EQ(second, 1) << "once per burst, not once per coin";
    EXPECT_EQ(ActiveCoins(), 0);
    EXPECT_FALSE(cloud->floatingText->gameObject().activeSelf()) << "the text faded and went";

    engine::LogCapture log;
    // An unknown cloud is reported in the log and nothing flies, so its handler must not run
    // either, as the wait below confirms.
    CurrencyCloudController::SpawnCurrency(StringHash("Gems"), from, to, 3, "", [&] { ++first; });
    EXPECT_TRUE(log.Contains("isn't registered!"));
    Seconds(1.0f);
    EXPECT_EQ(first, 0);

    // A cloud named twice: the second is reported and left out, the first still plays.
    engine::GameObject* holder = engine::GameObject::Create("Clouds");
    // The object is inactive while the component is added and filled, so the clouds are not
    // registered until it is switched on below. Added to an active object, the component would
    // start with an empty list.
    holder->SetActive(false);
    auto* twice = holder->AddComponent<CurrencyCloudController>();
    twice->floatingCloudCases.resize(2);
    for (FloatingCloudCase& c : twice->floatingCloudCases) {
        c.name = "Gems";
        c.prefab = engine::Assets::LoadTemplate("templates/ui/cloud_coin.json");
    }
    holder->SetActive(true);
    EXPECT_TRUE(log.Contains("Cloud Gems already registered!"));
    // One entry means that the new controller's start replaced the list: the cloud registered at
    // boot is no longer in it, and the duplicate was not added.
    EXPECT_EQ(CurrencyCloudController::FloatingCloudCasesLink().size(), 1u);
    EXPECT_EQ(twice->floatingCloudCases[0].GetPool()->Name(), "FloatingCloud_Gems");
    // The rejected duplicate never gets a pool, so code that walks the cases must expect null
    // here.
    EXPECT_EQ(twice->floatingCloudCases[1].GetPool(), nullptr);
    CurrencyCloudController::SpawnCurrency(StringHash("Gems"), from, to, 2, "", [&] { ++first; });
    Seconds(1.5f);
    // The counter had stayed at zero through the replaced and the unknown burst, so this one comes
    // from the new cloud alone.
    EXPECT_EQ(first, 1);
}

// ---- the game-over page ----

TEST_F(PagesSceneTest, GameOverPopsItsTitleAndPulsingContinueThenItsNoThanksAndContinueCloses) {
    auto* page = UIController::GetPage<UIGameOver>();
    PressDebugKey(engine::KeyCode::F11);
    ASSERT_TRUE(page->IsPageDisplayed());
    EXPECT_FALSE(page->noThanksButton->gameObject().activeSelf());
    // The title starts at scale zero and is still there after the one frame that the key press
    // takes.
    EXPECT_NEAR(page->levelFailed.rect->transform().localScale().x, 0.0f, 1e-3f);
    Seconds(1.0f);
    EXPECT_NEAR(page->levelFailed.rect->transform().localScale().x, 1.0f, 1e-3f);
    EXPECT_FALSE(page->noThanksButton->gameObject().activeSelf()) << "not before its delay";
    ASSERT_TRUE(page->continuePingPongCase.isActive()) << "the continue button pulses";
    // A full second has already passed, so this wait ends well after the delay and does not depend
    // on the exact frame.
    Seconds(page->noThanksDelay);
    EXPECT_TRUE(page->noThanksButton->gameObject().activeSelf());
    EXPECT_TRUE(page->noThanksText->gameObject().activeInHierarchy());

    Tap(*page->continueButton.rect);
    Seconds(0.4f);
    EXPECT_FALSE(page->IsPageDisplayed());
    EXPECT_FALSE(CanvasOn(page));
    // The pulse is a running tween on the button and has to be stopped with the page, or it would
    // go on scaling a hidden widget.
    EXPECT_FALSE(page->continuePingPongCase.isActive());
}

// ---- the level selector ----

TEST_F(PagesSceneTest, TheLevelSelectorsOpenCellsAnswerATapAndItsLockedOnesDoNot) {
    auto* selector = UIController::GetPage<UILevelSelector>();
    ASSERT_NE(selector, nullptr) << "the scene registers the selector";
    EXPECT_FALSE(CanvasOn(selector)) << "nothing opens it at start";
    UIController::ShowPage<UILevelSelector>(false);
    ASSERT_TRUE(selector->IsPageDisplayed());
    // Taps aim at the cells' positions, which are right only after this frame.
    StepFrame();  // the grid lays its cells out

    engine::Transform* locked = selector->gridScrollView->transform().Find("Level 3");
    engine::Transform* open = selector->gridScrollView->transform().Find("Level 2");
    ASSERT_TRUE(locked && open);
    // The locked cell is tried first, because a tap that is answered closes the page and would
    // leave nothing to test.
    Tap(*locked->gameObject().GetComponent<engine::RectTransform>());
    EXPECT_TRUE(selector->IsPageDisplayed()) << "a locked level does not answer";
    Tap(*open->gameObject().GetComponent<engine::RectTransform>());
    EXPECT_FALSE(selector->IsPageDisplayed());
    EXPECT_FALSE(CanvasOn(selector));
}

// ---- keys and pads on the pages ----

class FocusScenePagesTest : public PagesSceneTest {
protected:
    void Press(engine::KeyCode key) {
        PressKey(key);
        // The extra frame lets the game see the key released. Without it the repeated arrows of
        // the store walk would not count as separate presses.
        StepFrame();
    }
    // The focused control, where a player sees it, lies on the screen.
    static bool FocusOnScreen() {
        // Nothing focused, or a control without a screen rectangle, counts as off the screen. Only
        // the centre is tested, so a control partly cut off by the edge still passes.
        engine::Selectable* s = engine::FocusNavigator::Focused();
        engine::UIRect r;
        if (!s || !engine::FocusNavigator::ScreenRect(s->gameObject(), r)) return false;
        const engine::Vector2 c = r.center();
        return c.x > 0 && c.y > 0 && c.x < float(engine::Screen::width) && c.y < float(engine::Screen::height);
    }
};

TEST_F(FocusScenePagesTest, ArrowsWalkTheStoreOnScreenAndEscClosesIt) {
    // The navigator must have seen a key before the page opens, since the highlight is expected at
    // once and without a further press.
    Press(engine::KeyCode::Tab);   // a key player
    UIController::ShowPage<UIStore>(false);
    Seconds(1.0f);
    UIStore* store = UIController::GetPage<UIStore>();
    ASSERT_TRUE(store->IsPageDisplayed());
    ASSERT_TRUE(engine::FocusNavigator::HighlightVisible()) << "keys in use: the highlight shows at once";
    ASSERT_TRUE(FocusOnScreen());
    const engine::KeyCode walk[] = {engine::KeyCode::DownArrow, engine::KeyCode::RightArrow, engine::KeyCode::DownArrow,
                                    engine::KeyCode::RightArrow, engine::KeyCode::RightArrow, engine::KeyCode::DownArrow,
                                    engine::KeyCode::LeftArrow, engine::KeyCode::UpArrow, engine::KeyCode::UpArrow,
                                    engine::KeyCode::UpArrow, engine::KeyCode::RightArrow};
    // A set keeps each control once, so going back and forth between two of them does not raise
    // the count. The eleven presses must reach at least five different ones.
    std::set<engine::Selectable*> visited;
    for (engine::KeyCode k : walk) {
        Press(k);
        EXPECT_TRUE(FocusOnScreen()) << engine::FocusNavigator::Focused()->gameObject().name;
        visited.insert(engine::FocusNavigator::Focused());
    }
    EXPECT_GE(visited.size(), 5u) << "the walk reaches the tabs, the cells and the buttons";
    EXPECT_TRUE(store->IsPageDisplayed()) << "walking presses nothing";
    Press(engine::KeyCode::Escape);
    Seconds(1.0f);
    EXPECT_FALSE(store->IsPageDisplayed()) << "Esc pressed the close button";
}

TEST_F(FocusScenePagesTest, EnterPlaysFromTheMenu) {
    UIController::ShowPage<UIMainMenu>(false);
    Seconds(1.0f);
    ASSERT_TRUE(Menu()->IsPageDisplayed());
    EXPECT_TRUE(engine::Input::UINavigation()) << "the arrows belong to the menu";
    Press(engine::KeyCode::Return);
    EXPECT_FALSE(Menu()->IsPageDisplayed());
    Seconds(1.0f);
    EXPECT_FALSE(engine::Input::UINavigation())
        << "in play the arrows walk again, not "
        << (engine::FocusNavigator::ActiveScope() ? engine::FocusNavigator::ActiveScope()->gameObject().name : "");
}

TEST_F(FocusScenePagesTest, ConfirmTakesTheSeagullsOfferAndBackDeclinesIt) {
    engine::GameObject* panel = Game()->seagullPanel;
    ASSERT_NE(panel, nullptr);
    Game()->ActivateSeagullButton();
    Seconds(0.5f);
    // The flying seagull does not take the arrows from the player's walking, yet Return still
    // presses it. The open panel, in contrast, does take them.
    EXPECT_FALSE(engine::Input::UINavigation());
    Press(engine::KeyCode::Return);   // the seagull flying over is the offered button
    Seconds(0.5f);
    ASSERT_TRUE(panel->activeInHierarchy()) << "the offer opened";
    EXPECT_TRUE(engine::Input::UINavigation());
    Press(engine::KeyCode::Escape);
    Seconds(0.6f);
    EXPECT_FALSE(engine::Input::UINavigation()) << "the panel shrank away: closed";
}

TEST_F(FocusScenePagesTest, EnterPressesTheGameOverPagesContinue) {
    auto* page = UIController::GetPage<UIGameOver>();
    UIController::ShowPage<UIGameOver>(false);
    Seconds(1.5f);
    engine::Button* button = page->continueButton.rect->gameObject().GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    int pressed = 0;
    // The counter is added beside the page's own handler, so the button still does its usual work
    // when it is pressed.
    button->onClick += [&] { ++pressed; };
    // The page has to put the focus on this button by itself; no key was pressed before this
    // check.
    EXPECT_EQ(engine::FocusNavigator::Focused(), button);
    Press(engine::KeyCode::Return);
    EXPECT_EQ(pressed, 1);
}

}  // namespace

namespace {

// Left and right of the ink (or of the rectangle), in canvas-world x.
std::pair<float, float> InkSpan(const engine::Text& t) {
    // Measures the drawn glyphs and not the text's rectangle, which may be wider than the digits
    // and would hide an overlap or report a false one.
    const engine::UIRect ink = t.glyphBounds();
    return {t.transform().TransformPoint(engine::Vector3(ink.min(), 0.0f)).x,
            t.transform().TransformPoint(engine::Vector3(ink.max(), 0.0f)).x};
}
std::pair<float, float> RectSpan(const engine::RectTransform& r) {
    engine::Vector3 c[4];
    r.GetWorldCorners(c);
    // Corners 0 and 2 are diagonal to each other, so their x values are the left and the right
    // side.
    return {c[0].x, c[2].x};
}

}  // namespace

// The seagull's banknote sits before the amount, never over its first digit, and the row stays
// centred on the panel for short and long offers.
TEST_F(PagesSceneTest, TheSeagullsBanknoteStandsClearOfTheAmountAtEveryLength) {
    UIGame* game = Game();
    ASSERT_TRUE(game->seagullPanel && game->seaqullMoneyRewardText && game->seagullMoneyIcon);
    engine::RectTransform* panel = game->seagullPanel->GetComponent<engine::RectTransform>();
    // The amounts run from two digits to close to the largest 32-bit int, 2147483647, and so cover
    // labels of different lengths.
    for (int amount : {50, 900, 1500, 12500, 91100, 1250000, 2140000000}) {
        game->OpenSeagullPanel(amount);
        Seconds(0.5f);   // popped in
        // The layout is applied from the panel's parent downwards before measuring, so the
        // positions belong to the amount just set.
        if (engine::RectTransform* root = panel->parentRect()) root->ApplyTree();
        const auto [textLeft, textRight] = InkSpan(*game->seaqullMoneyRewardText);
        const auto [iconLeft, iconRight] = RectSpan(*game->seagullMoneyIcon);
        const auto [panelLeft, panelRight] = RectSpan(*panel);
        const std::string shown = game->seaqullMoneyRewardText->text();
        EXPECT_GE(textLeft, iconRight + 4.0f) << shown;
        EXPECT_GT(iconLeft, panelLeft) << shown;
        EXPECT_LT(textRight, panelRight) << shown;
        // The row runs from the icon's left side to the last digit. On a panel from 0 to 400 its
        // middle may lie between 180 and 220, which is 5 percent of the width either way.
        const float rowMiddle = (iconLeft + textRight) * 0.5f, panelMiddle = (panelLeft + panelRight) * 0.5f;
        EXPECT_NEAR(rowMiddle, panelMiddle, 0.05f * (panelRight - panelLeft)) << shown;
    }
}

// Money that arrives rolls the counter up from the old amount with a pop; money paid out
// shows at once, ending a count still running.
TEST_F(PagesSceneTest, TheCounterPopsAndCountsUpWhenMoneyArrives) {
    CurrenciesUIController* panels = CurrenciesController::GetCurrenciesUIController();
    CurrencyUI* panel = panels ? panels->GetPanel(Currency::Type::Money) : nullptr;
    ASSERT_TRUE(panel && panel->text);
    CurrenciesController::Set(Currency::Type::Money, 1000, true);
    Seconds(0.1f);
    EXPECT_EQ(panel->text->text(), "1K");

    CurrenciesController::Add(Currency::Type::Money, 2000, true);
    EXPECT_EQ(panel->ShownAmount(), 1000);   // starts from what was on screen
    // Five frames: the pop is near its height while the count has barely begun.
    Seconds(0.08f);
    EXPECT_GT(panel->transform().localScale().x, 1.1f);
    const int midway = panel->ShownAmount();
    Seconds(0.15f);
    EXPECT_GT(panel->ShownAmount(), midway);
    // Fourteen frames in, the count must have moved on without reaching the end, so the amount is
    // truly rolling and not jumping.
    EXPECT_LT(panel->ShownAmount(), 3000);
    Seconds(0.5f);
    EXPECT_EQ(panel->text->text(), "3K");
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);

    // This raises the balance to 3033, and the payment comes while the counter is still on its way
    // there.
    CurrenciesController::Add(Currency::Type::Money, 33, true);
    Seconds(0.1f);
    CurrenciesController::Substract(Currency::Type::Money, 3, true);   // paying at a zone
    // 3033 - 3 = 3030, shown without waiting for a frame. The exact amount is checked as well,
    // because a label in thousands is too coarse to show a difference of 3 reliably.
    EXPECT_EQ(panel->ShownAmount(), 3030);
    EXPECT_EQ(panel->text->text(), "3.03K");
    // Long enough for the interrupted count to have finished, so a count that was still alive
    // would have overwritten the amount by now.
    Seconds(0.7f);
    EXPECT_EQ(panel->text->text(), "3.03K");   // the count ended for good

    // A change that is not drawn leaves the counter alone.
    CurrenciesController::Add(Currency::Type::Money, 5000, false);
    Seconds(0.7f);
    // The balance is now 8030 while the label keeps the old amount: a caller that passes false has
    // to see to the counter itself.
    EXPECT_EQ(panel->text->text(), "3.03K");
}

// ---- the pause overlay ----

// Counts the fixed steps (physics and triggers run in them) and a scaled wait's wake-up.
class GameClockProbe : public engine::Component {
public:
    int fixedSteps = 0;
    bool waitDone = false;
    void FixedUpdate() override { ++fixedSteps; }
    engine::Routine WaitHalfASecond() {
        // The wait is measured in game time, so the flag stays false for as long as the time scale
        // is zero, however many frames go by.
        co_await engine::WaitForSeconds(0.5f);
        waitDone = true;
    }
};

class PausePageTest : public PagesSceneTest {
protected:
    void SetUp() override {
        PagesSceneTest::SetUp();
        // The setting is shared and outlives a test, so it is put into a known state here and
        // again in TearDown. Tests about focus switch it on themselves.
        UIPause::SetPauseOnFocusLoss(false);
    }
    void TearDown() override {
        UIPause::SetPauseOnFocusLoss(false);
        // The quit test leaves this flag set, and without the reset the next test would boot into
        // an application that is already quitting.
        engine::Application::isQuitting = false;
        PagesSceneTest::TearDown();
    }
    static UIPause* Pause() { return UIController::GetPage<UIPause>(); }
    static float Alpha() { return Pause()->backgroundFade.fadeCanvasGroup->alpha; }
    // A press that lasts one frame, and then a frame without it.
    void PressEscape() {
        PressKey(engine::KeyCode::Escape);
        StepFrame();
    }
};

TEST_F(PausePageTest, EscStopsGameTimeAndItsTweensWhileTheOverlayAnimatesOnRealTime) {
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<GameClockProbe>();
    probe->StartRoutine(probe->WaitHalfASecond());
    bool scaledFired = false, unscaledFired = false;
    TweenHandle scaled = Tween::DelayedCall(0.5f, [&] { scaledFired = true; });
    // The last argument puts the call on real time. Otherwise the two calls are alike, so any
    // difference between them comes from the pause.
    TweenHandle unscaled = Tween::DelayedCall(0.5f, [&] { unscaledFired = true; }, true);
    engine::Transform* player = PlayerBehavior::PlayerTransform();
    ASSERT_NE(player, nullptr);

    PressEscape();
    ASSERT_TRUE(Pause()->IsPageDisplayed());
    EXPECT_TRUE(UIPause::IsPaused());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    // The values are read after the pause has taken hold; frames played before it must not count
    // against the checks below.
    const float gameTime = engine::Time::time;
    const int steps = probe->fixedSteps;
    const engine::Vector3 at = player->position();

    engine::Input::KeyDown(engine::KeyCode::W);   // the player tries to walk while paused
    // Sixty frames, twice the half second that the wait and both delayed calls need, so whatever
    // still runs on real time has fired by the end.
    Seconds(1.0f);
    engine::Input::KeyUp(engine::KeyCode::W);
    // Exact equality is right here: a time scale of zero adds nothing to the clock.
    EXPECT_EQ(engine::Time::time, gameTime);
    EXPECT_EQ(probe->fixedSteps, steps) << "no physics step while paused";
    EXPECT_FALSE(probe->waitDone);
    EXPECT_FALSE(scaledFired);
    EXPECT_TRUE(unscaledFired) << "real-time tweens run on";
    EXPECT_EQ(player->position(), at);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "the overlay faded in on real time";
    EXPECT_NEAR(Pause()->panel->transform().localScale().x, 1.0f, 1e-4f);

    PressEscape();
    EXPECT_FALSE(Pause()->IsPageDisplayed());
    EXPECT_FALSE(UIPause::IsPaused());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    // A little over the half second, so the wait and the scaled call can run out the time they had
    // left when the pause began.
    Seconds(0.6f);
    EXPECT_GT(engine::Time::time, gameTime);
    EXPECT_GT(probe->fixedSteps, steps);
    EXPECT_TRUE(probe->waitDone);
    EXPECT_TRUE(scaledFired);
    EXPECT_FALSE(CanvasOn(Pause())) << "the overlay has faded out";
    (void)scaled;
    (void)unscaled;
}

TEST_F(PausePageTest, EscOverAnotherPageNeverPauses) {
    // The store: Esc leaves it, as its close button does.
    UIController::ShowPage<UIStore>(false);
    Seconds(1.0f);
    PressEscape();
    Seconds(1.0f);
    EXPECT_FALSE(UIController::GetPage<UIStore>()->IsPageDisplayed());
    EXPECT_FALSE(Pause()->IsPageDisplayed());
    EXPECT_FALSE(UIPause::IsPaused());

    // The menu the store went back to keeps the key to itself.
    ASSERT_TRUE(Menu()->IsPageDisplayed());
    // Here Esc does nothing at all: it neither closes the menu nor opens the pause overlay.
    PressEscape();
    EXPECT_TRUE(Menu()->IsPageDisplayed());
    EXPECT_FALSE(UIPause::IsPaused());
    // With the menu out of the way, the advert is the only thing left that can hold the pause
    // back.
    UIController::HidePage<UIMainMenu>(true);

    // An advert is never paused under (Esc is its close button's Back).
    AdsManager::SetVideoLength(3.0f);
    AdsManager::ShowRewardBasedVideo("rewarded_test", [](bool) {});
    // The advert comes up with the next frame, so Esc must not be sent before it.
    StepFrame();
    ASSERT_TRUE(AdsManager::IsShowingRewardedVideo());
    PressEscape();
    EXPECT_FALSE(UIPause::IsPaused());
    EXPECT_FALSE(Pause()->IsPageDisplayed());
}

TEST_F(PausePageTest, AWindowThatLosesFocusPausesAndStaysPausedUntilResumed) {
    UIPause::SetPauseOnFocusLoss(true);
    world->BroadcastApplicationFocus(false);
    // The overlay opens within the broadcast itself; no frame has passed.
    EXPECT_TRUE(Pause()->IsPageDisplayed());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    Seconds(0.5f);
    world->BroadcastApplicationFocus(true);
    EXPECT_EQ(engine::Time::timeScale, 0.0f) << "the player comes back to a paused game";
    // The tap also shows that buttons answer while the time scale is zero, which the overlay
    // depends on.
    Tap(*Pause()->resumeButton);
    EXPECT_FALSE(Pause()->IsPageDisplayed());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);

    // Over the store the overlay cannot open; time still stops while the window is away.
    UIController::ShowPage<UIStore>(false);
    Seconds(1.0f);
    world->BroadcastApplicationFocus(false);
    EXPECT_FALSE(Pause()->IsPageDisplayed());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    world->BroadcastApplicationFocus(true);
    // Without the overlay there is nothing to resume by hand, so time starts again with the focus.
    // With the overlay open, as above, it waits for the player.
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(PausePageTest, BatchRunsIgnoreFocus) {
    // SetUp switched the setting off, so losing the focus must neither open the overlay nor stop
    // time.
    world->BroadcastApplicationFocus(false);
    EXPECT_FALSE(Pause()->IsPageDisplayed());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    world->BroadcastApplicationFocus(true);
}

TEST_F(PausePageTest, SettingsStepsAsideForItsPageAndComesBackWithTimeStillHeld) {
    PressEscape();
    Seconds(0.5f);
    ASSERT_TRUE(Pause()->settingsButton->activeSelf());
    Tap(*Pause()->settingsButton->GetComponent<engine::RectTransform>());
    UISettings* settings = UIController::GetPage<UISettings>();
    ASSERT_TRUE(settings->IsPageDisplayed());
    // The overlay's canvas is switched off while settings are open, but the pause itself goes on,
    // as the zero time scale below shows.
    EXPECT_FALSE(CanvasOn(Pause()));
    Seconds(1.0f);
    EXPECT_NEAR(settings->panel.rect->transform().localScale().x, 1.0f, 1e-3f) << "it popped in over the paused game";
    EXPECT_EQ(engine::Time::timeScale, 0.0f);

    PressEscape();   // Back: the settings panel closes, the game stays paused
    EXPECT_FALSE(settings->IsPageDisplayed());
    EXPECT_TRUE(UIPause::IsPaused());
    Seconds(0.5f);
    EXPECT_FALSE(CanvasOn(settings)) << "it went on real time";
    EXPECT_TRUE(Pause()->IsPageDisplayed()) << "the overlay is back once settings closed";
    EXPECT_TRUE(CanvasOn(Pause()));
    // The overlay comes back fully visible along with its canvas, not halfway through a fade.
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    PressEscape();
    EXPECT_FALSE(UIPause::IsPaused());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(PausePageTest, WithoutASettingsPageThereIsNoDeadButtonAndTheRowsCloseUp) {
    PressEscape();
    Seconds(0.5f);
    // Quit sits below resume and y grows upwards, so this is a negative number. When the rows
    // close up it moves towards zero, say from -240 to -120, which is why the check asks for a
    // greater value.
    const float apart = Pause()->quitButton->anchoredPosition().y - Pause()->resumeButton->anchoredPosition().y;
    // An empty function means there is no settings page. The button and the rows follow at once,
    // with no frame in between.
    UIPause::SetSettingsOpener({});
    EXPECT_FALSE(Pause()->settingsButton->activeSelf());
    EXPECT_GT(Pause()->quitButton->anchoredPosition().y - Pause()->resumeButton->anchoredPosition().y, apart);
    // Any callable brings the button back; this one does nothing, since the test never presses it.
    UIPause::SetSettingsOpener([] {});
    EXPECT_TRUE(Pause()->settingsButton->activeSelf());
    EXPECT_FLOAT_EQ(Pause()->quitButton->anchoredPosition().y - Pause()->resumeButton->anchoredPosition().y, apart);
}

TEST_F(PausePageTest, QuitAsksTheApplicationToQuit) {
    PressEscape();
    Seconds(0.5f);
    Tap(*Pause()->quitButton);
    // The tap only raises the flag and the test runs on. TearDown lowers it again.
    EXPECT_TRUE(engine::Application::isQuitting);
}
