#pragma once
// A headless harbour slot: tween runner, pools, the cargo catalogue, a pier built from the real
// template with ship and truck upgrades of three levels each, stepped frame by frame.

#include "engine/anim/register.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_registration.h"
#include "engine/particles/register.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/register.h"
#include "engine/platform/application.h"
#include "engine/render/scene_renderer.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"
#include "framework/save/save_controller.h"
#include "framework/save/string_hash.h"
#include "framework/tween/register.h"
#include "framework/tween/tween.h"
#include "game/cargo/cargo_visitor.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/register.h"
#include "game/cargo/resource_database.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/register.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/pier/bridge_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/car_ui_indicator.h"
#include "game/pier/dock_part_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/pier_services.h"
#include "game/pier/register.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/upgrades/upgrades_controller.h"
#include "game/workers/register.h"
#include "game/coffee/register.h"
#include "engine/ui/register.h"

#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pier_test {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::GameObject;
using engine::Vector3;

// Prices by kind, and a record of the rebuilds asked for.
class TestLevel : public IPierLevel {
public:
    std::map<ResourceType, int> prices;
    int rebuilds = 0;
    // A kind without an entry costs 1, so a test can tell the level's price from the pier's own,
    // which is -1 for a kind it does not carry.
    int GetResourceCost(ResourceType type) override {
        auto it = prices.find(type);
        return it == prices.end() ? 1 : it->second;
    }
    // The callback runs inside the call, so a ship that waits for the rebuild is not held up by
    // extra frames.
    void UpdateNavmesh(SimpleHandler callback) override {
        ++rebuilds;
        callback();
    }
    bool tutorialFinished = true;
    bool IsTutorialFinished() override { return tutorialFinished; }
    Vector3 PurchaseZonePosition() override { return Vector3(6, 0, 50); }
};

// The object is inactive while `setup` fills the fields, so the component comes alive with its
// references in place. The scene owns the result; callers get a plain pointer.
template <typename T, typename Setup>
T* Build(const std::string& name, Setup&& setup, engine::Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->SetActive(false);
    T* c = g->AddComponent<T>();
    setup(*c);
    g->SetActive(true);
    return c;
}

