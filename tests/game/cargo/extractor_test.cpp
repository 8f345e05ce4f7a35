/*
 * Checks the trigger zones that move cargo one item at a time, from a ship pile to a visitor's
 * stack and from the player's stack to a car. SetUp builds both piles, an empty player stack far
 * from the zones, and a log on each zone that records the extractions. A test then loads a stack,
 * teleports its carrier into a zone, runs frames of one fixed step and compares the logged times
 * with the contents at both ends. Moving a carrier has no effect by itself: the zone notices it in
 * the trigger pass of the next frame.
 */
#include "cargo_fixture.h"

#include "game/cargo/cargo_visitor.h"
#include "game/cargo/resource_extractor_behavior.h"

namespace cargo_test {
namespace {

// Stands in for a worker: a carrier with its own stack.
struct TestWorker : engine::Component, ICargoCarrier {
    // Null until MakeCarrier assigns it, and Storage() hands that null on unchanged.
    StorageBehavior* stack = nullptr;
    StorageBehavior* Storage() override { return stack; }
};

// Writes down when each item went through a zone.
struct ExtractionLog : engine::Component {
    // Parallel to items: entry i of both lists describes the same extraction, so both must be
    // appended together.
    std::vector<float> times;
    std::vector<ResourceBehavior*> items;
    void OnExtracted(ResourceBehavior* r) {
        times.push_back(engine::Time::time);
        items.push_back(r);
    }
};

class ExtractorTest : public CargoTest {
protected:
    void SetUp() override {
        CargoTest::SetUp();
        ship = Pile(Settings({2, 1, 2}, {1, 0.5f, 1}), "Ship Pile");     // 8 items
        car = Pile(Settings({2, 0.5f, 2}, {1, 0.5f, 1}, false), "Car");  // 4 items
        // Puts the car at the centre of its zone, 20 units from the ship zone.
        car->transform().SetPosition({0, 0, 20});

        player = MakeCarrier("Player", "Player", Settings({1, 1.5f, 1}, {1, 0.5f, 1}));  // 3 items
        PlayerCargo::SetStorage(player);

        shipZone = Zone<ResourcePileExtractorBehavior>("Ship Zone", {0, 0, 0}, [&](auto& z) { z.pile = ship; });
        carZone = Zone<PlayerStorageExtractorBehavior>("Car Zone", {0, 0, 20}, [&](auto& z) { z.destinationStorage = car; });
        log = carZone->gameObject().AddComponent<ExtractionLog>();
        carZone->OnResourceExtracted += engine::Bind(log, &ExtractionLog::OnExtracted);
        shipLog = shipZone->gameObject().AddComponent<ExtractionLog>();
        shipZone->OnResourceExtracted += engine::Bind(shipLog, &ExtractionLog::OnExtracted);
    }

    template <typename T, typename Setup>
    T* Zone(const std::string& name, Vector3 at, Setup&& setup) {
        // The object stays inactive until setup has filled in the pile or destination, so the zone
        // does not become active with those fields still unset.
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        g->layer = engine::Layers::NameToLayer("Extractor");
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // Reaches one unit to each side of the zone's position. With the zones 20 apart and
        // carriers parked at z = -50, nobody touches a zone until a test moves them.
        box->SetSize({2, 2, 2});
        T* zone = g->AddComponent<T>();
        setup(*zone);
        g->SetActive(true);
        return zone;
    }

    // A character far away with a capsule and a stack of its own.
    PlayerStorageBehavior* MakeCarrier(const std::string& name, const char* layer, ResourcePileData* data,
                                       TestWorker** worker = nullptr) {
        GameObject* g = GameObject::Create(name);
        g->layer = engine::Layers::NameToLayer(layer);
        g->transform().SetPosition({0, 0, -50});
        auto* capsule = g->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.4f);
        // The stack hangs under the body that owns the capsule, which is why MoveTo has to move
        // the stack's parent.
        auto* stack = Build<PlayerStorageBehavior>(name + " Stack", [&](PlayerStorageBehavior& s) { s.data = data; }, &g->transform());
        // Pass a worker pointer to get a body with a TestWorker on it. The player is made without
        // one.
        if (worker) {
            *worker = g->AddComponent<TestWorker>();
            (*worker)->stack = stack;
        }
        return stack;
    }

    // Keep n within the stack's capacity, because a refused Store is not reported here. Settling
    // afterwards ends the flights before the carrier visits a zone.
    void Load(StorageBehavior* s, int n) {
        for (int i = 0; i < n; ++i) s->Store(Item());
        Settle();
    }
    // Moves the whole carrier, capsule included. Moving just the stack would leave the capsule
    // behind and no zone would see a visitor.
    void MoveTo(StorageBehavior* stack, Vector3 at) { stack->transform().parent()->SetPosition(at); }
    // Frames of one fixed step each, so every frame runs the trigger pass.
    void Frames(int n) { Step(n, engine::Time::fixedDeltaTime); }

