/*
 * Piers built from the real template are run through sailing, loading, upgrades, reloads and
 * reuse, with time moved on frame by frame. Components bound to the events of a ship or truck
 * count what is reported, StepUntil waits on those counts, and the tests then compare positions,
 * cargo, money and records. An upgrade replaces the ship or truck and Clear removes both, so
 * pointers and watchers have to be taken again afterwards. Fakes for the workers, coffee point,
 * camera and chest take the place of other modules.
 */
#include <chrono>
#include <thread>
#include "tests/game/pier/pier_fixture.h"

#include <algorithm>
#include <set>

namespace pier_test {
namespace {

constexpr float SAIL = 5.0f;  // 100 units at 20 units a second

// One counter class serves both: ships report Emptied, trucks report Gone, and a count that is not
// bound stays 0. It is a component, like the other targets given to engine::Bind here.
class CountingObject : public engine::Component {
public:
    int arrived = 0, departed = 0, emptied = 0, gone = 0;
    void Arrived() { ++arrived; }
    void Departed() { ++departed; }
    void Emptied() { ++emptied; }
    void Gone() { ++gone; }
};

// The watcher sits on an object of its own, so it can still be read when the ship is destroyed.
// Events raised before this call, such as those during Init, are not counted.
CountingObject* Watch(ShipBehavior& ship) {
    auto* w = GameObject::Create("Ship Watch")->AddComponent<CountingObject>();
    ship.OnArrived += engine::Bind(w, &CountingObject::Arrived);
    ship.OnDeparted += engine::Bind(w, &CountingObject::Departed);
    ship.OnEmptied += engine::Bind(w, &CountingObject::Emptied);
    return w;
}

CountingObject* Watch(CarBehavior& car) {
    auto* w = GameObject::Create("Car Watch")->AddComponent<CountingObject>();
    car.OnArrived += engine::Bind(w, &CountingObject::Arrived);
    car.OnDeparted += engine::Bind(w, &CountingObject::Departed);
    car.OnGone += engine::Bind(w, &CountingObject::Gone);
    return w;
}

bool Near(const Vector3& a, const Vector3& b, float eps = 0.01f) { return engine::math::Distance(a, b) <= eps; }

// Fish and Box are the two kinds listed in the fixture's stage; another kind on board would mean
// that the load did not come from there.
void ExpectFullOfPierKinds(ShipBehavior& ship) {
    for (ResourcePileBehavior* pile : PierTest::Piles(ship)) {
        ASSERT_NE(pile, nullptr);
        EXPECT_TRUE(pile->IsFull());
        for (ResourceType t : pile->GetSnapShot()) EXPECT_TRUE(t == ResourceType::Fish || t == ResourceType::Box) << ToString(t);
    }
}

// ---- ship ----

TEST_F(PierTest, ShipSailsInLoadedAndReportsArrivalOnce) {
    PierBehavior* pier = MakePier(true);
    ASSERT_NE(pier, nullptr);
    ShipBehavior* ship = pier->Ship();
    ASSERT_NE(ship, nullptr);
    CountingObject* watch = Watch(*ship);

    EXPECT_TRUE(Near(ship->transform().position(), pier->ShipSpawnPosition()));
    EXPECT_FALSE(ship->IsAvailable());
    // The load is put on before the ship sails, so the counts match before the first step.
    EXPECT_EQ(ShipItems(*ship), ShipCapacity(*ship));
    ExpectFullOfPierKinds(*ship);
    // Three dock parts for the first ship; workers stand at the last one.
    for (size_t i = 0; i < pier->dockParts.size(); ++i) EXPECT_EQ(pier->dockParts[i]->gameObject().activeSelf(), i < 3) << i;
    // The dock parts are 18 long, counted from 0 outwards, so the middle of the third one lies at
    // -(3 * 18 - 9) = -45.
    EXPECT_TRUE(Near(pier->workerManager->localPosition(), Vector3(-45, 0, 0)));

    // About 4.9 s, a tenth short of the sailing time, so an arrival reported too early would show.
    Step(static_cast<int>((SAIL - 0.1f) * 60.0f));
    EXPECT_FALSE(ship->IsAvailable());
    EXPECT_EQ(watch->arrived, 0);
    ASSERT_TRUE(StepUntil([&] { return watch->arrived > 0; }, 1.0f));
    EXPECT_TRUE(ship->IsAvailable());
    EXPECT_TRUE(Near(ship->transform().position(), pier->ShipDockPosition()));
    EXPECT_TRUE(pier->bridges[0]->gameObject().activeSelf());
    Step(120);
    EXPECT_EQ(watch->arrived, 1);
}

// An emptied ship stays docked while insideList has an entry. Stepping off the deck is then what
// sends it away, in place of the last withdrawal.
TEST_F(PierTest, EmptiedShipLeavesOnlyWhenTheDeckIsClearAndComesBackRefilled) {
    PierBehavior* pier = MakePier(true);
    ShipBehavior* ship = pier->Ship();
    CountingObject* watch = Watch(*ship);
    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));

    MakePlayer(4);
    player->transform().SetPosition(pier->ShipDockPosition() + Vector3(-20, 0, 2));  // on deck, away from the zones
    // Trigger contacts are found while stepping, so the player counts as on board after these
    // frames, not at SetPosition.
    Step(2);
    ASSERT_EQ(ship->insideList.size(), 1u);

    Unload(*ship, ShipCapacity(*ship));
    EXPECT_EQ(watch->emptied, 1);
    Step(30);
    EXPECT_EQ(watch->departed, 0) << "a ship with someone on board stays";
    EXPECT_TRUE(ship->IsAvailable());

