#include "game/economy/purchase_zone_behavior.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"

#include "economy_fixture.h"
#include "engine/anim/animator.h"
#include "engine/input/haptics.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "framework/save/string_hash.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"

#include <filesystem>

#include <string>
#include <vector>

namespace economy_test {
namespace {

// Holds the upgrades and the database as members, so they outlive the zones and the controller
// that point at them during a test. Google Test builds a new fixture object for each test, so
// levels start from zero again.
class PurchaseZoneTest : public EconomyTest {
protected:
    // The order matters: the stages are filled in and listed in the database before StartUpgrades
    // hands that database to the controller.
    void SetUp() override {
        EconomyTest::SetUp();
        RegisterUpgradeTypes();
        // A price belongs to the stage being bought, not to the current level: at level 0 the zone
        // sells index 1 for 150, at level 1 it sells index 2 for 900.
        Stages(ship, UpgradeType::PierBoat1_1, {0, 150, 900});
        // Has to follow Stages, which rebuilds the list and would drop the sprite. Index 2 is the
        // stage on sale at level 1.
        ship.upgrades[2].previewSprite = "sprites/ship3.png";
        Stages(progress, UpgradeType::GameProgress, {0, 100});
        Stages(workers, UpgradeType::PierWorkers1_1, {0, 1000, 2000});
        database.upgrades = {&ship, &progress, &workers};
        StartUpgrades();
    }
    // Replaces the whole stage list, so a second call does not append. Index 0 is the starting
    // stage, which is why the lists here begin with a price of 0.
    static void Stages(SimpleUpgrade& u, UpgradeType type, std::vector<int> prices) {
        u.upgradeType = type;
        u.upgrades.clear();
        for (int p : prices) {
            u.upgrades.emplace_back();
            u.upgrades.back().price = p;
        }
    }
    // Also called after a simulated restart, because the new session needs a controller of its own
    // over the same database.
    void StartUpgrades() {
        auto* c = engine::GameObject::Create("Upgrades")->AddComponent<UpgradesController>();
        c->upgradesDatabase = &database;
        c->Initialise();
    }
    // Builds a zone by hand with no animator, so hiding does not wait for a clip. Pass init as
    // false to subscribe to the zone's events before Init adds its own handler.
    UpgradePurchaseZoneBehavior* MakeZone(UpgradeType type, engine::Vector3 at = {0, 0, 0}, bool init = true) {
        engine::GameObject* g = engine::GameObject::Create(std::string("Zone ") + std::string(UpgradeTypeName(type)));
        g->layer = engine::Layers::NameToLayer("Zone");
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->SetSize({2, 2, 2});
        auto* zone = g->AddComponent<UpgradePurchaseZoneBehavior>();
        zone->trigger = box;
        zone->amountText = engine::GameObject::Create("Amount", &g->transform())->AddComponent<engine::TextMesh>();
        zone->notEnoughText = engine::GameObject::Create("Not Enough", &g->transform())->AddComponent<engine::TextMesh>();
        // Starts transparent, so the test of the label can watch the alpha climb from 0.
        zone->notEnoughText->color.a = 0.0f;
        zone->fadeImage = engine::GameObject::Create("Highlight", &g->transform())->AddComponent<engine::SpriteRenderer>();
        zone->previewSpriteRenderer = engine::GameObject::Create("Preview", &g->transform())->AddComponent<engine::SpriteRenderer>();
        // Shown before Init, so that Init has the last word: for an upgrade with no stage left it
        // hides the zone again.
        zone->Show(true);
        if (init) zone->Init(type);
        return zone;
    }
    static std::string Text(const PurchaseZoneBehavior& z) { return z.amountText->text; }

