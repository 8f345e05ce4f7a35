// The store as a player meets it in the real game scene, headless: taps on the HUD's skins
// button, the cells, the unlock and close buttons, swipes across the screens, restarts.

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/selectable.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_helper.h"
#include "engine/ui/text.h"
#include "framework/init/initialiser.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/save/serializer.h"
#include "framework/store/store_controller.h"
#include "framework/ui/ui_controller.h"
#include "game/flow/game_controller.h"
#include "game/player/player_behavior.h"
#include "game/player/player_graphics.h"
#include "game/store/store_products.h"
#include "game/ui/store_items.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_store.h"
#include "tests/support/world_fixture.h"
#include "tests/support/harbour_boot.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Product ids in the store's database. 1 and 2 are hats and 100 is a colour; a fresh save owns all
// three, with hat 2 worn, so the tests use 2 as the starting selection.
constexpr int HARD_HAT = 2, SAILOR_CAP = 1, HARBOUR_ORANGE = 100;

int Money() { return CurrenciesController::Get(CurrencyType::Money); }
// Looked up by product kind, not by hat. Tests build their balances from it, so they hold when the
// price in the database changes.
int HatPrice() { return StoreController::Database()->GetProductPrice(StoreProductType::HatSkin); }

// Runs the real boot scene against a private save folder. SetUp points the game at an empty folder
// and boots; tests then act through Tap, Swipe and OpenStore, let time pass through Step or
// RunUntil, and read results from the store page, the controllers and the character's own objects.
// Much of the game's state is static and outlives a world, so SetUp, Boot, Restart and TearDown
// each reset the part they depend on.
class StoreScenario : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id and the test name keep test processes running side by side, and tests
        // within one process, from sharing a save.
        dir = std::filesystem::temp_directory_path() / ("portivo-store-scene-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Has to come before the tutorial save and Boot, so that what they write and read lands in
        // this test's folder.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        portivo::RegisterAllTypes();
        // Past the first level's tutorial, as most players are when they shop.
        testing_support::SaveFirstTutorialFinished();
        StoreController::ResetForTests();
        Boot();
    }
    void TearDown() override {
        // Objects go first, while the controllers they may use are still set up; the statics are
        // reset next and the folder is deleted last.
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        StoreController::ResetForTests();
        engine::Input::Reset();
        std::filesystem::remove_all(dir);
    }
    // Shared by SetUp and Restart. It leaves the save folder alone, so a second call boots from
    // what the first run wrote.
    void Boot() {
        Initialiser::ResetForTests();
        engine::Input::Reset();
        GameController::SetCleanStartOverride(false);
        ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
        // Loading the scene is not enough: the player and the store page appear some frames later.
        // The wait gives up after 5 seconds, which is 300 frames.
        ASSERT_TRUE(RunUntil([] { return PlayerBehavior::Instance() && UIController::GetPage<UIStore>(); }, 5.0f));
        Step(30);  // the opening fade is over
        // Fetched anew on each boot, because the page belongs to the world just loaded and a
        // pointer from before a restart is dead.
        store = UIController::GetPage<UIStore>();
    }
    // The game quits and starts again from the same folder.
    void Restart() {
        // Sent while the objects still exist, since Clear takes away whatever would handle it.
        world->BroadcastApplicationQuit();
        world->Clear();
        // The assignment below builds the new world before it destroys the old one. With no
        // current world set, nothing can reach the dying one through the global pointer.
        engine::World::SetCurrent(nullptr);
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        // A new process would start with these statics at their initial values; here they have to
        // be put back by hand.
        engine::Time::Reset();
        PoolManager::spawnedObjectAmount = 0;
        // Without this the store would keep its unlocked products in memory, and the restart
        // checks would pass even if nothing had been saved.
        StoreController::ResetForTests();
        Boot();
    }
    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. The limit is game time at 60 frames a second: 0.2 seconds
    // allows 12 frames, 6 seconds 360.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Frames go one at a time so that the navigation wait runs before each of them. The step is a
    // fixed 1/60 second, so 30 frames are half a second of game time however fast the machine is.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            navigationWait.BeforeFrame(*world);
            world->StepFrames(1, 1.0f / 60.0f);
        }
    }
    static engine::Vector2 ScreenPoint(engine::Component& c) {
        // The rectangle's centre, not its pivot: a corner pivot would tap the very edge.
        engine::Vector3 corners[4];
        c.gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 40) and
        // (300, 100) give (200, 70).
        return engine::RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
    }
    // A tap where a player sees the element: down and up on the centre of its rectangle.
    void Tap(engine::Component& c) {
        const engine::Vector2 at = ScreenPoint(c);
        engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, at);
        engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, at);
        // No frame runs between down and up, so the element cannot move from under the pointer.
        // The frames after them let the game handle the click before the test looks.
        Step(2);
    }
    // A finger put on the grid and moved left by FRACTION of the reference width.
    void Swipe(float fraction) {
        engine::Canvas* canvas = store->canvas();
        // Canvas units become screen pixels through the scale factor: with a width of 1000 and a
        // scale of 0.5, a fraction of 0.21 is 105 pixels. A negative fraction moves the finger
        // right.
        const float pixels = fraction * store->CanvasWidth() * canvas->scaleFactor();
        // Starts from the holder's parent, because the holder itself shifts as pages turn and its
        // centre would move with it.
        const engine::Vector2 from = ScreenPoint(
            *store->pagesHolderTransform->transform().parent()->gameObject().GetComponent<engine::RectTransform>());
        engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, from);
        Step();
        // Eight equal moves with a frame after each, so the page sees a drag in progress and not
        // one jump. The last move already reaches the full distance, and the release repeats that
        // point.
        for (int i = 1; i <= 8; ++i) {
            engine::Input::PointerMove(engine::Input::MOUSE_POINTER_ID,
                                       from - engine::Vector2(pixels * float(i) / 8.0f, 0.0f));
            Step();
        }
        engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, from - engine::Vector2(pixels, 0.0f));
        // 0.2 seconds for the page to come to rest; the swipe test compares exact positions
        // straight after.
        Step(12);
    }
    // Returns nothing because gtest's ASSERT macros work only in void functions. Tests that need a
    // certain balance or set of unlocked hats arrange it before or after this call.
    void OpenStore() {
        auto* game = UIGame::Instance();
        ASSERT_NE(game, nullptr);
        engine::Transform* button = game->transform().Find("Store Button");
        ASSERT_NE(button, nullptr);
        Tap(*button->gameObject().GetComponent<engine::Button>());
        ASSERT_TRUE(store->IsPageDisplayed()) << "the HUD's skins button did not open the store";
        Step(40);  // the panel slides in
    }
    // Looks through every page in the list, not just the one in view, so a cell it finds may be
    // off screen and out of reach of Tap. Null when no cell shows the product.
    StoreItemUI* Cell(int productId) const {
        for (StorePage* page : store->PagesList())
            for (StoreItemUI* cell : page->StoreItemsList())
                if (cell->ProductRef() && cell->ProductRef()->id == productId) return cell;
        return nullptr;
    }
    // The hat copy the character has on, or null.
    static engine::GameObject* WornHat() {
        PlayerBehavior* p = PlayerBehavior::Instance();
        engine::Transform* holder = p && p->playerGraphics ? p->playerGraphics->skinsHolder : nullptr;
        if (!holder) return nullptr;
        // Children that are switched off are skipped; the first active one counts as the hat worn.
        for (engine::Transform* c : holder->Children())
            if (c->gameObject().activeSelf()) return &c->gameObject();
        return nullptr;
    }
    // Compares the object on the character with the copies in the product's pool by address. This
    // checks what is really worn, which the selected id alone would not show. False for an unknown
    // product, a missing pool or a bare head.
    static bool Wears(int productId) {
        auto* hat = StoreController::GetProduct<HatSkinProduct>(productId);
        engine::GameObject* worn = WornHat();
        if (!hat || !hat->ProductPool() || !worn) return false;
        for (const auto& copy : hat->ProductPool()->PooledObjects())
            if (copy.Get() == worn) return true;
        return false;
    }
    int LockedHats() const { return StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin); }

    std::filesystem::path dir;
    portivo::NavigationBuildWait navigationWait;
    // Not owned; set by Boot and valid until the world is cleared.
    UIStore* store = nullptr;
};