    player->transform().SetPosition(Vector3(10, 0, -10));
    Step(2);
    EXPECT_EQ(watch->departed, 1);
    EXPECT_FALSE(ship->IsAvailable());
    // Stepping in and out of a ship on its way out does not send it away again.
    auto* box = player->GetComponent<engine::BoxCollider>();
    ship->OnTriggerEnter(*box);
    ship->OnTriggerExit(*box);
    EXPECT_EQ(watch->departed, 1);

    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 2; }, 2 * SAIL + 1.5f));
    // Still 1: the ship came back with a full load, so it has no reason to leave.
    EXPECT_EQ(watch->departed, 1);
    EXPECT_TRUE(Near(ship->transform().position(), pier->ShipDockPosition()));
    EXPECT_EQ(ShipItems(*ship), ShipCapacity(*ship));
    ExpectFullOfPierKinds(*ship);
}

TEST_F(PierTest, ShipSailsTheDistanceAtTwentyUnitsASecond) {
    PierBehavior* pier = MakePier(true);
    ShipBehavior* ship = pier->Ship();
    const float distance = engine::math::Distance(pier->ShipSpawnPosition(), pier->ShipDockPosition());
    EXPECT_NEAR(distance, 100.0f, 0.01f);
    // Half of 5 s is 150 frames; the ship must then be more than 1 unit from both ends. Another
    // 152 frames make 302, just over the 300 it needs.
    Step(static_cast<int>(SAIL * 60.0f / 2.0f));
    const Vector3 half = ship->transform().position();
    EXPECT_FALSE(Near(half, pier->ShipSpawnPosition(), 1.0f));
    EXPECT_FALSE(Near(half, pier->ShipDockPosition(), 1.0f));
    Step(static_cast<int>(SAIL * 60.0f / 2.0f) + 2);
    EXPECT_TRUE(Near(ship->transform().position(), pier->ShipDockPosition()));
}

TEST_F(PierTest, ARemovedWorkerNoLongerKeepsTheShipDocked) {
    PierBehavior* pier = MakePier(true);
    ShipBehavior* ship = pier->Ship();
    CountingObject* watch = Watch(*ship);
    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));
    GameObject* worker = GameObject::Create("Worker");
    worker->layer = engine::Layers::NameToLayer("Worker");
    auto* box = worker->AddComponent<engine::BoxCollider>();
    // The handler is called directly, as if the worker had walked on board. No exit is reported
    // for it later, so RemoveWorker has to do what an exit would: it clears the entry and lets the
    // emptied ship go in the same call.
    ship->OnTriggerEnter(*box);
    Unload(*ship, ShipCapacity(*ship));
    Step(10);
    EXPECT_EQ(watch->departed, 0);
    ship->RemoveWorker(worker);  // e.g. it was retired for a vehicle
    EXPECT_EQ(watch->departed, 1);
    EXPECT_TRUE(ship->insideList.empty());
}

// ---- truck ----

TEST_F(PierTest, TruckPaysEveryItemAtItsPriceLeavesFullAndComesBackEmpty) {
    PierBehavior* pier = MakePier(true);
    CarBehavior* car = pier->Car();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->pile, nullptr);
    const int capacity = car->pile->Capacity();
    ASSERT_EQ(capacity, 12);
    CountingObject* watch = Watch(*car);
    EXPECT_TRUE(car->IsAvailable());
    EXPECT_TRUE(Near(car->transform().position(), pier->CarPartPosition()));

    // Two more items than the bed holds: those two are moved (and paid) while the truck is away.
    PlayerStorageBehavior* stack = MakePlayer(capacity + 2);
    std::vector<ResourceType> carried;
    // Boxes are numbers 0, 3, 6, 9 and 12, so 5 boxes and 9 fish go on the stack. The last one on,
    // number 13, is a fish.
    for (int i = 0; i < capacity + 2; ++i) {
        ResourceType t = (i % 3 == 0) ? ResourceType::Box : ResourceType::Fish;
        ResourceBehavior* item = ResourceManager::GetResource(t);
        ASSERT_TRUE(stack->Store(item));
        carried.push_back(t);
    }
    Step(30);
    // The stack is emptied from the top, so prices are counted from the end of `carried`:
    // priceOf(0) is item 13, a fish at 7, and priceOf(1) is item 12, a box at 3. The first twelve
    // come to 8 * 7 + 4 * 3 = 68.
    auto priceOf = [&](int fromTop) { return level.prices[carried[carried.size() - 1 - static_cast<size_t>(fromTop)]]; };
    int firstLoad = 0;
    for (int i = 0; i < capacity; ++i) firstLoad += priceOf(i);

    MoneyStackBehaviour* money = pier->MoneyPile();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Amount(), 0);
    // The zone is entered by a direct call, and the first item moves within it, before a frame is
    // stepped.
    pier->CarExtractor()->OnVisitorEnter(*player);
    EXPECT_EQ(money->Amount(), priceOf(0)) << "the first item moves and is paid at once";
    ASSERT_TRUE(StepUntil([&] { return watch->departed > 0; }, 5.0f));
    EXPECT_EQ(car->pile->CountAll(), capacity);
    EXPECT_EQ(money->Amount(), firstLoad);
    EXPECT_FALSE(car->IsAvailable());

    ASSERT_TRUE(StepUntil([&] { return watch->arrived > 0; }, 6.0f));
    EXPECT_EQ(watch->departed, 1);
    EXPECT_EQ(watch->gone, 1);
    EXPECT_TRUE(car->IsAvailable());
    // The last two went in while the truck was away, and were paid.
    EXPECT_EQ(car->pile->CountAll(), 2);
    // All 14 come to 9 * 7 + 5 * 3 = 78, that is 68 for the load that left and 10 for the two
    // moved during its absence.
    int all = 0;
    for (int i = 0; i < capacity + 2; ++i) all += priceOf(i);
    EXPECT_EQ(money->Amount(), all);
    EXPECT_TRUE(Near(car->transform().position(), pier->CarPartPosition()));
    EXPECT_TRUE(Near(car->visuals->localPosition(), Vector3(0.0f), 0.05f));
    EXPECT_EQ(car->uiIndicator->Text(), "2/12");
}