    // The database stores plain pointers to these three, so they have to stay where they are for
    // the whole test.
    SimpleUpgrade ship, progress, workers;
    UpgradesDatabase database;
};

// The step is the price divided by 200 and rounded up, at least 1 and at most what is held. A
// price of 201 gives 1.005, hence 2; a price of 1000 gives 5, cut to 3 when just 3 is held.
TEST(PlayerBuyingAmount, IsAHundredthOfTwoHundredOfTheFullPrice) {
    struct Case {
        int cost, held, amount;
    };
    const Case cases[] = {
        {150, 1000, 1}, {1000, 1000, 5}, {200, 1000, 1}, {201, 1000, 2}, {40000, 1000000, 200},
        {0, 10, 1},     // free zones still take one
        {1000, 3, 3},   // never more than is held
    };
    // The trailing text names the failing case as cost/held.
    for (const Case& c : cases) EXPECT_EQ(PlayerBuying::PaymentAmount(c.cost, c.held), c.amount) << c.cost << "/" << c.held;
}

TEST_F(PurchaseZoneTest, StandingStillPaysEveryFrameAndSavesThePayment) {
    SetMoney(1000);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1);
    EXPECT_EQ(zone->Cost(), 150);
    EXPECT_EQ(Text(*zone), "150");
    TestPlayer* player = MakePlayer({0, 0, 0});
    Frames(1);
    // Read back instead of assumed, so the test does not depend on how much the frame of entry
    // charges beyond the first payment.
    int spent = zone->AmountSpent();
    EXPECT_GE(spent, 1);
    EXPECT_TRUE(zone->IsSpending());
    Frames(10);
    EXPECT_EQ(zone->AmountSpent(), spent + 10);  // ceil(150 / 200) = 1 per frame
    EXPECT_EQ(Money(), 1000 - zone->AmountSpent());
    EXPECT_EQ(Text(*zone), std::to_string(150 - zone->AmountSpent()));
    // Steps and money agree here because a price of 150 makes each step worth exactly 1; with a
    // dearer zone the two counts would differ.
    EXPECT_EQ(player->paymentSteps, zone->AmountSpent());  // one icon per payment step
    // The key is a fixed prefix plus the upgrade type's name. The lookup must yield the very
    // object the zone writes to, otherwise payments would be missing from the save.
    auto* record = SaveController::GetSaveObject<BuyingPointSave>("Upgrade Purchase Point:PierBoat1_1");
    EXPECT_EQ(record, zone->GetSave());
    EXPECT_EQ(record->value, zone->AmountSpent());

