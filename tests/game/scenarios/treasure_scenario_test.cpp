// The treasure chest and the advert screen as a player meets them: the real
// boot and game scenes, headless; the character walks through the joystick (the
// autoplay bot's finger) and every button is pressed by a tap where the player
// sees it.

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/ads/rewarded_video_overlay.h"
#include "framework/currency/currencies_controller.h"
#include "framework/init/initialiser.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/store/store_controller.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/bonus/treasure_chest_behaviour.h"
#include "game/bonus/treasure_preview.h"
#include "game/cargo/resource_behavior.h"
#include "game/cargo/storage_behavior.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/player/floating_joystick.h"
#include "game/player/player_behavior.h"
#include "game/ui/ui_game.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"
#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::Vector3;

int Money() { return CurrenciesController::Get(Currency::Type::Money); }

// A tap where a player sees the element: down and up on the centre of its
// rectangle.
void Tap(engine::GameObject& element) {
    auto* rect = element.GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << element.name;
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const engine::Vector2 at =
        engine::RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
    engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, at);
    engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, at);
}

// A store with a few hats, as the chest sees it.
class FakeHats : public ITreasureStore {
public:
    std::vector<int> locked;
    std::vector<int> unlocked;
    int GetAmountOfLockedHats() override { return static_cast<int>(locked.size()); }
    TreasureSkin GetRandomLockedHat() override {
        if (locked.empty()) return {};
        return {locked.front(), "A captain's hat", "sprites/chest_icon.png"};
    }
    void UnlockHat(int id) override {
        std::erase(locked, id);
        unlocked.push_back(id);
    }
};

class TreasureTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("portivo-chest-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        portivo::RegisterAllTypes();
        storeHats = ITreasureStore::Live();
        AdsManager::ResetForTests();
        engine::Assets::Unload();
        // Every ship of the first pier carries a chest (the level's own data starts
        // that pier at no chance at all).
        auto* progress = engine::Assets::Load<LevelProgressUpgrade>("data/upgrades/seaport_progress_1.json");
        ASSERT_NE(progress, nullptr);
        for (auto& stage : progress->upgrades) stage.treasureSettings.treasureSpawnChance = 1.0f;
        // A save past the first level's tutorial: chests come only after it.
        SaveController::Reset();
        SaveController::Initialise(true);
        SaveController::GetSaveObject<TutorialLevelSave>("Tutorial:0")->isFinished = true;
        SaveController::ForceSave();
        SaveController::Reset();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        GameController::SetCleanStartOverride(false);
        ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
        ASSERT_TRUE(RunUntil([] { return PlayerBehavior::Instance() && UIGame::Instance(); }, 5.0f));
        bot.Install(*world);
        page = UIGame::Instance();
        ASSERT_TRUE(RunUntil([this] { return Ship() && Ship()->IsAvailable(); }, 60.0f))
            << "the first ship never docked";
        ASSERT_NE(Chest(), nullptr) << "the ship came without its chest";
    }
    void TearDown() override {
        ITreasureStore::SetLive(storeHats);
        bot.Uninstall();
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        AdsManager::ResetForTests();
        engine::Assets::Unload();
        std::filesystem::remove_all(dir);
    }

    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            navigationWait.BeforeFrame(*world);
            world->StepFrames(1, 1.0f / 60.0f);
        }
    }
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }

    static PierBehavior* Pier() {
        auto* seaport = engine::World::Current().FindObjectOfType<SeaportBehavior>();
        return seaport ? seaport->GetPierBehavior(0) : nullptr;
    }
    static ShipBehavior* Ship() { return Pier() ? Pier()->Ship() : nullptr; }
    static TreasureChestBehaviour* Chest() {
        return Ship() ? dynamic_cast<TreasureChestBehaviour*>(Ship()->treasureRef.Get()) : nullptr;
    }
    engine::GameObject& Panel(const std::string& path) const {
        engine::Transform* t = page->treasurePanel->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : *page->treasurePanel;
    }
    static engine::GameObject& Advert(const std::string& path) {
        RewardedVideoOverlay* overlay = AdsManager::LiveOverlay();
        engine::Transform* t = overlay ? overlay->transform().Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : PlayerBehavior::Instance()->gameObject();
    }

    // The chest's pile is unloaded, as the crew would: item by item off the top.
    void UnloadChestPile() {
        ShipBehavior* ship = Ship();
        StorageBehavior* pile = ship->PileComplexes()[static_cast<size_t>(ship->treasurePileIndex)]->Storage();
        while (ResourceBehavior* item = pile->WithdrawFromTop()) item->gameObject().SetActive(false);
        ASSERT_TRUE(RunUntil([] { return Chest()->IsReachable(); }, 2.0f)) << "the emptied pile did not free the chest";
        Seconds(1.0f);  // the drop onto the pallet, and the walkable area rebuilt
    }
    // Walks the character into the chest and waits for the offer to settle.
    void WalkIntoChest() {
        bot.WalkTo(Chest()->transform().position());
        ASSERT_TRUE(RunUntil([this] { return page->IsTreasurePanelOpened(); }, 40.0f)) << "no offer at the chest";
        bot.ClearWalkTo();
        Step(2);
    }
    // Walks off the chest, far enough to leave its trigger.
    void WalkOffChest() {
        bot.WalkTo(Chest()->transform().position() + Vector3(0.0f, 0.0f, -4.0f));
        ASSERT_TRUE(RunUntil([this] { return bot.Arrived(); }, 20.0f));
        bot.ClearWalkTo();
    }
    // Taps Open, sits through the advert (when it plays), and waits for the
    // reveal's buttons.
    void WatchAndReveal() {
        Tap(Panel("Frame/Offer/Open"));
        ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward/Collect").activeInHierarchy(); }, 12.0f))
            << "the reveal never offered its buttons";
    }

    std::filesystem::path dir;
    AutoplayBot bot;
    portivo::NavigationBuildWait navigationWait;
    UIGame* page = nullptr;
    ITreasureStore* storeHats = nullptr;
};