TEST_F(PierTest, PricesComeFromTheLevelOrAreOneWithoutIt) {
    struct Case {
        bool withLevel;
        ResourceType type;
        int expected;
    };
    // Three ways to a price: the level's entry (7), the level without one (1, from TestLevel) and
    // no level at all (1, from PierLevel).
    for (const Case& c : {Case{true, ResourceType::Fish, 7}, Case{true, ResourceType::Shoe, 1}, Case{false, ResourceType::Fish, 1}}) {
        IPierLevel::SetLive(c.withLevel ? &level : nullptr);
        EXPECT_EQ(PierLevel::GetResourceCost(c.type), c.expected) << ToString(c.type) << " with level " << c.withLevel;
    }
    PierBehavior* pier = MakePier(true);
    // The pier answers from its stage data instead, and gives -1, not 1, for a kind that is not
    // listed there.
    EXPECT_EQ(pier->GetResourceCost(ResourceType::Fish), 7);
    EXPECT_EQ(pier->GetResourceCost(ResourceType::Box), 3);
    EXPECT_EQ(pier->GetResourceCost(ResourceType::Shoe), -1);
}

// Arrive moves the root 100 units along x within the call, and two frames later it is back where
// it stood. The arrival itself is reported later, which is why availability is checked after the
// wait.
TEST_F(PierTest, ArriveLeavesTheTruckWhereItWasAfterTwoFramesAway) {
    PierBehavior* pier = MakePier(true);
    CarBehavior* car = pier->Car();
    const Vector3 at = car->transform().position();
    car->Arrive();
    EXPECT_FALSE(car->IsAvailable());
    EXPECT_TRUE(Near(car->transform().position(), at + Vector3(100, 0, 0)));
    Step(2);
    EXPECT_TRUE(Near(car->transform().position(), at));
    CountingObject* watch = Watch(*car);
    ASSERT_TRUE(StepUntil([&] { return watch->arrived > 0; }, 3.0f));
    EXPECT_TRUE(car->IsAvailable());
}

// ---- upgrades ----

TEST_F(PierTest, ShipUpgradeReplacesTheShipDockedAndFull) {
    PierBehavior* pier = MakePier(true);
    ShipBehavior* old = pier->Ship();
    CountingObject* watch = Watch(*old);
    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));
    // A Ref turns empty when its object is destroyed; the plain pointer `old` would still hold the
    // address.
    engine::Ref<ShipBehavior> oldRef(old);
    // Ten items are taken off so that a full new ship proves a fresh load and not a cargo carried
    // over.
    Unload(*old, 10);

    ShipBehavior* changed = nullptr;
    struct Sink : engine::Component {
        // Points at the local `changed`, so the test can compare the ship handed to the event with
        // what Ship() returns.
        ShipBehavior** out = nullptr;
        void Changed(ShipBehavior* s) { *out = s; }
    };
    auto* sink = GameObject::Create("Sink")->AddComponent<Sink>();
    sink->out = &changed;
    pier->OnShipChanged += engine::Bind(sink, &Sink::Changed);

    ships->UpgradeStage();  // what the ship zone does when its price is paid
    ShipBehavior* ship = pier->Ship();
    ASSERT_NE(ship, nullptr);
    EXPECT_NE(ship, old);
    EXPECT_EQ(changed, ship);
    EXPECT_TRUE(ship->IsAvailable());
    EXPECT_TRUE(Near(ship->transform().position(), pier->ShipDockPosition()));
    EXPECT_EQ(ship->PileComplexes().size(), 3u);
    EXPECT_EQ(ShipItems(*ship), ShipCapacity(*ship));
    ExpectFullOfPierKinds(*ship);
    EXPECT_TRUE(pier->bridges[1]->gameObject().activeSelf());

    // The exchange itself is done within UpgradeStage, but the old ship and gangway go away over
    // the next frames; 40 are allowed for that.
    Step(40);
    EXPECT_FALSE(oldRef) << "the old ship is destroyed";
    EXPECT_FALSE(pier->bridges[0]->gameObject().activeSelf()) << "the old gangway slid away";
    for (DockPartBehavior* part : pier->dockParts) EXPECT_TRUE(part->gameObject().activeSelf());
    // The workers move out with the dock: the middle of the fourth part is at -(4 * 18 - 9) = -63,
    // where the third was at -45.
    EXPECT_TRUE(Near(pier->workerManager->localPosition(), Vector3(-(4 * 18 - 9), 0, 0)));
    EXPECT_TRUE(Near(pier->workerManager->localScale(), Vector3(1.0f)));
    EXPECT_TRUE(pier->ShipUpgradePoint()->gameObject().activeSelf()) << "shown again for the last stage";
    // Its records: what is on board, no more.
    for (size_t i = 0; i < Piles(*ship).size(); ++i) {
        // If the new load were added to the entries of the old one, a record would be longer than
        // its pile.
        ResourcePileBehavior* pile = Piles(*ship)[i];
        ASSERT_NE(pile->save, nullptr);
        EXPECT_EQ(static_cast<int>(pile->save->storedResourcesList.size()), pile->CountAll()) << i;
    }
}

TEST_F(PierTest, TruckUpgradeReplacesTheTruckEmptyAtTheParkPoint) {
    PierBehavior* pier = MakePier(true);
    CarBehavior* old = pier->Car();
    engine::Ref<CarBehavior> oldRef(old);
    PlayerStorageBehavior* stack = MakePlayer(3);
    for (int i = 0; i < 3; ++i) stack->Store(ResourceManager::GetResource(ResourceType::Fish));
    Step(20);
    // One fish moves at once and is paid 7 by the old truck; the other two stay on the stack, and
    // the player stays in the zone.
    pier->CarExtractor()->OnVisitorEnter(*player);
    EXPECT_EQ(old->pile->CountAll(), 1);

    cars->UpgradeStage();
    CarBehavior* car = pier->Car();
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car, old);
    EXPECT_EQ(old->pile->CountAll(), 0) << "the old load is cleared, not moved";
    EXPECT_EQ(car->pile->CountAll(), 0);
    EXPECT_EQ(car->pile->Capacity(), 18);
    EXPECT_TRUE(Near(car->transform().position(), pier->CarPartPosition()));
    EXPECT_TRUE(car->IsAvailable());
    EXPECT_EQ(car->uiIndicator->Text(), "0/18");
    const int paid = pier->MoneyPile()->Amount();
    EXPECT_EQ(paid, 7);

    // The zone goes on with the two fish left, now into the new truck: 7 + 2 * 7 = 21.
    ASSERT_TRUE(StepUntil([&] { return car->pile->CountAll() == 2; }, 2.0f)) << "the zone now fills the new truck";
    Step(2);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(pier->MoneyPile()->Amount(), 21) << "each item is paid once, by the new truck";
}