TEST_F(StoreScenario, AFirstLaunchOwnsTheThreeDefaultsAndTheCharacterWearsTheLaterDefaultHat) {
    // Compares order as well as content: the ids must be stored as 1, 2, 100.
    EXPECT_EQ(StoreController::SavedData().unlockedProductsIds,
              (std::vector<int32_t>{SAILOR_CAP, HARD_HAT, HARBOUR_ORANGE}));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), HARD_HAT);
    EXPECT_EQ(StoreController::SelectedEnvironmentSkinId(), HARBOUR_ORANGE);
    EXPECT_TRUE(Wears(HARD_HAT));
    EXPECT_TRUE(std::filesystem::exists(dir / StoreController::SAVE_FILE_NAME));
    EXPECT_FALSE(store->IsPageDisplayed());
}

TEST_F(StoreScenario, BuyingAHatPutsItOnTheCharacterAtOnceAndAfterARestart) {
    // The 500 left over has to be less than a hat costs, because the test later expects the button
    // to be greyed.
    CurrenciesController::Set(CurrencyType::Money, HatPrice() + 500);
    OpenStore();
    EXPECT_EQ(store->CurrentPageIndex(), 0) << "opens on the screen of the hat worn";
    ASSERT_TRUE(store->unlockRandomButton->IsInteractable());
    const int locked = LockedHats();
    Tap(*store->unlockRandomButton);
    EXPECT_TRUE(store->IsAnimationRunning());
    EXPECT_EQ(Money(), 500) << "the price is taken as the roulette starts";
    EXPECT_EQ(store->unlockRandomPriceText->text(), CurrenciesHelper::Format(HatPrice()));
    ASSERT_TRUE(RunUntil([&] { return !store->IsAnimationRunning(); }, 6.0f));
    // The draw is random, so the test learns which hat it got from the selection, which moves to
    // the new hat.
    const int bought = StoreController::SelectedCharacterSkinId();
    EXPECT_NE(bought, HARD_HAT);
    EXPECT_EQ(LockedHats(), locked - 1);
    EXPECT_EQ(StoreController::GetProduct(bought)->page, StorePageName::Page1) << "drawn from the screen shown";
    EXPECT_TRUE(Wears(bought)) << "the character wears the new hat at once";
    // Not enough money for another: the button stays, greyed.
    EXPECT_TRUE(store->unlockRandomButton->gameObject().activeSelf());
    EXPECT_FALSE(store->unlockRandomButton->IsInteractable());
    ASSERT_NE(Cell(bought), nullptr);
    EXPECT_TRUE(Cell(bought)->IsHighlighted());
    EXPECT_FALSE(Cell(bought)->lockedImage->gameObject().activeSelf());

    // Cells and the old store page die here; only the plain id in bought is carried across.
    Restart();
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), bought);
    EXPECT_TRUE(StoreController::IsProductUnlocked(bought));
    EXPECT_TRUE(Wears(bought)) << "and wears it after a restart";
}