// The money reward against the level's dearest price, through the whole road:
// the dearest price on sale is set in the level's data, the chest is opened
// with real taps, and the coins pay what the reveal showed.
TEST_F(TreasureTest, TheChestPaysTwiceTheDearestPriceInFiftiesAsTheRevealShows) {
    AdsManager::SetVideoLength(0.0f);
    PierBehavior* pier = Pier();
    // Only the ship's next stage has a price worth the name: it is the dearest.
    auto nextStage = [](UpgradeType type) {
        BaseUpgrade* u = UpgradesController::GetUpgradeByType(type);
        return u ? const_cast<BaseUpgradeStage*>(u->StageAt(u->UpgradeLevel() + 1)) : nullptr;
    };
    BaseUpgradeStage* ship = nextStage(pier->shipUpgradeType);
    BaseUpgradeStage* car = nextStage(pier->carUpgradeType);
    BaseUpgradeStage* crew = nextStage(pier->workersUpgradeType);
    ASSERT_TRUE(ship && car && crew);
    car->price = 1;
    crew->price = 1;
    const struct {
        float multiplier;
        int price, reward;
        const char* shown;
    } cases[] = {{2.0f, 1030, 2050, "2.05K"}, {2.0f, 1025, 2050, "2.05K"}, {1.0f, 75, 100, "100"}};
    UnloadChestPile();
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        ship->price = c.price;
        ASSERT_EQ(LevelController::GetTheMostExpensiveUpgradePrice(), c.price);
        TreasureChestBehaviour* chest = Chest();
        chest->moneyRewardChance = 1.0f;
        chest->moneyRewardMultiplier = c.multiplier;
        if (!first) {
            // The next trip's chest, in the same place: reachable again.
            WalkOffChest();
            chest->Init();
            chest->Activate();
            Seconds(1.0f);
        }
        first = false;
        WalkIntoChest();
        const int before = Money();
        WatchAndReveal();
        EXPECT_EQ(TreasureChestBehaviour::currentMoneyReward, c.reward);
        EXPECT_EQ(page->moneyRewardText->text(), c.shown);
        EXPECT_FALSE(chest->IsReachable()) << "an opened chest cannot be opened again";
        Tap(Panel("Frame/Reward/Collect"));
        Step(2);
        Tap(Panel("Frame/Reward/Close"));  // the other close button, while the panel
                                           // shrinks
        Seconds(0.5f);
        EXPECT_EQ(Money(), before) << "paid as the coins land";
        Seconds(1.0f);
        EXPECT_EQ(Money(), before + c.reward) << "paid once";
        Seconds(2.0f);
        EXPECT_EQ(Money(), before + c.reward);
        EXPECT_FALSE(page->IsTreasurePanelOpened());
    }
}