TEST_F(PierTest, MostExpensiveNextStage) {
    struct Case {
        int workers, car, ship, expected;
    };
    auto* pier = GameObject::Create("Bare Pier")->AddComponent<PierBehavior>();
    UpgradeSavableObject level0;
    // The pier is given plain pointers, so the upgrades made for each case are kept alive here.
    std::vector<std::unique_ptr<BaseUpgrade>> keep;
    // A negative price stands for an upgrade at its last stage: it gets one stage, so level 0 has
    // no next one. Otherwise stage 1 carries the price asked for.
    auto make = [&](auto upgrade, int nextPrice) {
        upgrade->SetSave(&level0);
        upgrade->upgrades.resize(nextPrice < 0 ? 1 : 2);
        if (nextPrice >= 0) upgrade->upgrades[1].price = nextPrice;
        auto* raw = upgrade.get();
        keep.push_back(std::move(upgrade));
        return raw;
    };
    // The result is the dearest next stage, e.g. 700 out of 700, 200 and 100. If nothing is left
    // to buy, or the one stage left costs 0, the answer is 10000.
    for (const Case& c : {Case{300, 500, 500, 500}, Case{700, 200, 100, 700}, Case{100, 400, 200, 400},
                          Case{-1, -1, -1, 10000}, Case{-1, -1, 0, 10000}}) {
        pier->workersUpgrade = make(std::make_unique<PierWorkersUpdate>(), c.workers);
        pier->carUpgrade = make(std::make_unique<CarUpgrade>(), c.car);
        pier->shipUpgrade = make(std::make_unique<ShipUpgrade>(), c.ship);
        EXPECT_EQ(pier->GetTheMostExpenciveUpgradePrice(), c.expected) << c.workers << " " << c.car << " " << c.ship;
    }
}

// ---- saves ----

TEST_F(PierTest, PileRecordsRestoreAfterAReloadWithoutDoubling) {
    PierBehavior* pier = MakePier(true);
    CountingObject* watch = Watch(*pier->Ship());
    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));
    const int capacity = ShipCapacity(*pier->Ship());
    SaveController::ForceSave();  // the full load is on file...
    Unload(*pier->Ship(), 10);    // ...and then part of it is carried off
    std::vector<std::vector<ResourceType>> before;
    for (ResourcePileBehavior* p : Piles(*pier->Ship())) before.push_back(p->GetSnapShot());
    // The second save has to replace the longer lists of the first; were they added to, the reload
    // would bring back more than was on board.
    SaveController::ForceSave();

    // A restart: the world goes, the file is read again.
    pier->Clear();
    // Destroyed at once and not at the end of the frame, so that no old pile is left when the save
    // is reset.
    engine::DestroyImmediate(&pier->gameObject());
    SaveController::Reset();
    // With false the controller reads the file, so the cargo below comes from disk. The upgrades
    // are then initialised again to work on the new records.
    SaveController::Initialise(false);
    upgradesController->Initialise();

    engine::LogCapture log;
    pier = MakePier(true);
    ShipBehavior* ship = pier->Ship();
    CountingObject* again = Watch(*ship);
    EXPECT_TRUE(ship->IsAvailable()) << "a ship restored with cargo starts docked";
    EXPECT_TRUE(Near(ship->transform().position(), pier->ShipDockPosition()));
    EXPECT_TRUE(pier->bridges[0]->gameObject().activeSelf());
    EXPECT_EQ(ShipItems(*ship), capacity - 10);
    for (size_t i = 0; i < before.size(); ++i) {
        ResourcePileBehavior* pile = Piles(*ship)[i];
        // Multisets compare the kinds and their number but not the order within the pile.
        std::multiset<ResourceType> want(before[i].begin(), before[i].end()), got;
        for (ResourceType t : pile->GetSnapShot()) got.insert(t);
        EXPECT_EQ(got, want) << "pile " << i;
        EXPECT_EQ(pile->save->storedResourcesList.size(), before[i].size()) << "pile " << i;
        // The record's key is made from the text "Pier" and the pile's index, so a change to
        // either would leave cargo saved earlier unfound.
        EXPECT_EQ(pile->saveHash, StringHash(ShipBehavior::PileKeyText("Pier", static_cast<int>(i))));
    }
    Step(60);
    EXPECT_EQ(again->arrived, 0) << "no arrival for a ship that was already there";
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PierTest, ALevelChangeWithoutARestartKeepsWhatIsReallyOnBoard) {
    PierBehavior* pier = MakePier(true);
    CountingObject* watch = Watch(*pier->Ship());
    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));
    SaveController::ForceSave();  // the record's stored list is the full load
    Unload(*pier->Ship(), 10);
    const int left = ShipItems(*pier->Ship());

    // The level ends; the same pier object (pooled) builds the next level's ship.
    pier->Clear();
    Step(1);
    pier->SetUpgrades(UpgradeType::PierWorkers1_1, UpgradeType::PierCar1_1, UpgradeType::PierBoat1_1);
    pier->SetMoneyData(moneyData);
    // Init runs on the same live save, whose stored list still holds the full load from ForceSave.
    // The new ship must be filled from the current state, ten items fewer.
    pier->Init(&stage, true, false);
    EXPECT_EQ(ShipItems(*pier->Ship()), left) << "no cargo comes back from the old save";
}

