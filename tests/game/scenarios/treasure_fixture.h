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
#include "tests/support/harbour_boot.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace treasure_test {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::Vector3;

inline int Money() { return CurrenciesController::Get(Currency::Type::Money); }

// A tap where a player sees the element: down and up on the centre of its
// rectangle.
inline void Tap(engine::GameObject& element) {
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
        BeforeBoot();
        if (HasFatalFailure() || IsSkipped()) return;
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
        testing_support::SaveFirstTutorialFinished();
        ASSERT_TRUE(testing_support::BootFromSave());
        ASSERT_TRUE(RunUntil([] { return PlayerBehavior::Instance() && UIGame::Instance(); }, 5.0f));
        bot.Install(*world);
        page = UIGame::Instance();
        ASSERT_TRUE(RunUntil([this] { return Ship() && Ship()->IsAvailable(); }, 60.0f))
            << "the first ship never docked";
        ASSERT_NE(Chest(), nullptr) << "the ship came without its chest";
    }
    // Runs before the scenes load (a picture test opens its window here).
    virtual void BeforeBoot() {}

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
        Step(2);  // the bot stays sent there: it keeps its finger off the panel
    }
    // Walks off the chest, far enough to leave its trigger.
    void WalkOffChest() {
        bot.WalkTo(Chest()->transform().position() + Vector3(0.0f, 0.0f, -4.0f));
        ASSERT_TRUE(RunUntil([this] { return bot.Arrived(); }, 20.0f));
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

}  // namespace treasure_test