    // Leaving stops it at once.
    Move(player, {10, 0, 0});
    Frames(1);
    // Taken after the frame in which the exit is noticed, so the five frames that follow must add
    // nothing to it.
    int left = zone->AmountSpent();
    EXPECT_FALSE(zone->IsSpending());
    EXPECT_FALSE(zone->IsBuyingPointActivated());
    EXPECT_EQ(zone->fadeImage->transform().localScale(), engine::Vector3(0.0f));
    Frames(5);
    EXPECT_EQ(zone->AmountSpent(), left);
}

// A switched-off trigger reports no exit; the zone must still stop charging the player in it,
// and take up again, once a frame, when it comes back under the player.
TEST_F(PurchaseZoneTest, AZoneSwitchedOffUnderThePlayerStopsCharging) {
    // Each case pairs a way of switching the zone off with the call that undoes it. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*off)(UpgradePurchaseZoneBehavior&);
        void (*on)(UpgradePurchaseZoneBehavior&);
    };
    const Case cases[] = {
        {"object deactivated", [](UpgradePurchaseZoneBehavior& z) { z.gameObject().SetActive(false); },
         [](UpgradePurchaseZoneBehavior& z) { z.gameObject().SetActive(true); }},
        {"parent deactivated", [](UpgradePurchaseZoneBehavior& z) { z.transform().parent()->gameObject().SetActive(false); },
         [](UpgradePurchaseZoneBehavior& z) { z.transform().parent()->gameObject().SetActive(true); }},
        {"hidden at once", [](UpgradePurchaseZoneBehavior& z) { z.Hide(true); },
         [](UpgradePurchaseZoneBehavior& z) { z.Show(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, since the check on the remaining money below counts down from
        // 1000.
        SetMoney(1000);
        engine::GameObject* pier = engine::GameObject::Create("Pier");
        UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierWorkers1_1);  // 5 a frame
        // The parent exists so that one case can switch the zone off from above without touching
        // the zone's own active flag.
        zone->transform().SetParent(&pier->transform());
        TestPlayer* player = MakePlayer({0, 0, 0});
        Frames(2);
        ASSERT_GT(zone->AmountSpent(), 0);

        c.off(*zone);
        const int spent = zone->AmountSpent();
        // At 5 a frame the price of 1000 is reached in 200 frames, so a zone that went on charging
        // would have completed its purchase by now and raised the level.
        Frames(300);  // longer than the zone takes to fill
        EXPECT_EQ(zone->AmountSpent(), spent);
        EXPECT_EQ(Money(), 1000 - spent);
        EXPECT_EQ(workers.UpgradeLevel(), 0);
        // The player's list must be emptied as well: an entry left behind would be charged again,
        // or doubled once the zone returns.
        EXPECT_TRUE(player->buying.BuyingPoints().empty());
        EXPECT_FALSE(zone->IsSpending());

        c.on(*zone);
        Frames(2);
        // Two frames at 5 make 10. Had the player been entered twice, the same two frames would
        // have taken 20.
        EXPECT_EQ(zone->AmountSpent(), spent + 10) << "charged once a frame again";

        engine::Destroy(pier);
        engine::Destroy(&player->gameObject());
        Frames(1);
        // The next case pays into the same record.
        SaveController::GetSaveObject<BuyingPointSave>("Upgrade Purchase Point:PierWorkers1_1")->Reset();
    }
}

TEST_F(PurchaseZoneTest, ARunningPlayerIsNotChargedUntilItStops) {
    SetMoney(1000);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierWorkers1_1);
    // Starts at x = 8, clear of the zone, which reaches from -1 to 1, so that the entry itself
    // happens while running.
    TestPlayer* player = MakePlayer({8, 0, 0});
    player->running = true;
    Frames(1);
    Move(player, {0, 0, 0});
    Frames(10);
    EXPECT_EQ(zone->AmountSpent(), 0);
    // The running player is on the zone's books although nothing is charged, so stopping is enough
    // to begin payment and no new entry is needed.
    EXPECT_EQ(player->buying.BuyingPoints().size(), 1u);
    player->running = false;
    Frames(1);
    EXPECT_EQ(zone->AmountSpent(), 5);  // ceil(1000 / 200)
    // Once activated it keeps taking money while the player walks inside it.
    player->running = true;
    Frames(2);
    // The first 5 plus two running frames at 5 each. Running blocks the start of a payment, not
    // one already under way.
    EXPECT_EQ(zone->AmountSpent(), 15);
}

// 150, of which 60 are paid before a restart: 90 are left afterwards.
TEST_F(PurchaseZoneTest, PartialPaymentSurvivesASaveAndReload) {
    SetMoney(60);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1);
    MakePlayer({0, 0, 0});
    // Money runs out after 60 payments of 1; the ten extra frames show that an empty purse adds
    // nothing and does not push the balance below zero.
    Frames(70);
    EXPECT_EQ(zone->AmountSpent(), 60);
    EXPECT_EQ(Money(), 0);

    SaveAndRestart();
    // The restart needs a controller again before a zone is set up, because Init looks up the
    // upgrade behind the type.
    StartUpgrades();
    // Placed at x = 30, away from the spot where the player was put, so nothing but the saved
    // record can account for the amount left.
    UpgradePurchaseZoneBehavior* again = MakeZone(UpgradeType::PierBoat1_1, {30, 0, 0});
    EXPECT_EQ(again->AmountLeft(), 90);
    EXPECT_EQ(Text(*again), "90");
    EXPECT_FALSE(again->IsBought());
}

// Saved while the zone was hiding after a purchase: the level has risen, the record still says
// bought with the old price paid. The zone starts the next stage from nothing.
TEST_F(PurchaseZoneTest, ARecordSavedDuringThePurchaseHideStartsTheNextStageClean) {
    // Planted before MakeZone, so that Init meets a record left over from the previous stage: 150
    // paid, marked as bought, with the level already at 1.
    auto* record = SaveController::GetSaveObject<BuyingPointSave>("Upgrade Purchase Point:PierBoat1_1");
    record->value = 150;
    record->isBought = true;
    ship.SetUpgradeLevel(1);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1);
    EXPECT_EQ(zone->Cost(), 900);
    EXPECT_EQ(zone->AmountLeft(), 900);
    EXPECT_FALSE(zone->IsBought());
    SetMoney(10);
    TestPlayer* player = MakePlayer({0, 0, 0});
    // A price of 900 asks for 4.5 a frame, rounded up to 5, so the 10 held are gone in two frames
    // and the third finds nothing.
    Frames(3);
    EXPECT_EQ(zone->AmountSpent(), 10);
    // The stale bought flag must not be taken for a new purchase, which would have raised the
    // level to 2 without payment.
    EXPECT_EQ(ship.UpgradeLevel(), 1);
    EXPECT_EQ(player->buying.BuyingPoints().size(), 1u);
}