// ---- opening ----

TEST_F(PierTest, ClosedPierIsLoweredAndOpenActivatesShipTruckAndZones) {
    PierBehavior* pier = MakePier(false);
    EXPECT_FALSE(pier->IsActive());
    EXPECT_EQ(pier->Ship(), nullptr);
    EXPECT_EQ(pier->Car(), nullptr);
    EXPECT_FLOAT_EQ(pier->pierTransform->localPosition().y, PierBehavior::CLOSED_HEIGHT);
    EXPECT_TRUE(pier->ClosedSign()->gameObject().activeSelf());
    EXPECT_FALSE(pier->MoneyPile()->gameObject().activeSelf());
    EXPECT_FALSE(pier->CarExtractor()->gameObject().activeSelf());
    for (auto* zone : {pier->CarUpgradePoint(), pier->ShipUpgradePoint(), pier->WorkersupgradePoint()})
        EXPECT_FALSE(zone->gameObject().activeSelf());
    for (engine::Collider* c : pier->navigationColliders) EXPECT_FALSE(c->enabled());

    // Ship and truck exist as soon as Open returns, but both start away from their places and are
    // not available yet.
    pier->Open(false);
    EXPECT_TRUE(pier->IsActive());
    ASSERT_NE(pier->Ship(), nullptr);
    ASSERT_NE(pier->Car(), nullptr);
    EXPECT_FALSE(pier->Ship()->IsAvailable()) << "the ship sails in";
    EXPECT_FALSE(pier->Car()->IsAvailable()) << "the truck drives in";
    EXPECT_TRUE(pier->MoneyPile()->gameObject().activeSelf());
    EXPECT_TRUE(pier->CarExtractor()->gameObject().activeSelf());
    for (auto* zone : {pier->CarUpgradePoint(), pier->ShipUpgradePoint(), pier->WorkersupgradePoint()})
        EXPECT_TRUE(zone->gameObject().activeSelf());
    for (engine::Collider* c : pier->navigationColliders) EXPECT_TRUE(c->enabled());
    EXPECT_TRUE(pier->coffeePointBehavior->activeSelf());

    // 32 frames, just over half a second, are enough for the deck to rise and the sign to go.
    Step(32);
    EXPECT_NEAR(pier->pierTransform->localPosition().y, 0.0f, 1e-4f);
    EXPECT_FALSE(pier->ClosedSign()->gameObject().activeSelf());
    CountingObject* carWatch = Watch(*pier->Car());
    CountingObject* shipWatch = Watch(*pier->Ship());
    ASSERT_TRUE(StepUntil([&] { return carWatch->arrived > 0; }, 3.0f));
    ASSERT_TRUE(StepUntil([&] { return shipWatch->arrived > 0; }, SAIL + 1.0f));
}

TEST_F(PierTest, ClearRemovesShipAndTruck) {
    PierBehavior* pier = MakePier(true);
    engine::Ref<ShipBehavior> ship(pier->Ship());
    engine::Ref<CarBehavior> car(pier->Car());
    pier->Clear();
    EXPECT_EQ(pier->Ship(), nullptr);
    EXPECT_EQ(pier->Car(), nullptr);
    // Clear drops the pointers at once, but the objects themselves are destroyed later, so a frame
    // is stepped before the Refs are expected to be empty.
    Step(1);
    EXPECT_FALSE(ship);
    EXPECT_FALSE(car);
}


TEST_F(PierTest, APierWithBrokenLevelDataRunsWithoutItsShipAndTruck) {
    engine::LogCapture log;
    stage.pierResources.push_back(Resource(ResourceType::Fish, 99));  // listed twice
    GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/pier/pier.json"));
    auto* pier = g->GetComponent<PierBehavior>();
    // Upgrades the registry does not know.
    pier->SetUpgrades(UpgradeType::PierWorkers1_5, UpgradeType::PierCar1_5, UpgradeType::PierBoat1_5);
    pier->SetMoneyData(moneyData);
    // The fixture's database holds three upgrades, none of them named above, so this pier finds no
    // stages for ship, truck or workers. It still has to open, and to log an error for the missing
    // ship and truck.
    pier->Init(&stage, false, false);
    pier->Open(false);
    Step(40);
    EXPECT_EQ(pier->Ship(), nullptr);
    EXPECT_EQ(pier->Car(), nullptr);
    EXPECT_TRUE(pier->IsActive());
    EXPECT_EQ(pier->GetResourceCost(ResourceType::Fish), 7) << "the first price of a kind listed twice stands";
    EXPECT_EQ(pier->resources.size(), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no ship template"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no car template"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "listed twice"));
    ships->UpgradeStage();  // another pier's upgrade: this one does not react
    cars->UpgradeStage();
    EXPECT_EQ(pier->Ship(), nullptr);
    pier->Clear();
    // With no upgrade found there is no next stage to price, so the fallback of 10000 comes back.
    EXPECT_EQ(pier->GetTheMostExpenciveUpgradePrice(), 10000);
}

// A stand-in for the workers' module: the manager on the pier's workers node and the coffee point.
class FakeWorkers : public engine::Component, public IPierWorkersManager {
public:
    // Starts with a value that no pier here sets, so the check on `type` shows that SetUpgrade was
    // called.
    UpgradeType type = UpgradeType::GameProgress;
    int inits = 0, clears = 0, boosts = 0, boostsEnded = 0;
    void SetUpgrade(UpgradeType t) override { type = t; }
    void Init(PierBehavior&) override { ++inits; }
    void Clear() override { ++clears; }
    void StartCoffeeEffect() override { ++boosts; }
    void CompleteCoffeeEffect() override { ++boostsEnded; }
    // 2 while the manager is set up and 0 after Clear, so a pier that reports 2 workers must have
    // asked this fake.
    int GetWorkersAmount() const override { return inits > clears ? 2 : 0; }
};
// Init shows the point itself, since the pier leaves it hidden until then. The two callbacks
// belong to the fake, so a test can invoke them as if a coffee effect had begun or ended.
class FakeCoffee : public engine::Component, public IPierCoffeePoint {
public:
    SimpleCallback started, completed;
    int inits = 0;
    void Init(PierBehavior&) override {
        ++inits;
        gameObject().SetActive(true);
    }
    SimpleCallback& EffectStarted() override { return started; }
    SimpleCallback& EffectCompleted() override { return completed; }
    bool IsEffectActive() const override { return false; }
};