TEST_F(StoreScenario, TappingAnOwnedCellSelectsItAndALockedCellDoesNothing) {
    OpenStore();
    StoreItemUI* sailor = Cell(SAILOR_CAP);
    ASSERT_NE(sailor, nullptr);
    Tap(*sailor);
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), SAILOR_CAP);
    EXPECT_TRUE(Wears(SAILOR_CAP));
    EXPECT_TRUE(sailor->IsHighlighted());
    EXPECT_FALSE(Cell(HARD_HAT)->IsHighlighted());

    // Product 3 is a hat that a fresh save does not own; the check on its lock image makes sure of
    // that before the tap.
    StoreItemUI* locked = Cell(3);
    ASSERT_NE(locked, nullptr);
    ASSERT_TRUE(locked->lockedImage->gameObject().activeSelf());
    Tap(*locked);
    // The selection has to stay on 1, the hat just picked, and not fall back to 2, the one worn at
    // the start.
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), SAILOR_CAP);
    EXPECT_FALSE(StoreController::IsProductUnlocked(3));
    EXPECT_TRUE(Wears(SAILOR_CAP));
}

// The two swipes bracket the turning point, which lies between 19 and 21 percent of the reference
// width.
TEST_F(StoreScenario, ASwipeOfNineteenPercentSnapsBackAndTwentyOneTurnsThePage) {
    OpenStore();
    ASSERT_EQ(store->PagesAmount(), 2);
    const float rest = store->pagesHolderTransform->anchoredPosition().x;
    Swipe(0.19f);
    EXPECT_EQ(store->CurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(store->pagesHolderTransform->anchoredPosition().x, rest);
    Swipe(0.21f);
    EXPECT_EQ(store->CurrentPageIndex(), 1);
    // Each page sits one screen width further along, so showing page 1 moves the holder left by
    // exactly that much from its rest position.
    EXPECT_FLOAT_EQ(store->pagesHolderTransform->anchoredPosition().x, rest - store->ScreenWidth());
    EXPECT_FLOAT_EQ(store->PageDots()[1]->color.a, 1.0f);
    EXPECT_FLOAT_EQ(store->PageDots()[0]->color.a, 0.4f);
    // No screen beyond the last one: snaps back.
    Swipe(0.21f);
    EXPECT_EQ(store->CurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(store->pagesHolderTransform->anchoredPosition().x, rest - store->ScreenWidth());
    Swipe(-0.21f);
    EXPECT_EQ(store->CurrentPageIndex(), 0);
}

TEST_F(StoreScenario, TheRandomUnlockNeverLandsOnAComingSoonCell) {
    OpenStore();
    Swipe(0.21f);
    ASSERT_EQ(store->CurrentPageIndex(), 1);
    std::set<int> bought;
    // Counted before the first purchase, since the list shrinks with each one. Placeholders are
    // not in it: it ends up empty while they are still locked.
    const size_t hatsHere = store->ClosedSkinsOnCurrentPageIndexes().size();
    // With two or more hats the first draw has a real choice to make.
    ASSERT_GE(hatsHere, 2u);
    for (size_t i = 0; i < hatsHere; ++i) {
        // Exactly one price, set again each round because the purchase before it used up the
        // balance.
        CurrenciesController::Set(CurrencyType::Money, HatPrice());
        Tap(*store->unlockRandomButton);
        ASSERT_TRUE(RunUntil([&] { return !store->IsAnimationRunning(); }, 6.0f));
        bought.insert(StoreController::SelectedCharacterSkinId());
        EXPECT_NE(StoreController::GetProduct(StoreController::SelectedCharacterSkinId())->behaviourType,
                  BehaviourType::Dummy);
    }
    // A set drops repeats, so equal sizes mean that each round gave a different hat.
    EXPECT_EQ(bought.size(), hatsHere);
    EXPECT_TRUE(store->ClosedSkinsOnCurrentPageIndexes().empty());
    EXPECT_FALSE(store->unlockRandomButton->gameObject().activeSelf()) << "nothing left to unlock on this screen";
    for (StoreProduct* p : store->SkinsOnCurrentPage())
        if (p->behaviourType == BehaviourType::Dummy) {
            EXPECT_FALSE(StoreController::IsProductUnlocked(p));
        }
    // A tap on a screen with nothing locked does nothing (the button is gone, the call too).
    CurrenciesController::Set(CurrencyType::Money, HatPrice());
    // Called directly because the hidden button cannot be tapped. The balance covers a hat, so a
    // lack of money is not what stops it.
    store->UnlockRandomButton();
    EXPECT_FALSE(store->IsAnimationRunning());
    EXPECT_EQ(Money(), HatPrice());
}

TEST_F(StoreScenario, WithOneLockedHatLeftOnTheScreenTheUnlockIsImmediate) {
    // Leaves hat 5 as the only one still locked on the first screen.
    for (StoreProduct* p : StoreController::Database()->GetProductsByPage(StorePageName::Page1, StoreProductType::HatSkin))
        if (p->id != 5) StoreController::UnlockProduct(p);
    // Puts the selection on a known hat of the first screen, because the store opens on the screen
    // of the hat worn.
    StoreController::TryToSelectProduct(HARD_HAT);
    CurrenciesController::Set(CurrencyType::Money, HatPrice());
    OpenStore();
    ASSERT_EQ(store->ClosedSkinsOnCurrentPageIndexes().size(), 1u);
    Tap(*store->unlockRandomButton);
    // The short limit is the check itself: 12 frames, where tests that expect a roulette allow up
    // to 6 seconds.
    ASSERT_TRUE(RunUntil([&] { return !store->IsAnimationRunning(); }, 0.2f)) << "a roulette ran for a single hat";
    EXPECT_TRUE(StoreController::IsProductUnlocked(5));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 5);
    EXPECT_EQ(Money(), 0);
}

TEST_F(StoreScenario, TabsAreIgnoredDuringTheRouletteAndSwitchTheKindAfterIt) {
    CurrenciesController::Set(CurrencyType::Money, HatPrice());
    OpenStore();
    StoreTab* colours = store->tabsList[1];
    Tap(*store->unlockRandomButton);
    // Without a roulette still running, the ignored tap below would prove nothing.
    ASSERT_TRUE(store->IsAnimationRunning());
    Tap(*colours);
    EXPECT_EQ(UIStore::CurrentProductType(), StoreProductType::HatSkin);
    ASSERT_TRUE(RunUntil([&] { return !store->IsAnimationRunning(); }, 6.0f));
    // The same tap as before, now with the roulette over, so the roulette was what held it back.
    Tap(*colours);
    EXPECT_EQ(UIStore::CurrentProductType(), StoreProductType::ColorSkin);
    EXPECT_EQ(store->PagesAmount(), 1);
    EXPECT_TRUE(store->ClosedSkinsOnCurrentPageIndexes().empty()) << "only placeholders are left to show";
    EXPECT_FALSE(store->unlockRandomButton->gameObject().activeSelf());
}

TEST_F(StoreScenario, TheVideoPaysCoinsAndClosingReturnsToTheMainMenuThenToPlay) {
    OpenStore();
    Tap(*store->getCoinsButton);
    // The advert plays to its end (a few seconds) before it pays.
    ASSERT_TRUE(RunUntil([] { return Money() == 300; }, 10.0f)) << "the video paid nothing";
    Tap(*store->transform().Find("Panel/Close")->gameObject().GetComponent<engine::Button>());
    ASSERT_TRUE(RunUntil([&] { return !store->IsPageDisplayed(); }, 2.0f));
    EXPECT_FALSE(store->canvas()->enabled());
    auto* menu = UIController::GetPage<UIMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(RunUntil([&] { return menu->IsPageDisplayed(); }, 1.0f)) << "the main menu did not come back";
    // One second for the menu to settle before it is tapped.
    Step(60);
    Tap(*menu);  // a tap anywhere on the menu: back to the harbour
    ASSERT_TRUE(RunUntil([&] { return !menu->IsPageDisplayed(); }, 2.0f));
    EXPECT_TRUE(UIGame::Instance()->IsPageDisplayed());
}

TEST_F(StoreScenario, TheFKeyOpensTheStore) {
    engine::Input::KeyDown(engine::KeyCode::F);
    // A frame has to run while the key is down, or the press and release would both be over before
    // the game looked.
    Step();
    engine::Input::KeyUp(engine::KeyCode::F);
    Step();
    EXPECT_TRUE(store->IsPageDisplayed());
    EXPECT_TRUE(store->productPreview->IsShowing());
}

}  // namespace