TEST_F(PurchaseZoneTest, PayingTheRestBuysOneStageAndTheZoneComesBackWithTheNextPrice) {
    // One short of the price of 150, so a single payment completes the stage.
    SaveController::GetSaveObject<BuyingPointSave>("Upgrade Purchase Point:PierBoat1_1")->value = 149;
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1, {0, 0, 0}, false);
    std::vector<std::string> order;
    // Starts at a value no level can have, so a handler that was not called cannot pass for one
    // that saw level 0.
    int levelSeenFirst = -1;
    // Subscribed before the zone's own handler (as the seaport does): sees the old level.
    zone->OnBought += [&] {
        order.push_back("bought");
        levelSeenFirst = ship.UpgradeLevel();
    };
    // Handlers run in the order they were added: the test's own comes first and still sees the old
    // level, then the zone's handler raises it.
    zone->Init(UpgradeType::PierBoat1_1);
    zone->Init();  // set up again (zones are reused): still one purchase per payment
    EXPECT_EQ(Text(*zone), "1");
    // Added after Init, unlike the bought handler, because its place among the listeners does not
    // matter to this test.
    ship.OnUpgraded += [&] { order.push_back("upgraded"); };
    zone->OnRespawned += [&] { order.push_back("respawned"); };

    SetMoney(5);
    TestPlayer* player = MakePlayer({0, 0, 0});
    // One frame covers entry, payment, purchase, hide and respawn, as this zone has no animator to
    // hold the hide back.
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"bought", "upgraded", "respawned"}));
    EXPECT_EQ(levelSeenFirst, 0);
    EXPECT_EQ(ship.UpgradeLevel(), 1);
    // Just the missing 1 is taken from the 5. The rest must not flow into the next stage within
    // the same frame.
    EXPECT_EQ(Money(), 4);
    // Back for stage 2, its record reset.
    EXPECT_TRUE(zone->gameObject().activeSelf());
    EXPECT_EQ(zone->Cost(), 900);
    EXPECT_EQ(zone->AmountSpent(), 0);
    EXPECT_FALSE(zone->IsBought());
    EXPECT_EQ(Text(*zone), "900");
    EXPECT_FALSE(zone->IsFinished());
    EXPECT_TRUE(player->buying.BuyingPoints().empty());  // let go with the stage just sold
    // A player who stays where it stood is taken in again and pays towards the next stage.
    Frames(5);
    EXPECT_EQ(player->buying.BuyingPoints().size(), 1u);
    // The new stage asks for 5 a frame, but 4 is all that is held, so 4 is what goes in.
    EXPECT_EQ(zone->AmountSpent(), 4);
    EXPECT_EQ(Money(), 0);
    // Still the three events of the first sale: the later payment brought neither a purchase nor a
    // respawn.
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(PurchaseZoneTest, TheLastStageHidesTheZoneForGood) {
    SetMoney(500);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::GameProgress);
    int bought = 0, respawned = 0;
    zone->OnBought += [&] { ++bought; };
    zone->OnRespawned += [&] { ++respawned; };
    MakePlayer({0, 0, 0});
    // The price of 100 is met at 1 a frame, so 150 frames leave about 50 in which a respawn would
    // show up.
    Frames(150);
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(respawned, 0);
    EXPECT_EQ(progress.UpgradeLevel(), 1);
    EXPECT_TRUE(zone->IsFinished());
    EXPECT_FALSE(zone->gameObject().activeSelf());
    // Checked apart from the object's active flag, so the trigger is known to be off in its own
    // right.
    EXPECT_FALSE(zone->trigger->enabled());
    // 500 less the price of 100; the zone takes nothing after its last stage.
    EXPECT_EQ(Money(), 400);
    Frames(20);
    EXPECT_FALSE(zone->gameObject().activeSelf());
    EXPECT_EQ(Money(), 400);

    // A zone set up for a finished upgrade hides at once.
    UpgradePurchaseZoneBehavior* other = MakeZone(UpgradeType::GameProgress, {20, 0, 0});
    EXPECT_FALSE(other->gameObject().activeSelf());
}