TEST_F(PierTest, WorkersAndCoffeePointAreReachedThroughTheirSeams) {
    GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/pier/pier.json"));
    auto* pier = g->GetComponent<PierBehavior>();
    // The fakes stand in for the template's own workers manager.
    if (auto* real = FindInterface<IPierWorkersManager>(pier->workerManager->gameObject()))
        engine::Destroy(dynamic_cast<engine::Component*>(real));
    if (auto* real = FindInterface<IPierCoffeePoint>(*pier->coffeePointBehavior))
        engine::Destroy(dynamic_cast<engine::Component*>(real));
    // Destroy takes effect later, so a frame passes before the fakes are added; otherwise the pier
    // could find the real components first.
    Step(1);
    auto* crew = pier->workerManager->gameObject().AddComponent<FakeWorkers>();
    auto* coffee = pier->coffeePointBehavior->AddComponent<FakeCoffee>();
    for (int levelRun = 0; levelRun < 2; ++levelRun) {
        SCOPED_TRACE(levelRun == 0 ? "first level" : "the pier reused");
        pier->SetUpgrades(UpgradeType::PierWorkers1_1, UpgradeType::PierCar1_1, UpgradeType::PierBoat1_1);
        pier->SetMoneyData(moneyData);
        // The first run starts open; the second starts closed and gets its workers and coffee
        // point through Open, so both ways in are covered with the same fakes.
        pier->Init(&stage, levelRun == 0, false);
        if (levelRun == 1) {
            EXPECT_FALSE(pier->coffeePointBehavior->activeSelf()) << "a closed pier shows no coffee point";
            pier->Open(false);
        }
        EXPECT_EQ(crew->type, UpgradeType::PierWorkers1_1);
        EXPECT_EQ(crew->inits, levelRun + 1);
        EXPECT_EQ(pier->WorkersAmount(), 2);
        EXPECT_EQ(coffee->inits, levelRun + 1);
        // The pier listens to the effect after Init, and Clear has to undo that. A subscription
        // left over from the first run would answer too, making 3 boosts after the second run in
        // place of 2.
        coffee->started.Invoke();
        coffee->completed.Invoke();
        EXPECT_EQ(crew->boosts, levelRun + 1) << "one boost per effect, however often the point was set up";
        EXPECT_EQ(crew->boostsEnded, levelRun + 1);
        pier->Clear();
        EXPECT_EQ(crew->clears, levelRun + 1);
        Step(1);
    }
}

// ---- tutorials and the camera ----

// Holds the shows back until the test lets them run.
class HeldCamera : public IPierCamera {
public:
    // For n positions there are n + 1 callbacks: a show of two positions keeps c1, c2 and the end,
    // in that order.
    struct Show {
        std::vector<Vector3> positions;
        std::vector<SimpleHandler> callbacks;  // one per position, then the end
    };
    std::vector<Show> shows;
    bool busy = false;
    void ShowPosition(Vector3 p, float, SimpleHandler middle, SimpleHandler end) override {
        busy = true;
        shows.push_back({{p}, {std::move(middle), std::move(end)}});
    }
    void ShowTwoPositions(Vector3 p1, float, Vector3 p2, float, SimpleHandler c1, SimpleHandler c2, SimpleHandler end) override {
        busy = true;
        shows.push_back({{p1, p2}, {std::move(c1), std::move(c2), std::move(end)}});
    }
    bool IsAvailable() const override { return !busy; }
    // Runs the last show's callbacks in order and frees the camera.
    void Finish() {
        for (auto& c : shows.back().callbacks) c();
        busy = false;
    }
};

TEST_F(PierTest, TutorialUpgradesRunAtTheCameraStopsAndTheShipZoneWaitsForTheCamera) {
    HeldCamera camera;
    IPierCamera::SetLive(&camera);
    PierBehavior* pier = MakePier(true);
    CountingObject* watch = Watch(*pier->Ship());
    ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));
    struct Flag : engine::Component {
        int count = 0;
        void Hit() { ++count; }
    };
    auto* carDone = GameObject::Create("Car Done")->AddComponent<Flag>();
    auto* shipDone = GameObject::Create("Ship Done")->AddComponent<Flag>();
    pier->OnTutorCarUpgraded += engine::Bind(carDone, &Flag::Hit);
    pier->OnTutorShipUpgraded += engine::Bind(shipDone, &Flag::Hit);

    CarBehavior* oldCar = pier->Car();
    // Marks the next truck upgrade as the tutorial's, which adds a second stop at the level's
    // purchase zone.
    pier->SetTutorCarUpgrade();
    cars->UpgradeStage();
    ASSERT_EQ(camera.shows.size(), 1u);
    ASSERT_EQ(camera.shows[0].positions.size(), 2u);
    EXPECT_TRUE(Near(camera.shows[0].positions[1], level.PurchaseZonePosition()));
    EXPECT_EQ(pier->Car(), oldCar) << "nothing changes before the camera gets there";
    // At the first stop the truck is exchanged; the tutorial event waits for the second.
    camera.shows[0].callbacks[0]();
    EXPECT_NE(pier->Car(), oldCar);
    EXPECT_EQ(carDone->count, 0);
    camera.shows[0].callbacks[1]();
    EXPECT_EQ(carDone->count, 1);
    // The end callback is not run here, so the camera is freed by hand instead of by Finish.
    camera.busy = false;

    ShipBehavior* oldShip = pier->Ship();
    // Hidden first, so that its return can be seen; it must come back after the upgrade, but not
    // while the camera is busy.
    pier->ShipUpgradePoint()->Hide(true);
    ships->UpgradeStage();  // not the tutorial's: one stop
    ASSERT_EQ(camera.shows.size(), 2u);
    EXPECT_EQ(camera.shows[1].positions.size(), 1u);
    EXPECT_TRUE(Near(camera.shows[1].positions[0], pier->ShipDockPosition() + Vector3(-2, 2, -2)));
    EXPECT_EQ(pier->Ship(), oldShip);
    Step(30);
    EXPECT_FALSE(pier->ShipUpgradePoint()->gameObject().activeSelf()) << "the zone waits while the camera is busy";
    camera.Finish();
    EXPECT_NE(pier->Ship(), oldShip);
    Step(2);
    EXPECT_TRUE(pier->ShipUpgradePoint()->gameObject().activeSelf());
    EXPECT_EQ(shipDone->count, 0);
}

