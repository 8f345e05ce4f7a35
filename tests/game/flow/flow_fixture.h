#pragma once
// A headless game scene built in code: tween runner, pool manager with a "Pier" pool of
// stand-in piers, currencies, the upgrade registry with small fixture upgrades, the seaport with
// its pier zone, the next-level zone, a navigation surface, the level and game controllers,
// and stand-ins for the player, the store and the HUD (the real ones join later).

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/platform/application.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/register.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "framework/tween/tween.h"
#include "game/economy/money_stack_data.h"
#include "game/economy/register.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/flow_seams.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/next_level_zone.h"
#include "game/flow/publisher_sdk.h"
#include "game/flow/register.h"
#include "game/flow/seaport_behavior.h"
#include "game/player/player_behavior.h"
#include "game/tutorial/tutorial_controller.h"
#include "game/upgrades/upgrades_controller.h"
#include "tests/support/world_fixture.h"

#include <glm/gtc/epsilon.hpp>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace flow_test {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Compares each component with a tolerance of 1e-4, as positions that went through transforms
// seldom match exactly.
inline bool Near(engine::Vector3 a, engine::Vector3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// Stands in for a pier: records what the seaport asks of it and prices cargo from its stage.
struct TestPier : engine::Component, ISeaportPier {
    UpgradeType workers{}, car{}, ship{};
    MoneyStackData* moneyData = nullptr;
    const LevelProgressStage* stage = nullptr;
    bool available = false, tutorial = false, opened = false;
    int inits = 0, coffeePoints = 0, clears = 0;
    int mostExpensive = 0;

    void SetUpgrades(UpgradeType w, UpgradeType c, UpgradeType s) override {
        workers = w;
        car = c;
        ship = s;
    }
    void SetMoneyData(MoneyStackData* data) override { moneyData = data; }
    // Pooled piers are used again, so a new Init closes the pier until Open is called. The
    // counters are kept and tell how often a pier was set up.
    void Init(const LevelProgressStage* s, bool isAvailable, bool isTutorial) override {
        stage = s;
        available = isAvailable;
        tutorial = isTutorial;
        opened = false;
        ++inits;
    }
    void Open(bool) override { opened = true; }
    void InitCoffePoint() override { ++coffeePoints; }
    void Clear() override { ++clears; }
    // Returns the cost of the first matching resource, or -1 when the pier has no stage or does
    // not take that cargo. With the fixture's level 1, pier 1 gives 5 for fish, while pier 0 gives
    // -1.
    int GetResourceCost(ResourceType type) const override {
        if (stage)
            for (const LevelResourceData& r : stage->pierResources)
                if (r.type == type) return r.cost;
        return -1;
    }
    int GetTheMostExpenciveUpgradePrice() const override { return mostExpensive; }
    // A fixed offset in world space that ignores the pier's rotation: a pier at (10, 0, 0) puts
    // its zone at (4, 0, -12).
    engine::Vector3 PurchaseZonePosition() const override {
        return transform().position() + engine::Vector3(-6.0f, 0.0f, -12.0f);
    }
};

// Stands in for the player character.
struct TestPlayer : engine::Component, ILevelPlayer {
    // Points to the fixture's journal; while null, the start is not recorded.
    std::vector<std::string>* journal = nullptr;
    // Starts as true, so this flag alone cannot tell a finished level start from one that has not
    // begun. The counters below settle that.
    bool agentEnabled = true;
    int disables = 0, enables = 0;
    bool storeWasReady = false;

    void Initialise() override {
        if (journal) journal->push_back("player");
    }
    void DisableAgent() override {
        agentEnabled = false;
        ++disables;
    }
    void EnableAgent() override {
        agentEnabled = true;
        ++enables;
    }
    void SetPosition(const engine::Vector3& p) override { transform().SetPosition(p); }
};

// Stands in for the store: notes what was ready when it started.
struct TestStore : engine::Component, IGameStore {
    std::vector<std::string>* journal = nullptr;
    // Notes each system that is already up, and then itself. A missing entry before "store"
    // therefore means that the store was started too early.
    void Init() override {
        if (!journal) return;
        if (SaveController::IsSaveLoaded()) journal->push_back("save ready");
        if (CurrenciesController::Instance() && !CurrenciesController::Currencies().empty())
            journal->push_back("currencies ready");
        if (!UpgradesController::ActiveUpgrades().empty()) journal->push_back("upgrades ready");
        journal->push_back("store");
    }
};

// Stands in for the HUD: covers the screen and runs the callback while covered.
struct TestHud : engine::Component, IGameHud {
    int calls = 0;
    // Stays at -1 if the screen was not covered or there was no seaport at that moment.
    int piersWhenCovered = -1;
    void DoHidden(std::function<void()> onHidden) override {
        ++calls;
        // Sampled before the callback runs, so it shows the piers as they stood before the level
        // change.
        if (SeaportBehavior* s = LevelController::Seaport()) piersWhenCovered = s->PiersCount();
        // Runs at once, inside the call, so tests need not wait for a fade.
        if (onHidden) onHidden();
    }
};

// Offers the scene, its parts and the helpers to step it. BuildScene is left to each test, so a
// save or another pier template can be put in place first.
class FlowTest : public testing_support::WorldTest {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    void SetUp() override {
        dormant.clear();
        journal.clear();
        moneyData.clear();
        owned.clear();
        WorldTest::SetUp();
        // Process id and test name together give each test its own folder, so neither parallel
        // runs nor earlier tests leave a save behind for this one.
        dir = std::filesystem::temp_directory_path() /
              ("portivo-flow-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Assets::Unload();
        RegisterCurrencyTypes();
        RegisterEconomyTypes();
        RegisterFlowTypes();
        // The pier template names its component as text, so the type has to be registered before
        // the pool makes its first copy.
        engine::ComponentRegistry::Register<TestPier>("TestPier");
        // The save, the SDK, the game controller and the currency event keep static state that
        // outlives a test, so they are cleared here as well as in TearDown.
        SaveController::Reset();
        PublisherSdk::ResetForTests(true);
        GameController::ResetForTests();
        CurrenciesController::OnCurrencyAmountChanged.Clear();
        MakeUpgrades();
        pierTemplate.path = "test/pier.json";
        // The template is parsed from this string; no file is read for it.
        pierTemplate.root = engine::Json::parse(R"({"name": "Pier", "components": [{"type": "TestPier"}]})");
    }
    void TearDown() override {
        // Dropped before the world goes down, so a change of amount during that time does not
        // reach listeners that are being destroyed.
        CurrenciesController::OnCurrencyAmountChanged.Clear();
        WorldTest::TearDown();
        SaveController::Reset();
        PublisherSdk::ResetForTests(true);
        GameController::ResetForTests();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }

    template <typename T>
    T* Own(std::unique_ptr<T> p) {
        // Taken before the move, after which p is null. The list keeps the asset alive, and
        // callers hold the plain pointer.
        T* raw = p.get();
        owned.push_back(std::move(p));
        return raw;
    }

    static LevelResourceData Res(ResourceType type, int cost) {
        LevelResourceData r;
        r.type = type;
        r.cost = cost;
        return r;
    }

    // GameProgress: three stages. Level 1: five piers; pier 0 takes boxes, piers 1 and 3 take
    // fish at different prices. Level 2: one pier. Level 3 does not exist.
    void MakeUpgrades() {
        auto progress = std::make_unique<SimpleUpgrade>();
        progress->upgradeType = UpgradeType::GameProgress;
        // Index 0 is the starting stage and keeps its default price, so two purchases are
        // possible: 1000 and then 2000.
        progress->upgrades.resize(3);
        progress->upgrades[1].price = 1000;
        progress->upgrades[2].price = 2000;

        auto level1 = std::make_unique<LevelProgressUpgrade>();
        level1->upgradeType = UpgradeType::SeaportProgress1;
        level1->upgrades.resize(5);
        // Gives prices of 0, 100, 200, 300 and 400, so that a pier can be told by its price.
        for (int i = 0; i < 5; ++i) level1->upgrades[static_cast<size_t>(i)].price = 100 * i;
        level1->upgrades[0].pierResources = {Res(ResourceType::Box, 3)};
        level1->upgrades[1].pierResources = {Res(ResourceType::Fish, 5), Res(ResourceType::Box, 8)};
        // Piers 2 and 4 take no cargo, which leaves gaps for tests that look a resource up across
        // piers.
        level1->upgrades[3].pierResources = {Res(ResourceType::Fish, 9)};

        auto level2 = std::make_unique<LevelProgressUpgrade>();
        level2->upgradeType = UpgradeType::SeaportProgress2;
        level2->upgrades.resize(1);
        level2->upgrades[0].pierResources = {Res(ResourceType::Box, 4)};

        database.upgrades = {Own(std::move(progress)), Own(std::move(level1)), Own(std::move(level2))};
        // One stack per pier of level 1, the larger of the two levels.
        for (int i = 0; i < 5; ++i) {
            auto data = std::make_unique<MoneyStackData>();
            data->layerValues = {100};
            moneyData.push_back(Own(std::move(data)));
        }
    }

    // Writes a save file holding the given upgrade levels.
    void WriteSavedLevels(const std::map<UpgradeType, int>& levels) {
        // Has to be called before BuildScene. The levels go into an empty save, are forced to
        // disk, and the memory copy is then dropped, so the session that follows must load them
        // from the file.
        SaveController::InitClear();
        for (const auto& [type, level] : levels)
            SaveController::GetSaveObject<UpgradeSavableObject>(UpgradesController::SaveKey(type))->upgradeLevel = level;
        SaveController::ForceSave();
        SaveController::Reset();
    }

    // A component added while its object is inactive wakes when the object is activated, after
    // its references have been set (as a scene file does it).
    template <typename T>
    T* Dormant(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Create(name);
        // Comes before AddComponent, otherwise the component would wake at once with its
        // references still null.
        g->SetActive(false);
        // The order of creation becomes the order of activation at the end of BuildScene.
        dormant.push_back(g);
        return g->AddComponent<T>();
    }

    void BuildScene(bool cleanStart = true, bool withHud = true, bool realPlayer = false) {
        // The tween runner and the pool manager are created active, ahead of everything that
        // relies on them; AddPool needs the manager to exist.
        engine::GameObject::Create("Tween")->AddComponent<Tween>()->Init(50, 10, 10, false);
        engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
        // Reads pierSource at this point, so a test that wants other piers has to change the
        // pointer before it calls BuildScene.
        pierPool = PoolManager::AddPool(PoolSettings("Pier", pierSource, 5, true));

        currencies = Dormant<CurrenciesController>("Currencies");
        currencies->currenciesDatabase = engine::Assets::Load<CurrenciesDatabase>("data/economy/currencies_database.json");
        upgrades = Dormant<UpgradesController>("Upgrades");
        upgrades->upgradesDatabase = &database;

        pierZone = Dormant<UpgradePurchaseZoneBehavior>("Pier Zone");
        pierZone->type = UpgradeType::SeaportProgress1;
        nextZonePurchase = Dormant<UpgradePurchaseZoneBehavior>("Next Level Purchase");
        nextZonePurchase->type = UpgradeType::GameProgress;
        nextZone = Dormant<NextLevelZone>("Next Level Zone");
        nextZone->purchasePoint = nextZonePurchase;
        // As a child, the purchase zone appears and disappears together with the next-level zone.
        nextZonePurchase->transform().SetParent(&nextZone->transform());

        seaport = Dormant<SeaportBehavior>("Seaport");
        seaport->purchasePoint = pierZone;
        seaport->moneyData = moneyData;
        seaport->nextLevelZone = nextZone;

        surface = engine::GameObject::Create("Navigation")->AddComponent<engine::NavMeshSurface>();
        tutorial = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();

        engine::GameObject* playerObject = nullptr;
        // In this branch player stays null and the journal gets no entry for the player.
        // WaitForAgent reads player, so it cannot be used with the real one.
        if (realPlayer) {
            realPlayerBehavior = Dormant<PlayerBehavior>("Player");
            playerObject = &realPlayerBehavior->gameObject();
            playerAgent = playerObject->AddComponent<engine::NavMeshAgent>();
            realPlayerBehavior->agent = playerAgent;
        } else {
            player = Dormant<TestPlayer>("Player");
            player->journal = &journal;
            playerObject = &player->gameObject();
        }
        store = Dormant<TestStore>("Store");
        store->journal = &journal;
        // Without it hud stays null, and the flow has to manage a level change with no cover.
        if (withHud) hud = engine::GameObject::Create("HUD")->AddComponent<TestHud>();

        level = Dormant<LevelController>("Level");
        level->tutorialController = tutorial;
        level->surface = surface;
        level->player = playerObject;
        level->seaport = seaport;

        game = Dormant<GameController>("Game");
        game->currenciesController = currencies;
        game->upgradesController = upgrades;
        game->storeController = &store->gameObject();
        game->levelController = level;
        game->player = playerObject;
        // Passed on before activation, since the game controller reads its settings as it starts.
        game->cleanStart = cleanStart;

        // Scene order: the game controller last, as the top-level object that starts the rest.
        for (engine::GameObject* g : dormant) g->SetActive(true);
    }

    void Frames(int n = 1) { Step(n, DT); }
    // The 0.5 rounds to the nearest frame: 0.1 s divided by 1/60 may come out just under 6, which
    // plain truncation would turn into 5.
    void Seconds(float s) { Frames(static_cast<int>(s / DT + 0.5f)); }
    // Frames until the level start has finished (the navigation rebuild runs on a thread).
    bool WaitForAgent(int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            // Both conditions are needed: agentEnabled is true from the outset, and enables alone
            // would also accept an agent that has been disabled again.
            if (player->enables > 0 && player->agentEnabled) return true;
            // Stepping frames takes hardly any real time, so without this pause the loop could run
            // through its limit before the thread is done. On reaching the limit it returns false
            // rather than hang.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frames();
        }
        return false;
    }

    // Gives null both when the seaport has no pier at that index and when the pier is not a
    // TestPier, as with another template.
    TestPier* Pier(int i) const {
        ISeaportPier* p = seaport->GetPier(i);
        return p ? dynamic_cast<TestPier*>(p) : nullptr;
    }
    // Pays the rest of a zone's price at once.
    static void PayInFull(UpgradePurchaseZoneBehavior* zone) { zone->Spend(zone->AmountLeft()); }
    // Returns -1 for a type that is not registered, which sets it apart from level 0, a registered
    // upgrade with nothing bought.
    static int ProgressLevel(UpgradeType type) {
        BaseUpgrade* u = UpgradesController::GetUpgradeByType(type);
        return u ? u->UpgradeLevel() : -1;
    }
    std::filesystem::path SaveFile() const { return dir / "save"; }

    // A member, so it records from before SetUp until the fixture is destroyed.
    engine::LogCapture log;
    std::filesystem::path dir;
    // Declared before the database, and therefore destroyed after it: the database holds plain
    // pointers into this list.
    std::vector<std::unique_ptr<engine::Asset>> owned;
    UpgradesDatabase database;
    std::vector<MoneyStackData*> moneyData;
    engine::Template pierTemplate;
    const engine::Template* pierSource = &pierTemplate;  // what the "Pier" pool copies
    std::vector<engine::GameObject*> dormant;
    std::vector<std::string> journal;

    // The pointers from here on are null until BuildScene. The scene owns the objects, so they
    // must not be used after TearDown.
    Pool* pierPool = nullptr;
    CurrenciesController* currencies = nullptr;
    UpgradesController* upgrades = nullptr;
    UpgradePurchaseZoneBehavior* pierZone = nullptr;
    UpgradePurchaseZoneBehavior* nextZonePurchase = nullptr;
    NextLevelZone* nextZone = nullptr;
    SeaportBehavior* seaport = nullptr;
    engine::NavMeshSurface* surface = nullptr;
    TutorialController* tutorial = nullptr;
    TestPlayer* player = nullptr;
    PlayerBehavior* realPlayerBehavior = nullptr;
    engine::NavMeshAgent* playerAgent = nullptr;
    TestStore* store = nullptr;
    TestHud* hud = nullptr;
    LevelController* level = nullptr;
    GameController* game = nullptr;
};

}  // namespace flow_test