    ResourcePileBehavior* ship = nullptr;
    ResourcePileBehavior* car = nullptr;
    PlayerStorageBehavior* player = nullptr;
    ResourcePileExtractorBehavior* shipZone = nullptr;
    PlayerStorageExtractorBehavior* carZone = nullptr;
    ExtractionLog* log = nullptr;
    ExtractionLog* shipLog = nullptr;
};

// One item leaves on entry, the next 0.2 s later and the third 0.16 s after that, so the second
// wait is 0.8 times the first.
TEST_F(ExtractorTest, CarZoneTakesTheFirstItemAtOnceThenAccelerates) {
    Load(player, 3);
    MoveTo(player, {0, 0, 20});
    Frames(1);
    ASSERT_EQ(log->times.size(), 1u) << "the first item moves the moment the player enters";
    Frames(40);
    ASSERT_EQ(log->times.size(), 3u);
    // Extractions happen on frame boundaries, so a measured gap can be off by up to one step. The
    // extra 1e-3 absorbs float rounding.
    const float step = engine::Time::fixedDeltaTime + 1e-3f;
    EXPECT_NEAR(log->times[1] - log->times[0], 0.2f, step);
    EXPECT_NEAR(log->times[2] - log->times[1], 0.16f, step);
    EXPECT_EQ(car->CountAll(), 3);
    EXPECT_TRUE(player->IsEmpty());
    // An item becomes a child of the car when it lands, so the flights must end before the parents
    // are compared.
    Settle();
    for (ResourceBehavior* r : log->items) EXPECT_EQ(r->transform().parent(), &car->transform());
}

TEST_F(ExtractorTest, FullStackGetsNothingUntilItComesBackWithRoom) {
    ship->Fill({ResourceType::Box});
    Load(player, 3);
    MoveTo(player, {0, 0, 0});
    Frames(60);
    EXPECT_TRUE(shipLog->times.empty());
    // Deactivating the withdrawn item gives it back to the pool. The stack now holds two of three,
    // but the visitor entered while it was full, so nothing is waiting for the free slot.
    player->WithdrawFromTop()->gameObject().SetActive(false);  // room now, but no routine runs
    Frames(60);
    EXPECT_TRUE(shipLog->times.empty()) << "no routine restarts while the visitor stays";

    MoveTo(player, {0, 0, -50});
    // This frame lets the trigger pass see the visitor outside. Without it the two moves would
    // cancel out and no new entry would be noticed.
    Frames(1);
    MoveTo(player, {0, 0, 0});
    Frames(60);
    EXPECT_EQ(shipLog->times.size(), 1u);
    EXPECT_TRUE(player->IsFull());
    EXPECT_EQ(ship->CountAll(), 7);
}

// The stack has three slots and the ship eight items, so it is the stack's capacity that ends the
// transfer.
TEST_F(ExtractorTest, ShipZoneFillsTheStackWithTheSameRhythm) {
    ship->Fill({ResourceType::Fish});
    MoveTo(player, {0, 0, 0});
    Frames(60);
    ASSERT_EQ(shipLog->times.size(), 3u) << "until the stack is full";
    EXPECT_NEAR(shipLog->times[1] - shipLog->times[0], 0.2f, engine::Time::fixedDeltaTime + 1e-3f);
    EXPECT_NEAR(shipLog->times[2] - shipLog->times[1], 0.16f, engine::Time::fixedDeltaTime + 1e-3f);
    EXPECT_EQ(player->Count(ResourceType::Fish), 3);
    Settle();
    EXPECT_EQ(shipLog->items[0]->transform().parent(), &player->transform());
}

TEST_F(ExtractorTest, WorkersAreCountedOnlyWhileSomethingMoves) {
    TestWorker* worker = nullptr;
    // Room for two items: 1 / 0.5 layers of a single slot.
    PlayerStorageBehavior* stack = MakeCarrier("Worker", "Worker", Settings({1, 1, 1}, {1, 0.5f, 1}), &worker);
    GameObject* body = &worker->gameObject();

    MoveTo(stack, {0, 0, 0});  // the ship pile is empty: nothing can move
    Frames(2);
    EXPECT_FALSE(shipZone->IsOccupied());
    // Leaves so that the next move counts as a new entry, this time with a filled pile.
    MoveTo(stack, {0, 0, -50});
    Frames(1);

    ship->Fill({ResourceType::Box});
    MoveTo(stack, {0, 0, 0});
    Frames(1);
    EXPECT_TRUE(shipZone->IsOccupied());
    EXPECT_TRUE(shipZone->OccupiedBy(body));
    // Long enough to fill both slots. The worker stays counted after the transfer ends, until the
    // exit below.
    Frames(30);
    EXPECT_TRUE(stack->IsFull());
    EXPECT_TRUE(shipZone->OccupiedBy(body)) << "still inside";
    MoveTo(stack, {0, 0, -50});
    Frames(1);
    EXPECT_FALSE(shipZone->IsOccupied());
}

TEST_F(ExtractorTest, RemovedWorkerIsForgottenAndItsRoutineStops) {
    TestWorker* worker = nullptr;
    // Six slots, so a full stack cannot be the reason why extraction stops after one item.
    PlayerStorageBehavior* stack = MakeCarrier("Worker", "Worker", Settings({1, 3, 1}, {1, 0.5f, 1}), &worker);
    ship->Fill({ResourceType::Box});
    MoveTo(stack, {0, 0, 0});
    Frames(1);
    ASSERT_EQ(shipLog->times.size(), 1u);
    // Called directly while the body still stands in the box, so it is this call, not an exit,
    // that must end the routine.
    shipZone->OnWorkerDisabled(&worker->gameObject());
    EXPECT_FALSE(shipZone->IsOccupied());
    Frames(60);
    EXPECT_EQ(shipLog->times.size(), 1u);
    EXPECT_EQ(ship->CountAll(), 7);
}

TEST_F(ExtractorTest, InactiveCarZonePausesAndResumesWithinAFifthOfASecond) {
    Load(player, 3);
    MoveTo(player, {0, 0, 20});
    Frames(1);
    ASSERT_EQ(log->times.size(), 1u);
    carZone->SetIsActive(false);
    // The visitor stays inside with two items left. Nothing may move during the pause, yet the
    // routine has to survive it, since there is no second entry to restart it.
    Frames(50);
    EXPECT_EQ(log->times.size(), 1u);
    carZone->SetIsActive(true);
    const float resumedAt = engine::Time::time;
    Frames(11);
    ASSERT_GE(log->times.size(), 2u);
    EXPECT_LE(log->times[1] - resumedAt, 0.2f + 1e-3f);
}

// A full destination makes the routine wait, whereas a visitor who arrives at the ship zone with a
// full stack gets no routine at all.
TEST_F(ExtractorTest, FullCarKeepsTheRoutineAliveUntilANewCarTakesOver) {
    car->Fill({ResourceType::Box});
    Load(player, 3);
    MoveTo(player, {0, 0, 20});
    Frames(30);
    EXPECT_TRUE(log->times.empty());
    EXPECT_EQ(player->CountAll(), 3);

    ResourcePileBehavior* next = Pile(Settings({2, 0.5f, 2}, {1, 0.5f, 1}, false), "New Car");
    carZone->SetDestinationStorage(next);
    EXPECT_EQ(carZone->storage.Get(), next);
    // The player has not moved since entering, so an extraction now can come just from the routine
    // that was already waiting.
    Frames(11);
    EXPECT_GE(log->times.size(), 1u) << "the waiting visitor's routine picks the new car up";
    EXPECT_GE(next->CountAll(), 1);
}

TEST_F(ExtractorTest, RandomPositionsLieInsideTheZone) {
    carZone->SetTriggerSize({4, 2, 6});
    EXPECT_EQ(carZone->trigger->size(), Vector3(4, 2, 6));
    for (int i = 0; i < 50; ++i) {
        // Taking away the zone's position leaves an offset from its centre. A box of 4 by 6 allows
        // 2 units along x and 3 along z, and the height stays that of the zone.
        const Vector3 p = carZone->GetRandomPosition() - Vector3(0, 0, 20);
        EXPECT_LE(std::fabs(p.x), 2.0f);
        EXPECT_LE(std::fabs(p.z), 3.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
    EXPECT_TRUE(carZone->IsEmpty());
    EXPECT_EQ(carZone->triggerCenter, Vector3(0.0f));
}

TEST_F(ExtractorTest, StrangersAreIgnored) {
    GameObject* stranger = GameObject::Create("Stranger");
    stranger->layer = engine::Layers::NameToLayer("Worker");
    ship->Fill({ResourceType::Box});
    // The handlers are called directly, because the stranger has no collider for the trigger pass
    // to find. It has no storage either, and the ship is filled so that an empty pile cannot
    // explain the missing extraction.
    shipZone->OnVisitorEnter(*stranger);
    shipZone->OnVisitorExit(*stranger);
    EXPECT_FALSE(shipZone->IsOccupied());
    EXPECT_TRUE(shipLog->times.empty());
}

}  // namespace
}  // namespace cargo_test