TEST_F(PierTest, TutorialDataChoosesWhatAPierStartsWith) {
    struct Case {
        const char* what;
        PierTutorialData data;
        bool ship, car, carZone, shipZone, workersZone, extractor, lowered, navigation;
    };
    PierTutorialData closed;
    PierTutorialData carOnly;
    carOnly.shouldSpawnOnen = true;
    carOnly.spawnCar = true;
    carOnly.spawnExtractor = true;
    PierTutorialData everything;
    everything.shouldSpawnOnen = everything.spawnCar = everything.spawnShip = everything.spawnWorkers = true;
    everything.spawnCarUpgradePoint = everything.spawnShipUpgradePoint = everything.spawnExtractor = true;
    // The last two columns: the pier is lowered when shouldSpawnOnen is off, while its navigation
    // colliders are on in all three cases.
    for (const Case& c : {Case{"closed for the tutorial", closed, false, false, false, false, false, false, true, true},
                          Case{"only a truck", carOnly, false, true, false, false, false, true, false, true},
                          Case{"everything", everything, true, true, true, true, true, true, false, true}}) {
        SCOPED_TRACE(c.what);
        // A new save for each case, so that no cargo or level from the previous one decides how
        // the pier starts.
        SaveController::InitClear();
        upgradesController->Initialise();
        GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/pier/pier.json"));
        auto* pier = g->GetComponent<PierBehavior>();
        // Has to be set before Init, which is called with `true` last to make it follow the data.
        // IsActive stays false in all three cases, even with everything spawned.
        pier->SetTutorialData(c.data);
        pier->SetUpgrades(UpgradeType::PierWorkers1_1, UpgradeType::PierCar1_1, UpgradeType::PierBoat1_1);
        pier->SetMoneyData(moneyData);
        pier->Init(&stage, false, true);
        EXPECT_FALSE(pier->IsActive());
        EXPECT_EQ(pier->Ship() != nullptr, c.ship);
        EXPECT_EQ(pier->Car() != nullptr, c.car);
        EXPECT_EQ(pier->CarUpgradePoint()->gameObject().activeSelf(), c.carZone);
        EXPECT_EQ(pier->ShipUpgradePoint()->gameObject().activeSelf(), c.shipZone);
        EXPECT_EQ(pier->WorkersupgradePoint()->gameObject().activeSelf(), c.workersZone);
        EXPECT_EQ(pier->CarExtractor()->gameObject().activeSelf(), c.extractor);
        EXPECT_EQ(pier->pierTransform->localPosition().y < -1.0f, c.lowered);
        for (engine::Collider* col : pier->navigationColliders)
            if (col->gameObject().activeInHierarchy()) {
                EXPECT_EQ(col->enabled(), c.navigation);
            }
        EXPECT_FALSE(pier->coffeePointBehavior->activeSelf()) << "no coffee point in a tutorial start";
        pier->Clear();
        engine::DestroyImmediate(g);
        Step(1);
    }
}

TEST_F(PierTest, ATruckSentAwayForGoodDoesNotComeBack) {
    struct Case {
        const char* what;
        bool whileAway;
    };
    for (const Case& c : {Case{"sent while parked", false}, Case{"sent while away", true}}) {
        SCOPED_TRACE(c.what);
        SaveController::InitClear();
        upgradesController->Initialise();
        PierBehavior* pier = MakePier(true);
        CarBehavior* car = pier->Car();
        CountingObject* watch = Watch(*car);
        // Depart can come while the truck stands at its place or in the middle of a trip begun by
        // Arrive. Both must end the same: one departure, gone once, no return.
        if (c.whileAway) {
            car->Arrive();
            Step(5);
            ASSERT_FALSE(car->IsAvailable());
        }
        car->Depart();
        // Away for good: gone once, never back.
        ASSERT_TRUE(StepUntil([&] { return watch->gone == 1; }, 6.0f));
        // Five more seconds, time enough for a truck on an ordinary trip to come back.
        Step(300);
        EXPECT_EQ(watch->gone, 1);
        EXPECT_EQ(watch->departed, 1);
        EXPECT_FALSE(car->IsAvailable());
        EXPECT_FALSE(car->extractor->IsActive()) << "its zone stays paused";
        pier->Clear();
        engine::DestroyImmediate(&pier->gameObject());
        Step(1);
    }
}

TEST_F(PierTest, APierReusedForTheNextLevelShowsItsSavedMoneyAgain) {
    PierBehavior* pier = MakePier(true);
    Step(1);  // the first frame binds the stack to its record
    pier->MoneyPile()->AddMoney(130);
    EXPECT_EQ(pier->MoneyPile()->GetSave(),
              SaveController::GetSaveObject<SimpleIntSave>(pier->MoneyStackKeyText()));
    pier->Clear();
    Step(1);
    pier->SetUpgrades(UpgradeType::PierWorkers1_1, UpgradeType::PierCar1_1, UpgradeType::PierBoat1_1);
    pier->SetMoneyData(moneyData);  // fresh, empty layers
    pier->Init(&stage, true, false);
    EXPECT_EQ(pier->MoneyPile()->Amount(), 130);
    // The amount comes from the record, so it could be right with no bills shown. The sum over the
    // layers proves that the stack was filled again after it got empty ones.
    int inLayers = 0;
    for (const auto& layer : pier->MoneyPile()->Layers()) inLayers += layer->Amount();
    EXPECT_EQ(inLayers, 130) << "the bills match the saved amount";
}