TEST_F(PurchaseZoneTest, RunningOutOfMoneyShowsTheNotEnoughLabel) {
    SetMoney(30);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1);
    MakePlayer({0, 0, 0});
    int frames = 0;
    while (Money() > 0 && frames++ < 100) Frames(1);
    // The loop above is capped at 100 frames, so this separates money that ran out from a loop
    // that gave up.
    ASSERT_EQ(Money(), 0);
    Frames(1);  // no money: spending stops, the label fades in
    EXPECT_FALSE(zone->IsSpending());
    // The waits add up from the frame in which spending stopped: at 0.1 s the fade is partway, and
    // by 0.5 s it is complete.
    Seconds(0.1f);
    EXPECT_GT(zone->NotEnoughAlpha(), 0.0f);
    EXPECT_LT(zone->NotEnoughAlpha(), 1.0f);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(zone->NotEnoughAlpha(), 1.0f);
    Seconds(0.8f);  // 1.3 s: still held
    EXPECT_FLOAT_EQ(zone->NotEnoughAlpha(), 1.0f);
    Seconds(0.4f);  // 1.7 s: faded out
    EXPECT_FLOAT_EQ(zone->NotEnoughAlpha(), 0.0f);
    EXPECT_EQ(zone->AmountSpent(), 30);
}

TEST_F(PurchaseZoneTest, ZonesEnteredTogetherArePaidInOrderOfEntry) {
    UpgradePurchaseZoneBehavior* a = MakeZone(UpgradeType::PierBoat1_1);     // 1 a frame
    UpgradePurchaseZoneBehavior* b = MakeZone(UpgradeType::PierWorkers1_1);   // 5 a frame
    // Used on its own, with no player object and no colliders, so the order of entry is set by
    // these calls and not by trigger events.
    PlayerBuying buying;
    buying.EnterBuyingPoint(*b);
    buying.EnterBuyingPoint(*a);
    // Enough for exactly two updates, as both zones together take 5 + 1 = 6.
    SetMoney(12);
    buying.Update(false);
    EXPECT_EQ(b->AmountSpent(), 5);
    EXPECT_EQ(a->AmountSpent(), 1);
    buying.Update(false);
    EXPECT_EQ(b->AmountSpent(), 10);
    EXPECT_EQ(a->AmountSpent(), 2);
    EXPECT_EQ(Money(), 0);
    // Although the balance is already 0, the zone still counts as spending; it is the next update,
    // finding no money, that stops it.
    EXPECT_TRUE(b->IsSpending());
    buying.Update(false);  // nothing left: both stop
    EXPECT_FALSE(a->IsSpending());
    EXPECT_FALSE(b->IsSpending());
    EXPECT_EQ(b->AmountSpent(), 10);

    // Less than a frame's share: all of it goes into the first zone, and the walk stops.
    SetMoney(3);
    buying.Update(false);
    // The zone wants 5 and gets the 3 that are held, going from 10 to 13. The second zone stays at
    // 2 even though its share would be just 1.
    EXPECT_EQ(b->AmountSpent(), 13);
    EXPECT_EQ(a->AmountSpent(), 2);
    EXPECT_EQ(Money(), 0);
}

TEST_F(PurchaseZoneTest, APurchaseRumblesOnceAndThePaymentTicksDoNot) {
    // Haptics keeps its state in statics, so it is reset at both ends to keep counts from passing
    // between tests.
    engine::Haptics::Reset();
    PlayerBuying buying;
    SetMoney(100000);
    int ticks = 0;
    for (bool vibration : {true, false}) {
        engine::Haptics::SetEnabled(vibration);
        // The second pass takes another upgrade, so it starts from an unpaid record and a full
        // price.
        UpgradePurchaseZoneBehavior* zone = MakeZone(vibration ? UpgradeType::PierBoat1_1 : UpgradeType::PierWorkers1_1);
        buying.EnterBuyingPoint(*zone);
        // No frame is stepped here, so the respawn that clears the bought flag has not run when
        // the loop looks at it. The cap of 1000 ends the loop if a purchase fails to come.
        for (int i = 0; i < 1000 && !zone->IsBought(); ++i, ++ticks) buying.Update(false);
        ASSERT_TRUE(zone->IsBought());
    }
    // The two zones take about 150 and 200 updates. One pulse over all of these shows that
    // payments themselves are silent.
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(engine::Haptics::playedCount(), 1) << "one pulse for the purchase; none with vibration off";
    engine::Haptics::Reset();
}

