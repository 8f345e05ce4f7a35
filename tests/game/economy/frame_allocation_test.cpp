// Standing in a money stack and paying into a zone happens every frame; neither may allocate.
#include "tests/support/alloc_counter.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"

#include "economy_fixture.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/save/string_hash.h"
#include "game/upgrades/upgrades_controller.h"

#include <atomic>
#include <cstdlib>
#include <new>


namespace economy_test {
namespace {

class FrameAllocationTest : public EconomyTest {};

TEST_F(FrameAllocationTest, StandingInAStackAndPayingAZoneAllocatesNothing) {
    RegisterUpgradeTypes();
    SimpleUpgrade ship;
    ship.upgradeType = UpgradeType::PierBoat1_1;
    // The second entry carries the price the zone collects. At 500 a frame the 130 frames below
    // spend at most 65,000 of the 100,000, so the purchase cannot complete and stop the payments
    // during the measurement.
    ship.upgrades.resize(2);
    ship.upgrades[1].price = 100000;
    UpgradesDatabase db;
    db.upgrades = {&ship};
    auto* upgrades = engine::GameObject::Create("Upgrades")->AddComponent<UpgradesController>();
    upgrades->upgradesDatabase = &db;
    upgrades->Initialise();

    MoneyStackData data;
    data.size = {4, 1, 2};
    data.moneyItemSize = {1, 0.1f, 1};
    data.layerValues = {100};
    engine::GameObject* s = engine::GameObject::Create("Stack");
    s->layer = engine::Layers::NameToLayer("Zone");
    auto* box = s->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->SetSize({4, 1, 2});
    auto* stack = s->AddComponent<MoneyStackBehaviour>();
    // The layout goes in first, because binding the save key builds the layers from it.
    stack->Init(&data);
    stack->Init(StringHash("Alloc:moneyStack"));

    // The zone is also left at the origin, so its box overlaps the stack's and one motionless
    // player stands in both.
    engine::GameObject* z = engine::GameObject::Create("Zone");
    z->layer = engine::Layers::NameToLayer("Zone");
    auto* zbox = z->AddComponent<engine::BoxCollider>();
    zbox->isTrigger = true;
    zbox->SetSize({2, 2, 2});
    auto* zone = z->AddComponent<UpgradePurchaseZoneBehavior>();
    zone->trigger = zbox;
    zone->amountText = z->AddComponent<engine::TextMesh>();
    zone->Init(UpgradeType::PierBoat1_1);

    // The money panel redraws on every change.
    engine::RegisterUITypes();
    // The currencies were started without a panel, so they are initialised again with one. This
    // brings the panel's text update into the measured frames.
    engine::GameObject* panels = engine::GameObject::Create("Panels");
    panels->AddComponent<engine::RectTransform>();
    auto* ui = engine::GameObject::Create("Currencies UI")->AddComponent<CurrenciesUIController>();
    ui->panelObject = engine::Assets::LoadTemplate("templates/economy/currency_panel.json");
    ui->parentTrasnform = &panels->transform();
    currencies->Initialise(ui);
    ASSERT_NE(ui->GetPanel(Currency::Type::Money), nullptr);

    // Far more than the zone can take in this run, so payments do not dry up.
    SetMoney(1000000);
    MakePlayer({0, 0, 0});
    Frames(30);  // warm up: enter both triggers, first pickups and payments
    ASSERT_TRUE(stack->isPlayerInZone);
    ASSERT_TRUE(zone->IsSpending());
    // Read before the counter, so that the snapshot of the counter is the last thing done ahead of
    // the measured frames.
    int spentBefore = zone->AmountSpent();

    long before = testing_support::AllocationCount();
    ASSERT_GT(before, 0);  // the counter sees the set-up
    Frames(100);
    // The difference is taken before the checks below, so whatever the test framework allocates is
    // not counted.
    long during = testing_support::AllocationCount() - before;
    EXPECT_EQ(during, 0);
    // Shows that the measured frames did real work: 100 payments of 500 each. Without this, a zone
    // that had stopped spending would also pass with zero allocations.
    EXPECT_EQ(zone->AmountSpent(), spentBefore + 100 * 500);
}

}  // namespace
}  // namespace economy_test