TEST_F(TreasureTest, AHatThePlayerLacksComesOutWhenTheDrawSaysSoAndMoneyOnceEveryHatIsOwned) {
    AdsManager::SetVideoLength(0.0f);
    FakeHats hats;
    hats.locked = {7};
    ITreasureStore::SetLive(&hats);
    UnloadChestPile();
    TreasureChestBehaviour* chest = Chest();
    chest->moneyRewardChance = 0.0f;  // the draw always asks for a hat
    WalkIntoChest();
    int before = Money();
    WatchAndReveal();
    EXPECT_TRUE(Panel("Frame/Reward/Skin Reward").activeSelf());
    EXPECT_FALSE(Panel("Frame/Reward/Money Reward").activeSelf());
    EXPECT_EQ(page->skinDescriptionText->text(), "A captain's hat");
    Tap(Panel("Frame/Reward/Collect"));
    Seconds(2.0f);
    EXPECT_EQ(hats.unlocked, std::vector<int>{7}) << "the hat is the player's";
    EXPECT_EQ(Money(), before);

    // Every hat owned: the same draw pays money.
    WalkOffChest();
    chest->Init();
    chest->Activate();
    Seconds(1.0f);
    WalkIntoChest();
    before = Money();
    WatchAndReveal();
    EXPECT_TRUE(Panel("Frame/Reward/Money Reward").activeSelf());
    EXPECT_FALSE(Panel("Frame/Reward/Skin Reward").activeSelf());
    Tap(Panel("Frame/Reward/Collect"));
    Seconds(2.0f);
    EXPECT_EQ(Money(), before + chest->CalculateMoneyReward());
    EXPECT_EQ(hats.unlocked.size(), 1u);
}

TEST_F(TreasureTest, TheStoresHatComesOutOwnedAndWorn) {
    AdsManager::SetVideoLength(0.0f);
    ASSERT_TRUE(StoreController::IsInitialized());
    const int locked = StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin);
    ASSERT_GT(locked, 0) << "a new game owns every hat already";
    UnloadChestPile();
    Chest()->moneyRewardChance = 0.0f;
    WalkIntoChest();
    WatchAndReveal();
    const int hat = TreasureChestBehaviour::currentSkinReward.id;
    EXPECT_FALSE(StoreController::IsProductUnlocked(hat));
    EXPECT_FALSE(page->skinDescriptionText->text().empty());
    Tap(Panel("Frame/Reward/Collect"));
    Seconds(1.0f);
    EXPECT_TRUE(StoreController::IsProductUnlocked(hat));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), hat) << "the character wears it at once";
    EXPECT_EQ(StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin), locked - 1);
}