TEST_F(PurchaseZoneTest, CollidersWithoutThePlayerAreIgnored) {
    // There is money to spend, so an unpaid zone means that the collider was ignored and not that
    // funds were lacking.
    SetMoney(100);
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1);
    MakePlayer({0, 0, 0}, false);
    Frames(5);
    EXPECT_EQ(zone->AmountSpent(), 0);
    EXPECT_EQ(zone->Player(), nullptr);
}

TEST_F(PurchaseZoneTest, PracticeZoneStartsEmptyAtItsOwnPrice) {
    // Leaves an old payment of 40 under the same key, which InitEmpty has to discard; otherwise
    // the text below would read 60.
    SaveController::GetSaveObject<BuyingPointSave>("Tutorial dummy purchase zone")->value = 40;
    engine::GameObject* g = engine::GameObject::Create("Practice");
    // A plain zone with nothing but its text set: the base class has to work without trigger,
    // highlight or animator.
    auto* zone = g->AddComponent<PurchaseZoneBehavior>();
    zone->amountText = g->AddComponent<engine::TextMesh>();
    zone->InitEmpty(StringHash("Tutorial dummy purchase zone"), 100);
    EXPECT_EQ(zone->AmountSpent(), 0);
    EXPECT_EQ(zone->Cost(), 100);
    EXPECT_EQ(Text(*zone), "100");
    zone->InitEmpty(StringHash("Tutorial dummy purchase zone"), -1);  // keeps the price
    EXPECT_EQ(zone->Cost(), 100);
    // A plain zone hides for good at the end of its hide.
    zone->Hide(false);
    // No frame is stepped in between: without an animator the hide completes inside the call, even
    // when it was not asked to be immediate.
    EXPECT_FALSE(g->activeSelf());
}

// Showing and hiding use different distances, so a player standing near the border does not make
// the preview flicker. Here 14.9 turns it on, 15.05 leaves it on and 15.2 turns it off.
TEST_F(PurchaseZoneTest, PreviewShowsNearAndHidesFar) {
    ship.SetUpgradeLevel(1);  // stage 2 on sale, which has a preview
    UpgradePurchaseZoneBehavior* zone = MakeZone(UpgradeType::PierBoat1_1);
    engine::GameObject& preview = zone->previewSpriteRenderer->gameObject();
    TestPlayer* player = MakePlayer({40, 0, 0});
    Frames(2);
    EXPECT_FALSE(preview.activeSelf());
    Move(player, {14.9f, 0, 0});
    Frames(1);
    EXPECT_TRUE(preview.activeSelf());
    // Gives the preview time to grow to its full size before the scale is measured.
    Seconds(0.5f);
    EXPECT_NEAR(preview.transform().localScale().x, 1.0f, 1e-4f);
    Move(player, {15.05f, 0, 0});  // inside the gap: no change
    Frames(3);
    EXPECT_TRUE(zone->IsPreviewActive());
    Move(player, {15.2f, 0, 0});
    Frames(1);
    EXPECT_FALSE(zone->IsPreviewActive());
    // The flag drops in the frame of the move; the object is checked after half a second, which
    // leaves the closing animation time to finish.
    Seconds(0.5f);
    EXPECT_FALSE(preview.activeSelf());
    EXPECT_EQ(zone->previewSpriteRenderer->sprite, "sprites/ship3.png");
}

TEST_F(PurchaseZoneTest, ShippedTemplateLoads) {
    // Created before the template is loaded, so that errors raised while loading count towards the
    // total at the end.
    engine::LogCapture log;
    engine::GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/economy/purchase_zone.json"));
    ASSERT_NE(g, nullptr);
    auto* zone = g->GetComponent<UpgradePurchaseZoneBehavior>();
    ASSERT_NE(zone, nullptr);
    // These pointers are filled from the template's data, so a null here means that a reference in
    // the file did not resolve.
    EXPECT_NE(zone->amountText, nullptr);
    EXPECT_NE(zone->trigger, nullptr);
    EXPECT_NE(zone->notEnoughText, nullptr);
    EXPECT_NE(zone->previewSpriteRenderer, nullptr);
    // The zone must not switch itself off when hidden, since it has to come back with the next
    // stage.
    EXPECT_FALSE(zone->shouldDisableOnHide);
    EXPECT_TRUE(zone->AutoRespawnOn());
    EXPECT_EQ(zone->animator, g->GetComponent<engine::Animator>());
    zone->Init(UpgradeType::PierCar1_1);  // not registered: logged, hidden
    EXPECT_TRUE(log.Contains("[Perks]: Upgrade with type PierCar1_1 isn't registered!"));
    EXPECT_FALSE(g->activeSelf());
    // Exactly one error: the unregistered type is reported once, and loading the template added
    // none.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
}