// ---- what the pier is made of ----

TEST_F(PierTest, TemplatesLoadCleanlyAndTheirDecksAreWalkable) {
    engine::LogCapture log;
    // No level registered: the stand-in rebuilds the scene's surface and the ship waits for it.
    IPierLevel::SetLive(nullptr);
    auto* surface = Build<engine::NavMeshSurface>("Surface", [](engine::NavMeshSurface&) {});
    PierBehavior* pier = MakePier(true);
    ASSERT_NE(pier, nullptr);
    CountingObject* watch = Watch(*pier->Ship());
    // The rebuild runs on a worker thread in real time while frames are stepped far faster, so
    // give it real time whenever it is building.
    bool ok = StepUntil([&] {
        if (surface->isBuilding()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return watch->arrived == 1;
    }, 60.0f);
    EXPECT_GE(engine::Time::time, SAIL + 0.5f) << "the arrival waits for the rebuild";
    ASSERT_TRUE(ok);
    EXPECT_TRUE(surface->hasData());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
    for (const auto& line : log.Lines())
        if (line.level >= engine::LogLevel::Warning) ADD_FAILURE() << line.text;

    struct Probe {
        const char* what;
        Vector3 at;
        bool walkable;
    };
    const Vector3 dock = pier->ShipDockPosition();
    // The dock probes aim at the middles of parts: the first at -9, the third at -45, the fifth at
    // -81. The first ship has three parts, so the fifth place must not be walkable.
    for (const Probe& p : {Probe{"quay", Vector3(16, 0, 8), true}, Probe{"deck, first part", Vector3(-9, 0, -2), true},
                           Probe{"deck, third part", Vector3(-45, 0, 2), true},
                           Probe{"ship deck", dock + Vector3(-6, 0, -3), true},
                           Probe{"fifth part, not built for this ship", Vector3(-81, 0, 0), false},
                           Probe{"open water", Vector3(-30, 0, -15), false}}) {
        engine::NavMeshHit hit;
        // The search radius of 0.6 is small, so a point over water does not pass by finding the
        // deck some way off.
        EXPECT_EQ(engine::NavMesh::SamplePosition(p.at, hit, 0.6f, engine::NavMesh::AllAreas), p.walkable) << p.what;
    }
}

class FakeChest : public engine::Component, public ITreasureChest {
public:
    int inits = 0, activations = 0, disables = 0;
    void Init() override { ++inits; }
    void Activate() override { ++activations; }
    // Detached first, so that the pooled chest is not destroyed together with the ship it hung on.
    void Disable() override {
        ++disables;
        transform().SetParent(nullptr);
        gameObject().SetActive(false);
    }
    static void Reflect(engine::TypeBuilder<FakeChest>&) {}
};

TEST_F(PierTest, ShipsCarryAChestByChanceOnceTheTutorialIsDone) {
    // The template names the component by text, so the type has to be registered before the pool
    // makes its copies.
    engine::ComponentRegistry::Register<FakeChest>("FakeChest");
    engine::Template chest;
    chest.path = "memory/chest.json";
    chest.root = {{"name", "Chest"}, {"components", {{{"type", "FakeChest"}}}}};
    ASSERT_NE(PoolManager::AddPool(PoolSettings("Treasure Chest", &chest, 2, true)), nullptr);

    struct Case {
        float chance;
        bool tutorialDone;
        bool chest;
    };
    // Chances of 0 and 1 leave nothing to the random draw. The middle case has a certain chest but
    // an unfinished tutorial, which must hold it back.
    for (const Case& c : {Case{0.0f, true, false}, Case{1.0f, false, false}, Case{1.0f, true, true}}) {
        SCOPED_TRACE(testing::Message() << "chance " << c.chance << ", tutorial done " << c.tutorialDone);
        stage.treasureSettings.treasureSpawnChance = c.chance;
        level.tutorialFinished = c.tutorialDone;
        // A fresh save: each case's ship starts at sea with nothing on record.
        SaveController::InitClear();
        upgradesController->Initialise();
        PierBehavior* pier = MakePier(true);
        ShipBehavior* ship = pier->Ship();
        auto* onBoard = dynamic_cast<FakeChest*>(ship->treasureRef.Get());
        EXPECT_EQ(onBoard != nullptr, c.chest);
        if (onBoard) {
            EXPECT_EQ(onBoard->inits, 1);
            // The chest hangs on the mount of one pile, and that pile alone is emptied below; the
            // ship's other cargo stays on board.
            ShipPileComplex* complex = ship->PileComplexes()[static_cast<size_t>(ship->treasurePileIndex)];
            EXPECT_EQ(onBoard->transform().parent(), &complex->transform().Find("Mount")->gameObject().transform());
            CountingObject* watch = Watch(*ship);
            ASSERT_TRUE(StepUntil([&] { return watch->arrived == 1; }, SAIL + 1.0f));
            auto* pile = dynamic_cast<ResourcePileBehavior*>(complex->Storage());
            while (!pile->IsEmpty()) pile->WithdrawFromTop()->gameObject().SetActive(false);
            EXPECT_EQ(onBoard->activations, 1) << "reachable once its pile is empty";
            // The obstacle is lifted once the pile is empty, so the way to the chest is free.
            EXPECT_FALSE(complex->navMeshObstacle->enabled());
        }
        pier->Clear();
        engine::DestroyImmediate(&pier->gameObject());
        Step(1);
    }
}

}  // namespace
}  // namespace pier_test