// Scene components are given plain pointers to the upgrades, stage and stack data kept here as
// members. These stay valid because the world is torn down in TearDown, before the members are
// destroyed.
class PierTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's save
        // files.
        dataDir = std::filesystem::temp_directory_path() / ("portivo-pier-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        engine::Application::SetPersistentDataPathOverride(dataDir.string());
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        engine::Assets::Unload();
        engine::Layers::Reset();
        RegisterTweenTypes();
        RegisterPoolTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimTypes();
        engine::RegisterNavigationComponents();
        engine::RegisterRenderComponents();
        engine::RegisterParticleTypes();
        RegisterCargoTypes();
        RegisterUpgradeTypes();
        RegisterEconomyTypes();
        RegisterPierTypes();
        RegisterWorkersTypes();
        engine::RegisterUITypes();
        RegisterCoffeeTypes();
        // The controller is static, so what an earlier test left is dropped first. The reload test
        // passes false to Initialise instead, to read the written file back.
        SaveController::Reset();
        SaveController::Initialise(true);

        tween = Build<Tween>("Tween", [](Tween&) {});
        tween->Init(300, 300, 300, false);
        poolContainer = &GameObject::Create("Pool Objects")->transform();
        Build<PoolManager>("Pool Manager", [&](PoolManager& m) { m.objectsContainer = poolContainer; });
        database = engine::Assets::Load<ResourceDatabase>("data/cargo/resource_database.json");
        ASSERT_NE(database, nullptr);
        Build<ResourceManager>("Resource Manager", [&](ResourceManager& m) { m.database = database; });

        MakeUpgrades();
        stage.pierResources = {Resource(ResourceType::Fish, 7), Resource(ResourceType::Box, 3)};
        moneyData = engine::Assets::Load<MoneyStackData>("data/economy/money_stack_pier.json");
        ASSERT_NE(moneyData, nullptr);
        level.prices = {{ResourceType::Fish, 7}, {ResourceType::Box, 3}};
        IPierLevel::SetLive(&level);
    }

    void TearDown() override {
        IPierLevel::SetLive(nullptr);
        // A test's camera is a local of its body and is already gone here, so the static pointer
        // must not outlive this point.
        IPierCamera::SetLive(nullptr);
        PlayerCargo::SetStorage(nullptr);
        WorldTest::TearDown();
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dataDir);
    }

    static LevelResourceData Resource(ResourceType type, int cost) {
        LevelResourceData d;
        d.type = type;
        d.cost = cost;
        return d;
    }

    // Stage 0 is what a pier starts with and is free; the next two cost 500 and 1000 for ships,
    // 300 and 600 for trucks, 200 and 400 for workers.
    void MakeUpgrades() {
        ships = std::make_unique<ShipUpgrade>();
        ships->upgradeType = UpgradeType::PierBoat1_1;
        cars = std::make_unique<CarUpgrade>();
        cars->upgradeType = UpgradeType::PierCar1_1;
        workers = std::make_unique<PierWorkersUpdate>();
        workers->upgradeType = UpgradeType::PierWorkers1_1;
        for (int i = 0; i < 3; ++i) {
            ShipStage s;
            s.price = i * 500;
            s.shipTemplate = engine::Assets::LoadTemplate("templates/ships/ship_" + std::to_string(i + 1) + ".json");
            ASSERT_NE(s.shipTemplate, nullptr);
            ships->upgrades.push_back(s);
            CarStage c;
            c.price = i * 300;
            c.carTemplate = engine::Assets::LoadTemplate("templates/cars/truck_" + std::to_string(i + 1) + ".json");
            ASSERT_NE(c.carTemplate, nullptr);
            cars->upgrades.push_back(c);
            PierWorkersCase w;
            w.price = i * 200;
            workers->upgrades.push_back(w);
        }
        // The database holds plain pointers; ownership stays with the three members.
        upgradesDb.upgrades = {ships.get(), cars.get(), workers.get()};
        upgradesController = Build<UpgradesController>("Upgrades", [&](UpgradesController& u) { u.upgradesDatabase = &upgradesDb; });
        // Tests that replace the save call this again, so that the upgrades work on the new
        // records.
        upgradesController->Initialise();
    }

    // A pier from the template, set up as the seaport does.
    PierBehavior* MakePier(bool available) {
        GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/pier/pier.json"));
        // EXPECT is used because a function that returns a value cannot use ASSERT.
        EXPECT_NE(g, nullptr);
        if (!g) return nullptr;
        auto* pier = g->GetComponent<PierBehavior>();
        EXPECT_NE(pier, nullptr);
        // Upgrades and money data have to be in place before Init, which sets the pier up from
        // them. With `available` false the pier stays closed and has neither ship nor truck until
        // Open.
        pier->SetUpgrades(UpgradeType::PierWorkers1_1, UpgradeType::PierCar1_1, UpgradeType::PierBoat1_1);
        pier->SetMoneyData(moneyData);
        pier->Init(&stage, available, false);
        return pier;
    }

    // Steps until pred holds or seconds have passed; true when it held.
    template <typename P>
    bool StepUntil(P&& pred, float seconds) {
        // The condition is tested before each step and once more at the end: one second allows up
        // to 61 steps, and a condition that already holds costs none.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) + 1; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }

public:
    // Public because free functions outside the fixture call it. Storage that is not a
    // ResourcePileBehavior comes out as null.
    static std::vector<ResourcePileBehavior*> Piles(ShipBehavior& ship) {
        std::vector<ResourcePileBehavior*> out;
        for (ShipPileComplex* c : ship.PileComplexes()) out.push_back(dynamic_cast<ResourcePileBehavior*>(c->Storage()));
        return out;
    }
    static int ShipItems(ShipBehavior& ship) {
        int n = 0;
        for (ResourcePileBehavior* p : Piles(ship)) n += p->CountAll();
        return n;
    }
    static int ShipCapacity(ShipBehavior& ship) {
        int n = 0;
        for (ResourcePileBehavior* p : Piles(ship)) n += p->Capacity();
        return n;
    }
    // Takes n items off the ship, pile by pile, and gives them back to their pools.
    static void Unload(ShipBehavior& ship, int n) {
        // `n` carries on from pile to pile, so the next pile is touched once the one before it is
        // empty. Asking for more than is on board simply empties the ship.
        for (ResourcePileBehavior* p : Piles(ship))
            while (n > 0 && !p->IsEmpty()) {
                ResourceBehavior* item = p->WithdrawFromTop();
                item->gameObject().SetActive(false);
                --n;
            }
    }

protected:
    // A character on the Player layer with a trigger-meeting box and a stack of `capacity`.
    PlayerStorageBehavior* MakePlayer(int capacity) {
        stackData = std::make_unique<ResourcePileData>();
        stackData->isOrderly = true;
        // One item is 0.5 high, so a height of 0.5 * capacity makes one column: capacity 4 gives a
        // height of 2 and room for 4.
        stackData->dimensions = Vector3(1, 0.5f * static_cast<float>(capacity), 1);
        stackData->resourceDimensions = Vector3(1, 0.5f, 1);
        stackData->speed = 50.0f;
        player = GameObject::Create("Player");
        player->layer = engine::Layers::NameToLayer("Player");
        auto* box = player->AddComponent<engine::BoxCollider>();
        box->SetSize(Vector3(0.6f, 1.8f, 0.6f));
        box->SetCenter(Vector3(0, 0.9f, 0));
        auto* stack = Build<PlayerStorageBehavior>("Stack", [&](PlayerStorageBehavior& s) { s.data = stackData.get(); }, &player->transform());
        PlayerCargo::SetStorage(stack);
        return stack;
    }

    std::filesystem::path dataDir;
    Tween* tween = nullptr;
    engine::Transform* poolContainer = nullptr;
    ResourceDatabase* database = nullptr;
    std::unique_ptr<ShipUpgrade> ships;
    std::unique_ptr<CarUpgrade> cars;
    std::unique_ptr<PierWorkersUpdate> workers;
    UpgradesDatabase upgradesDb;
    UpgradesController* upgradesController = nullptr;
    LevelProgressStage stage;
    MoneyStackData* moneyData = nullptr;
    TestLevel level;
    std::unique_ptr<ResourcePileData> stackData;
    GameObject* player = nullptr;
};

}  // namespace pier_test