TEST_F(TreasureTest, TheAdvertTakesEveryTouchAndClosingItEarlyPaysNothing) {
    UnloadChestPile();
    TreasureChestBehaviour* chest = Chest();
    WalkIntoChest();
    const int before = Money();
    Tap(Panel("Frame/Offer/Open"));
    Step(2);
    RewardedVideoOverlay* overlay = AdsManager::LiveOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->IsPlaying()) << "the advert is on screen";
    EXPECT_EQ(overlay->Placement(), "rewarded_chest");

    // Beneath it nothing answers: the offer's button asks for no second video and
    // the stick takes no finger.
    Tap(Panel("Frame/Offer/Open"));
    Step(2);
    EXPECT_EQ(AdsManager::PendingCount(), 1);
    FloatingJoystick* stick = PlayerBehavior::Joystick();
    const engine::Vector2 centre(engine::Screen::width * 0.3f, engine::Screen::height * 0.3f);
    engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, centre);
    Step();
    engine::Input::PointerMove(engine::Input::MOUSE_POINTER_ID, centre + engine::Vector2(0.0f, 200.0f));
    Step(3);
    EXPECT_FALSE(stick->IsJoysticActive()) << "the stick took a touch through the advert";
    engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, centre);
    Step();

    Seconds(2.0f);
    ASSERT_TRUE(overlay->IsPlaying());
    EXPECT_EQ(Advert("Screen/Bar/Countdown").GetComponent<engine::Text>()->text(), "Reward in 3");
    Tap(Advert("Screen/Close"));
    Seconds(2.0f);
    EXPECT_FALSE(overlay->IsPlaying());
    EXPECT_FALSE(page->IsTreasurePanelOpened()) << "a skipped video closes the offer";
    EXPECT_EQ(Money(), before);
    EXPECT_TRUE(chest->IsReachable()) << "the chest waits for another go";
    EXPECT_FALSE(Panel("Frame/Reward").activeSelf()) << "no reveal without the video";

    // Walked into again, the offer comes back; watched to the end, the advert
    // opens the chest.
    WalkOffChest();
    WalkIntoChest();
    Tap(Panel("Frame/Offer/Open"));
    Seconds(4.0f);
    EXPECT_TRUE(overlay->IsPlaying());
    EXPECT_FALSE(Panel("Frame/Reward").activeSelf()) << "the reward waits for the end of the advert";
    ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward/Collect").activeInHierarchy(); }, 6.0f));
    EXPECT_FALSE(overlay->IsPlaying());
    EXPECT_FALSE(chest->IsReachable());
}

TEST_F(TreasureTest, ClosingTheRevealBeforeTheRewardShowsPaysNothing) {
    AdsManager::SetVideoLength(0.0f);
    UnloadChestPile();
    WalkIntoChest();
    const int before = Money();
    Tap(Panel("Frame/Offer/Open"));
    ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward").activeSelf(); }, 1.0f));
    EXPECT_FALSE(Panel("Frame/Reward/Collect").activeSelf()) << "no close button before the reward shows";
    page->ReceiveTreasureRewardButton();
    Seconds(3.0f);
    EXPECT_EQ(Money(), before);
    EXPECT_NE(TreasurePreview::Instance(), nullptr);
    EXPECT_FALSE(TreasurePreview::Instance()->previewChest->activeSelf()) << "the preview is put away";
}

// The seagull's offer pays once per watched video, however often its button is
// pressed.
TEST_F(TreasureTest, TheSeagullsWatchButtonPaysOnceHoweverOftenItIsTapped) {
    for (float length : {0.0f, 5.0f}) {
        SCOPED_TRACE(length);
        AdsManager::SetVideoLength(length);
        page->OpenSeagullPanel(900);
        Seconds(0.5f);
        engine::GameObject& watch = page->seagullPanel->transform().Find("Watch")->gameObject();
        const int before = Money();
        Tap(watch);
        Step();
        Tap(watch);  // still under the finger: the panel shrinks, or the advert
                     // covers it
        Step(3);
        Tap(watch);
        ASSERT_TRUE(RunUntil([&] { return Money() > before; }, 8.0f)) << "the watched video did not pay";
        Seconds(3.0f);
        EXPECT_EQ(Money(), before + 900);
    }
}

}  // namespace