// The authored zone pops out through its animation; the clip's end event finishes the hide.
TEST_F(PurchaseZoneTest, AuthoredZoneEndsItsLastHideThroughTheClipEvent) {
    engine::LogCapture log;
    engine::GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/economy/purchase_zone.json"));
    ASSERT_NE(g, nullptr);
    auto* zone = g->GetComponent<UpgradePurchaseZoneBehavior>();
    engine::Transform* visual = g->transform().Find("Visual");
    ASSERT_TRUE(zone && visual);
    zone->Init(UpgradeType::GameProgress);  // one stage left, costing 100
    // Plays the animated entrance, unlike the immediate Show in MakeZone; the wait below lets it
    // reach full size.
    zone->Show(false);
    Seconds(0.6f);
    EXPECT_NEAR(visual->localScale().x, 1.0f, 1e-3f);

    SetMoney(1000);
    TestPlayer* player = MakePlayer({0, 0, 0});
    Frames(2);
    EXPECT_EQ(zone->animator->GetCurrentStateName(), "Spending");
    // With the two frames above this makes 102, just over the 100 payments of 1. The purchase is
    // therefore done while its hide has barely begun.
    Frames(100);
    EXPECT_EQ(progress.UpgradeLevel(), 1);
    EXPECT_TRUE(g->activeSelf());  // still playing its hide
    Seconds(0.5f);
    EXPECT_FALSE(g->activeSelf());  // the last stage: gone for good
    EXPECT_TRUE(player->buying.BuyingPoints().empty());
    EXPECT_EQ(Money(), 900);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    // Warnings count too, so an animation state or event that does not match the zone's code would
    // fail the test if it is logged.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
}