namespace {

// The panel on a wide screen, a phone held upright and a tablet both ways: on screen whole,
// the preview beside the grid when wide and above it when tall, every cell tappable.
TEST_F(StoreScenario, ThePanelFitsWideAndTallScreens) {
    // The screen size is global and would leak into later tests. The destructor puts it back even
    // when an ASSERT leaves the test early.
    struct Restore {
        int w = engine::Screen::width, h = engine::Screen::height;
        ~Restore() {
            engine::Screen::width = w;
            engine::Screen::height = h;
        }
    } restore;
    // The expected layout is written out, not computed. Orientation decides it, not the kind of
    // device: the 2048x1536 tablet counts as wide, and the same tablet turned upright does not.
    const struct {
        int w, h;
        bool wide;
    } screens[] = {{1280, 720, true}, {720, 1560, false}, {2048, 1536, true}, {1536, 2048, false}};
    for (const auto& s : screens) {
        engine::Screen::width = s.w;
        engine::Screen::height = s.h;
        // Hidden and then shown again, so that the page opens at the new size instead of keeping
        // the layout of the last one.
        store->HideImmediately();
        Step(2);
        UIController::ShowPage<UIStore>(true);
        Step(2);
        // In the order used below, corner 0 is the lower left, 1 an upper one and 2 the upper
        // right, with y growing upwards.
        auto corners = [](engine::Component& c) {
            std::array<engine::Vector3, 4> out;
            c.gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(out.data());
            return out;
        };
        const auto panel = corners(*store->storeAnimatedPanelRect);
        for (const auto& p : panel) {
            // One pixel of slack on each side for rounding when the canvas is scaled.
            EXPECT_GE(p.x, -1.0f) << s.w << "x" << s.h;
            EXPECT_LE(p.x, float(s.w) + 1.0f) << s.w << "x" << s.h;
            EXPECT_GE(p.y, -1.0f) << s.w << "x" << s.h;
            EXPECT_LE(p.y, float(s.h) + 1.0f) << s.w << "x" << s.h;
        }
        const auto preview = corners(*store->previewAreaRect), content = corners(*store->contentRect);
        if (s.wide) {
            EXPECT_LE(preview[2].x, content[0].x) << s.w << "x" << s.h << ": the preview sits left of the grid";
        } else {
            // The preview's lower edge against the grid's upper edge.
            EXPECT_GE(preview[0].y, content[1].y) << s.w << "x" << s.h << ": the preview sits above the grid";
        }
        // A phone's cells are at least a finger wide.
        StoreItemUI* cell = Cell(HARD_HAT);
        ASSERT_NE(cell, nullptr);
        const auto c = corners(*cell);
        // A tenth of the shorter side: 72 pixels at 720x1560, about 154 on the tablet.
        EXPECT_GT(c[2].x - c[0].x, 0.1f * float(std::min(s.w, s.h))) << s.w << "x" << s.h;
        Tap(*Cell(SAILOR_CAP));
        EXPECT_EQ(StoreController::SelectedCharacterSkinId(), SAILOR_CAP) << s.w << "x" << s.h;
        // Back to hat 2, so that at the next size the tap has to change the selection again;
        // otherwise the check would pass on what this round left behind.
        StoreController::TryToSelectProduct(HARD_HAT);
    }
}

}  // namespace
