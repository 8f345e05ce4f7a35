// The seaport with the real pier template: piers from the pool are laid out, opened and priced
// through the level controller, which the piers reach as their level service.

#include "tests/game/flow/flow_fixture.h"

#include "engine/anim/register.h"
#include "engine/nav/nav_registration.h"
#include "engine/particles/register.h"
#include "engine/physics/layers.h"
#include "engine/physics/register.h"
#include "engine/render/scene_renderer.h"
#include "framework/pool/register.h"
#include "framework/tween/register.h"
#include "game/cargo/register.h"
#include "game/cargo/resource_database.h"
#include "game/cargo/resource_manager.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/pier_services.h"
#include "game/pier/register.h"
#include "game/workers/register.h"
#include "game/coffee/register.h"
#include "engine/ui/register.h"

namespace flow_test {
namespace {

// Swaps the recording piers of the base fixture for real ones by filling the fixture's shared
// database, money data and pier template before any scene exists. A test then calls BuildScene and
// runs a frame, because the seaport lays out its piers on the first frame and not while the scene
// is built. After that, payments into the zones drive the openings and the level change. A derived
// fixture reuses this set-up but exchanges the hand-made upgrades for the ones in the data files.
class RealPierFlow : public FlowTest {
protected:
    // The base set-up runs first, and the type registrations stay ahead of the asset loads below.
    // A failed ASSERT leaves this method early, and GoogleTest then skips the test body.
    void SetUp() override {
        FlowTest::SetUp();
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
        RegisterPierTypes();
        RegisterWorkersTypes();
        engine::RegisterUITypes();
        RegisterCoffeeTypes();
        auto* resources = engine::Assets::Load<ResourceDatabase>("data/cargo/resource_database.json");
        ASSERT_NE(resources, nullptr);
        // The object is switched off while the component is added, so the manager already has its
        // database when the object becomes active.
        engine::GameObject::Create("Resource Manager")->SetActive(false);
        auto* manager = engine::World::Current().FindRoot("Resource Manager");
        manager->AddComponent<ResourceManager>()->database = resources;
        manager->SetActive(true);

        // Every pier of level 1 gets its three upgrades, with the shipped ship and truck templates.
        for (int p = 1; p <= 5; ++p) {
            // The enum values are computed from the pier number: p = 3 gives 123 for ships, 113
            // for cars and 103 for workers. The seaport looks for the same numbers, so the offsets
            // must follow the enum.
            auto ships = std::make_unique<ShipUpgrade>();
            ships->upgradeType = static_cast<UpgradeType>(120 + p);
            auto cars = std::make_unique<CarUpgrade>();
            cars->upgradeType = static_cast<UpgradeType>(110 + p);
            auto workers = std::make_unique<PierWorkersUpdate>();
            workers->upgradeType = static_cast<UpgradeType>(100 + p);
            for (int i = 0; i < 2; ++i) {
                ShipStage s;
                // The first stage costs nothing and the second has a price: 0 then 500 here, 0
                // then 300 for cars, 0 then 200 for workers. Templates count from one, so stage 0
                // uses ship_1.
                s.price = 500 * i;
                s.shipTemplate = engine::Assets::LoadTemplate("templates/ships/ship_" + std::to_string(i + 1) + ".json");
                ships->upgrades.push_back(s);
                CarStage c;
                c.price = 300 * i;
                c.carTemplate = engine::Assets::LoadTemplate("templates/cars/truck_" + std::to_string(i + 1) + ".json");
                cars->upgrades.push_back(c);
                PierWorkersCase w;
                w.price = 200 * i;
                workers->upgrades.push_back(w);
            }
            database.upgrades.push_back(Own(std::move(ships)));
            database.upgrades.push_back(Own(std::move(cars)));
            database.upgrades.push_back(Own(std::move(workers)));
        }
        // The loop variable is a reference to the pointer, so the fixture's own array is
        // overwritten; all its entries share one asset.
        for (MoneyStackData*& data : moneyData) data = engine::Assets::Load<MoneyStackData>("data/economy/money_stack_pier.json");
        pierSource = engine::Assets::LoadTemplate("templates/pier/pier.json");
        ASSERT_NE(pierSource, nullptr);
    }
};

TEST_F(RealPierFlow, RealPiersAreLaidOutOpenedAndPricedThroughTheLevel) {
    BuildScene();
    Frames();
    ASSERT_EQ(seaport->PiersCount(), 5);
    for (int i = 0; i < 5; ++i) {
        PierBehavior* pier = seaport->GetPierBehavior(i);
        ASSERT_NE(pier, nullptr) << i;
        EXPECT_TRUE(Near(pier->transform().position(), {0.0f, 0.0f, 50.0f * static_cast<float>(i)})) << i;
        EXPECT_EQ(pier->IsActive(), i == 0) << i;
    }
    EXPECT_NE(seaport->GetPierBehavior(0)->Ship(), nullptr);
    EXPECT_NE(seaport->GetPierBehavior(0)->Car(), nullptr);
    // A closed pier has neither ship nor truck; they appear when it is opened, as the checks after
    // the payment show.
    EXPECT_EQ(seaport->GetPierBehavior(1)->Ship(), nullptr);
    EXPECT_TRUE(Near(pierZone->transform().position(), seaport->GetPierBehavior(1)->PurchaseZonePosition()));

    // Cars ask the level for prices: the first pier that handles the kind sets it.
    ASSERT_EQ(IPierLevel::Live() != nullptr, true);
    // Pier 1 sets this price while still closed, so opening plays no part in it. No pier handles
    // the second kind, which falls back to 1.
    EXPECT_EQ(IPierLevel::Live()->GetResourceCost(ResourceType::Fish), 5);
    EXPECT_EQ(IPierLevel::Live()->GetResourceCost(ResourceType::Orvanta), 1);

    PayInFull(pierZone);
    // This pointer is still read after Clear, which works because the pool keeps the deactivated
    // copy instead of destroying it.
    PierBehavior* second = seaport->GetPierBehavior(1);
    EXPECT_TRUE(second->IsActive());
    EXPECT_NE(second->Ship(), nullptr);
    EXPECT_NE(second->Car(), nullptr);
    EXPECT_TRUE(Near(pierZone->transform().position(), seaport->GetPierBehavior(2)->PurchaseZonePosition()));

    // The level ends: ships and trucks are gone and the piers wait in the pool.
    Frames(10);
    seaport->Clear();
    Frames();
    for (const auto& copy : pierPool->PooledObjects()) EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(second->Ship(), nullptr);
    EXPECT_EQ(second->Car(), nullptr);
}

// The shipped upgrades: level 1's five piers are bought, then the next harbour; level 2 is built
// in place, and with no level 3 nothing more is offered.
class ShippedContentFlow : public RealPierFlow {
protected:
    // The order matters: the base appends its own upgrades to the list, so the replacement has to
    // come after it.
    void SetUp() override {
        RealPierFlow::SetUp();
        auto* shipped = engine::Assets::Load<UpgradesDatabase>("data/upgrades/upgrades_database.json");
        ASSERT_NE(shipped, nullptr);
        database.upgrades = shipped->upgrades;
    }
};

TEST_F(ShippedContentFlow, TheHarbourPlaysThroughBothLevels) {
    BuildScene();
    Frames();
    ASSERT_EQ(seaport->PiersCount(), 5);
    // Pier 0 is open from the start, so four payments open piers 1 to 4. The next-level zone must
    // stay hidden until the fourth.
    for (int bought = 1; bought < 5; ++bought) {
        EXPECT_FALSE(nextZone->IsShown()) << bought;
        PayInFull(pierZone);
        Frames(5);
        EXPECT_TRUE(seaport->GetPierBehavior(bought)->IsActive()) << bought;
    }
    ASSERT_TRUE(nextZone->IsShown());
    PayInFull(nextZonePurchase);
    // The change is delayed: the level is still 1 at 1.4 seconds and 2 by 1.55, so 1.6 leaves a
    // small margin.
    Seconds(1.6f);
    EXPECT_EQ(seaport->LevelNumber(), 2);
    ASSERT_EQ(seaport->PiersCount(), 1);
    EXPECT_TRUE(seaport->GetPierBehavior(0)->IsActive());
    EXPECT_NE(seaport->GetPierBehavior(0)->Ship(), nullptr);
    EXPECT_FALSE(nextZone->IsShown());
    // The text is the common start of the message for a failed lookup, so it matches whichever
    // upgrade was missing. Finding out that no level 3 exists must not log it either.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "There is no such Upgrade"));
}

}  // namespace
}  // namespace flow_test