TEST_F(PurchaseZoneTest, AuthoredZoneRespawnsAfterItsHideAnimation) {
    engine::GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/economy/purchase_zone.json"));
    auto* zone = g->GetComponent<UpgradePurchaseZoneBehavior>();
    zone->Init(UpgradeType::PierBoat1_1);
    int respawned = 0;
    zone->OnRespawned += [&] { ++respawned; };
    // Exactly the price of the first stage, so nothing is left to flow into the next one after the
    // respawn.
    SetMoney(150);
    MakePlayer({0, 0, 0});
    Frames(152);
    EXPECT_EQ(ship.UpgradeLevel(), 1);
    // The level has already risen while the zone is still playing its hide: the sale does not wait
    // for the animation, the respawn does.
    EXPECT_EQ(respawned, 0);
    Seconds(0.4f);
    EXPECT_EQ(respawned, 1);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(zone->Cost(), 900);
    Seconds(0.6f);
    EXPECT_NEAR(g->transform().Find("Visual")->localScale().x, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace economy_test

namespace economy_test {
namespace {

// What the tag pictures for each stage: the crew member a workers stage brings, a bigger
// ship or truck, a new pier, the next harbour.
TEST_F(PurchaseZoneTest, EachStageIsPicturedByWhatItBrings) {
    // A local crew upgrade with real worker lists, because its picture comes from comparing a
    // stage's workers with those of the stage before.
    PierWorkersUpdate crew;
    crew.upgradeType = UpgradeType::PierWorkers1_1;
    using W = WorkerType;
    // Neighbouring stages differ by one worker. From {Simple, Simple} to {Trolley, Simple} the
    // newcomer is the trolley, so level 3 is pictured by it. The loop variable hides the fixture
    // member of the same name.
    for (std::vector<W> workers : std::vector<std::vector<W>>{{W::Idle, W::Idle},
                                                                 {W::Simple, W::Idle},
                                                                 {W::Simple, W::Simple},
                                                                 {W::Trolley, W::Simple},
                                                                 {W::Trolley, W::Forklift},
                                                                 {W::Trolley, W::Forklift, W::Drone}}) {
        crew.upgrades.emplace_back();
        crew.upgrades.back().workers = workers;
    }
    // These are not in the database: StageIconSprite is static and works from the upgrade it is
    // given. Their types belong to different piers, while the picture goes by the kind of upgrade.
    SimpleUpgrade seaport, car, boat, speed;
    Stages(seaport, UpgradeType::SeaportProgress1, {0, 100});
    Stages(car, UpgradeType::PierCar1_2, {0, 100});
    Stages(boat, UpgradeType::PierBoat1_3, {0, 100});
    struct Case {
        const BaseUpgrade* upgrade;
        int level;
        const char* icon;   // under sprites/upgrades/, "" for none
    };
    // The crew has levels 0 to 5, so level 6 lies past the end and -1 before the start; both must
    // give no picture rather than read outside the list.
    const Case cases[] = {
        {&crew, 1, "worker"},   {&crew, 2, "worker"}, {&crew, 3, "trolley"}, {&crew, 4, "forklift"},
        {&crew, 5, "drone"},    {&seaport, 1, "pier"}, {&car, 1, "truck"},   {&boat, 1, "ship"},
        {&progress, 1, "harbour"}, {&crew, 6, ""},    {&boat, -1, ""},
    };
    for (const Case& c : cases) {
        const std::string sprite = UpgradePurchaseZoneBehavior::StageIconSprite(*c.upgrade, c.level);
        const std::string expected = *c.icon ? std::string("sprites/upgrades/") + c.icon + ".png" : std::string();
        EXPECT_EQ(sprite, expected) << UpgradeTypeName(c.upgrade->GetUpgradeType()) << " " << c.level;
        if (!sprite.empty()) {
            // The name alone is not enough: a picture that is missing from the assets folder fails
            // here as well.
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(PORTIVO_ASSETS_DIR) / sprite)) << sprite;
        }
    }
}

// The shipped tag shows the picture of the stage on sale and changes it with the stage; its
// price shrinks to stay inside the frame, and short prices keep the authored size.
TEST_F(PurchaseZoneTest, TheShippedTagShowsTheNextStageAndKeepsItsPriceInsideTheFrame) {
    engine::GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/economy/purchase_zone.json"));
    auto* zone = g ? g->GetComponent<UpgradePurchaseZoneBehavior>() : nullptr;
    ASSERT_TRUE(zone && zone->stageIcon && zone->amountText);
    // The same zone is set up for one type after another, so the picture has to be replaced and
    // not kept from the first Init.
    zone->Init(UpgradeType::PierBoat1_1);
    EXPECT_EQ(zone->stageIcon->sprite, "sprites/upgrades/ship.png");
    zone->Init(UpgradeType::GameProgress);
    EXPECT_EQ(zone->stageIcon->sprite, "sprites/upgrades/harbour.png");

    engine::Transform* ground = g->transform().Find("Visual/Ground");
    ASSERT_NE(ground, nullptr);
    const float frame = ground->localScale().x;
    EXPECT_LE(zone->amountMaxWidth, frame - 0.3f);   // a margin inside the frame on both sides
    // Read after two Inits whose prices, 150 and 100, have three digits and so leave the authored
    // size as it was.
    const float authored = zone->amountText->characterSize;
    // Runs from three digits up to a value just below the int limit of 2147483647.
    for (int price : {100, 999, 1250, 9990, 91100, 888000, 1250000, 2140000000}) {
        // Index 1 is the stage on sale at level 0; Init afterwards picks up the changed price.
        workers.upgrades[1].price = price;
        zone->Init(UpgradeType::PierWorkers1_1);
        EXPECT_EQ(zone->stageIcon->sprite, "sprites/upgrades/worker.png");
        const std::string shown = zone->amountText->text;
        EXPECT_LE(zone->amountText->Width(), zone->amountMaxWidth + 1e-4f) << shown;
        EXPECT_LE(zone->amountText->characterSize, authored) << shown;
        if (shown.size() <= 3) {
            EXPECT_FLOAT_EQ(zone->amountText->characterSize, authored) << shown;
        }
    }
}

}  // namespace
}  // namespace economy_test
