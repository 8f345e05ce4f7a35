// A worker's two states on a real pier: when each starts, which events reach which state, what
// ends them; the coffee boost; and the carrier loop's answers to ship, car and stack events.

#include "tests/game/pier/pier_fixture.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/workers/carrier_loop_state.h"
#include "game/workers/simple_worker.h"
#include "game/workers/worker_behavior.h"

namespace workers_test {
namespace {

using namespace pier_test;

// Drives one worker through spawning, hiring, ship and car events, the coffee boost and
// retirement, and checks which of its two states heard what. Most tests give the worker two
// recording states that only count events; the carrier loop tests put the real loop in the Working
// slot and can push it into a chosen state. The fixture builds the pier first, since a worker
// needs it for Init, and a test then places the worker with Spawn or IdleSpawn. Step advances
// frames, and many checks depend on which side of a frame they stand.
bool Near(const Vector3& a, const Vector3& b, float eps = 0.01f) { return engine::math::Distance(a, b) <= eps; }

// The counters are not reset, so a test that may have seen real arrivals first has to compare
// against an earlier reading.
struct Calls {
    int shipArrived = 0, shipDeparted = 0, carArrived = 0, carDeparted = 0, filled = 0, emptied = 0, shipEmptied = 0;
};

// The overrides count and do not call the base handlers, so a count shows only that the worker
// passed the event on, with no behaviour of the state mixed in.
class RecordingState : public WorkerStateBehavior {
public:
    using WorkerStateBehavior::WorkerStateBehavior;
    Calls calls;
    void OnShipArrived() override { ++calls.shipArrived; }
    void OnShipDeparted() override { ++calls.shipDeparted; }
    void OnCarArrived() override { ++calls.carArrived; }
    void OnCarDeparted() override { ++calls.carDeparted; }
    void OnStorageFilled() override { ++calls.filled; }
    void OnStorageEmptied() override { ++calls.emptied; }
    void OnShipEmptied() override { ++calls.shipEmptied; }
};

class RecordingWorker : public WorkerBehavior {
public:
    // The base Init runs before the states are built on this worker. The first argument of
    // BuildStates becomes the Idle state and the second the Working state; two separate objects
    // keep their counts apart.
    void Init(PierBehavior& owner) override {
        WorkerBehavior::Init(owner);
        BuildStates(std::make_shared<RecordingState>(*this), std::make_shared<RecordingState>(*this));
    }
    // The cast holds because Init fills both entries with RecordingState. Call it only after Init,
    // as at() throws for a missing key.
    RecordingState& S(WorkerState key) { return static_cast<RecordingState&>(*states.at(key)); }
};

// The carrier loop with its state open to the test.
class ProbeLoop : public CarrierLoopStateBehavior {
public:
    using CarrierLoopStateBehavior::CarrierLoopStateBehavior;
    // Writes the field alone, so no step that normally leads into the state is run. The next event
    // handler simply finds the loop there.
    void Force(State s) { state = s; }
    // Every entry into the state starts the loop by itself, after the base Init, so a Spawn into
    // Working is enough to set it going.
    void Init(WorkerState prev) override {
        CarrierLoopStateBehavior::Init(prev);
        StartLoop();
    }
};

class ProbeWorker : public WorkerBehavior {
public:
    void Init(PierBehavior& owner) override {
        WorkerBehavior::Init(owner);
        BuildStates(std::make_shared<RecordingState>(*this), std::make_shared<ProbeLoop>(*this));
    }
    // Only the Working entry is a ProbeLoop; the Idle entry is a RecordingState, and this cast
    // would be wrong for it.
    ProbeLoop& Loop() { return static_cast<ProbeLoop&>(*states.at(WorkerState::Working)); }
};

class WorkerStateTest : public PierTest {
protected:
    void SetUp() override {
        PierTest::SetUp();
        normal.isOrderly = true;
        normal.dimensions = Vector3(1, 1.5f, 1);
        normal.resourceDimensions = Vector3(1, 0.5f, 1);
        // Copied after normal is filled in, so the two differ only in height, 2.5 against 1.5.
        // Setting a field of normal below this line would not reach coffee.
        coffee = normal;
        coffee.dimensions = Vector3(1, 2.5f, 1);
        pier = MakePier(true);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so MakeWorker can
        // dereference pier without a check.
        ASSERT_NE(pier, nullptr);
        spawn = &GameObject::Create("Spawn")->transform();
        spawn->SetPosition(Vector3(-40, 0, -4));
    }

    // WITHOUT_AGENT: a worker that never gets anywhere, so the loop's own stepping stays still.
    template <typename W>
    W* MakeWorker(bool withAgent = true) {
        GameObject* g = GameObject::Create("Worker");
        // The object stays inactive while its fields are filled, so that it is switched on with
        // agent, storage data and stack already in place. Init comes last because it needs all of
        // them and the pier.
        g->SetActive(false);
        g->layer = engine::Layers::NameToLayer("Worker");
        auto* agent = g->AddComponent<engine::NavMeshAgent>();
        agent->speed = 4.0f;
        W* w = g->AddComponent<W>();
        // Without an agent the component still sits on the object, but the worker's pointer is
        // null. Tests that read w->agent must therefore use the default.
        w->agent = withAgent ? agent : nullptr;
        w->normalStorageData = &normal;
        w->coffeeStorageData = &coffee;
        w->storage = Build<PlayerStorageBehavior>("Stack", [&](PlayerStorageBehavior& s) { s.data = &normal; }, &g->transform());
        g->SetActive(true);
        w->Init(*pier);
        return w;
    }

    // Workers keep the addresses of these two, and the coffee test compares addresses to tell
    // which one the stack uses, so they have to live as long as the fixture.
    ResourcePileData normal, coffee;
    PierBehavior* pier = nullptr;
    engine::Transform* spawn = nullptr;
};

// IdleSpawn moves the worker at once but leaves it stateless until the next frame, while SetState
// and Spawn switch immediately.
TEST_F(WorkerStateTest, IdleStartsTheFrameAfterPlacementSpawnAndHireSetTheStateBefore) {
    auto* idle = MakeWorker<RecordingWorker>();
    idle->IdleSpawn(*spawn, false);
    EXPECT_TRUE(Near(idle->transform().position(), spawn->position()));
    EXPECT_EQ(idle->CurrentState(), nullptr) << "no state in the frame of placement";
    EXPECT_FALSE(idle->S(WorkerState::Idle).IsActive());
    Step();
    ASSERT_EQ(idle->CurrentState(), &idle->S(WorkerState::Idle));
    EXPECT_TRUE(idle->S(WorkerState::Idle).IsActive());

    idle->SetState(WorkerState::Working);
    EXPECT_FALSE(idle->S(WorkerState::Idle).IsActive());
    EXPECT_TRUE(idle->S(WorkerState::Working).IsActive());
    // PrevState tells a hired hand from one spawned straight to work: here it is Idle, while the
    // second worker below, which had no earlier state, reports Working.
    EXPECT_EQ(idle->S(WorkerState::Working).PrevState(), WorkerState::Idle);

    auto* straight = MakeWorker<RecordingWorker>();
    straight->Spawn(Vector3(-30, 0, 0));
    EXPECT_EQ(straight->State(), WorkerState::Working);
    EXPECT_TRUE(straight->S(WorkerState::Working).IsActive());
    EXPECT_EQ(straight->S(WorkerState::Working).PrevState(), WorkerState::Working);
    EXPECT_FALSE(straight->S(WorkerState::Idle).IsActive());
}

// IdleSpawn leaves a start pending for the next frame, and hiring in the same frame has to cancel
// it. Otherwise the late start would put a working hand back to idle.
TEST_F(WorkerStateTest, HiredBeforeTheIdleStateBeganTheIdleStateNeverStarts) {
    auto* w = MakeWorker<RecordingWorker>();
    w->IdleSpawn(*spawn, false);
    w->SetState(WorkerState::Working);
    // Three frames are more than the one a pending idle start needs, so it would have shown by
    // now.
    Step(3);
    EXPECT_EQ(w->State(), WorkerState::Working);
    EXPECT_FALSE(w->S(WorkerState::Idle).IsActive());
    w->storage->InvokeOnFilled();
    EXPECT_EQ(w->S(WorkerState::Idle).calls.filled, 0);
    EXPECT_EQ(w->S(WorkerState::Working).calls.filled, 1);
}

// The events are raised by hand, once each, with Idle as the current state. Ship and car arrivals
// and departures should then count 1 in both states, and the rest 1 in Idle and 0 in Working.
TEST_F(WorkerStateTest, ShipAndCarReachBothStatesStackAndEmptiedShipOnlyTheCurrentOne) {
    auto* w = MakeWorker<RecordingWorker>();
    w->IdleSpawn(*spawn, false);
    Step();
    ShipBehavior* ship = pier->Ship();
    CarBehavior* car = pier->Car();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(car, nullptr);
    ship->OnArrived.Invoke();
    ship->OnDeparted.Invoke();
    car->OnArrived.Invoke();
    car->OnDeparted.Invoke();
    w->storage->InvokeOnFilled();
    w->storage->InvokeOnEmptied();
    ship->OnEmptied.Invoke();
    for (WorkerState key : {WorkerState::Idle, WorkerState::Working}) {
        const Calls& c = w->S(key).calls;
        SCOPED_TRACE(key == WorkerState::Idle ? "idle state" : "working state");
        EXPECT_EQ(c.shipArrived, 1);
        EXPECT_EQ(c.shipDeparted, 1);
        EXPECT_EQ(c.carArrived, 1);
        EXPECT_EQ(c.carDeparted, 1);
        // Idle is the state the worker is in, so only its counters for the stack and the emptied
        // ship may move.
        const int current = key == WorkerState::Idle ? 1 : 0;
        EXPECT_EQ(c.filled, current);
        EXPECT_EQ(c.emptied, current);
        EXPECT_EQ(c.shipEmptied, current);
    }
}

TEST_F(WorkerStateTest, AShipReplacedWhileAStateIsInactiveLeavesItDeafToBothShipsEmptying) {
    auto* w = MakeWorker<RecordingWorker>();
    w->IdleSpawn(*spawn, false);
    Step();
    ASSERT_TRUE(StepUntil([&] { return pier->Ship()->IsAvailable(); }, 10.0f));
    // A Ref rather than a plain pointer, because the upgrade may destroy the old ship; the check
    // further down raises its event only if it still exists.
    engine::Ref<ShipBehavior> old(pier->Ship());
    ships->UpgradeStage();
    ShipBehavior* replaced = pier->Ship();
    ASSERT_NE(replaced, old.Get());
    replaced->OnEmptied.Invoke();
    if (old) old->OnEmptied.Invoke();
    EXPECT_EQ(w->S(WorkerState::Working).calls.shipEmptied, 0);
    // If the old ship survives, both ships have raised the event by now, so a count of 1 instead
    // of 2 shows that the current state let go of the old one.
    EXPECT_EQ(w->S(WorkerState::Idle).calls.shipEmptied, 1) << "the current state follows the new ship only";
    // The ship may have arrived for real during the wait above, so only the increase over this
    // reading is checked.
    const int arrivals = w->S(WorkerState::Working).calls.shipArrived;
    replaced->OnArrived.Invoke();
    EXPECT_EQ(w->S(WorkerState::Working).calls.shipArrived, arrivals + 1) << "arrivals of the new ship reach every state";

    // Hired later, the working state hears the new ship being emptied.
    w->SetState(WorkerState::Working);
    replaced->OnEmptied.Invoke();
    // The count goes from 0 to 1: the emptying raised before hiring is not replayed to the state
    // on entry.
    EXPECT_EQ(w->S(WorkerState::Working).calls.shipEmptied, 1);
}

TEST_F(WorkerStateTest, DisableSilencesBothStatesEmptiesTheStackAndPutsTheWorkerAway) {
    auto* w = MakeWorker<RecordingWorker>();
    w->Spawn(Vector3(-30, 0, 0));
    ShipBehavior* ship = pier->Ship();
    // One fish gives Disable something to clear, so the empty stack afterwards proves that it did
    // so.
    w->storage->Store(ResourceManager::GetResource(ResourceType::Fish));
    ASSERT_FALSE(w->storage->IsEmpty());
    w->Disable();
    EXPECT_TRUE(w->storage->IsEmpty());
    EXPECT_FALSE(w->gameObject().activeSelf());
    EXPECT_FALSE(w->agent->enabled());
    ship->OnArrived.Invoke();
    ship->OnEmptied.Invoke();
    pier->Car()->OnArrived.Invoke();
    w->storage->InvokeOnFilled();
    ships->UpgradeStage();  // a ship change no longer reaches it either
    pier->Ship()->OnArrived.Invoke();
    for (WorkerState key : {WorkerState::Idle, WorkerState::Working}) {
        const Calls& c = w->S(key).calls;
        // Counters only grow, so a sum of zero means that each of the four is zero.
        EXPECT_EQ(c.shipArrived + c.shipEmptied + c.carArrived + c.filled, 0);
    }
}

TEST_F(WorkerStateTest, TheCoffeeBoostIsAppliedAndTakenBackOnce) {
    auto* w = MakeWorker<RecordingWorker>();
    w->Spawn(Vector3(-30, 0, 0));
    w->StartCoffeeEffect();
    // The second call must change nothing: the speed below is 4 times the multiplier once, not
    // twice.
    w->StartCoffeeEffect();
    EXPECT_TRUE(w->IsCoffeeEffectActive());
    EXPECT_FLOAT_EQ(w->agent->speed, 4.0f * w->coffeeSpeedMult);
    EXPECT_FLOAT_EQ(w->CoffeeMovementMultiplier(), 2.0f);
    EXPECT_EQ(w->storage->Data(), &coffee);
    w->CompleteCoffeeEffect();
    // Taking the boost back twice must not slow the worker below its own speed of 4.
    w->CompleteCoffeeEffect();
    EXPECT_FALSE(w->IsCoffeeEffectActive());
    EXPECT_FLOAT_EQ(w->agent->speed, 4.0f);
    EXPECT_FLOAT_EQ(w->CoffeeMovementMultiplier(), 1.0f);
    EXPECT_EQ(w->storage->Data(), &normal);

    // Put away mid-boost, it comes back from its pool at its own speed.
    w->StartCoffeeEffect();
    // Disable has to undo the boost itself, since CompleteCoffeeEffect is not called here.
    // Otherwise the next start from the pool would multiply a speed already raised.
    w->Disable();
    EXPECT_FLOAT_EQ(w->agent->speed, 4.0f);
}

TEST_F(WorkerStateTest, TheLoopStartsAfterATenthOfASecondHeadingForATurningPoint) {
    auto* w = MakeWorker<ProbeWorker>(false);
    w->Spawn(Vector3(-30, 0, 0));
    EXPECT_EQ(w->Loop().CurrentState(), CarrierState::None);
    // At 60 frames a second, 3 frames are 0.05 s, before the start; the 6 below bring it to 0.15
    // s, past the tenth of a second.
    Step(3);
    EXPECT_EQ(w->Loop().CurrentState(), CarrierState::None);
    Step(6);
    EXPECT_EQ(w->Loop().CurrentState(), CarrierState::GoingToTurningPoint);
}

// The loop's answer to each event, from each state it matters in.
TEST_F(WorkerStateTest, CarrierLoopEventTable) {
    ASSERT_TRUE(StepUntil([&] { return pier->Ship()->IsAvailable(); }, 10.0f));
    using S = CarrierState;
    // The failure trace prints the event as its number in this list, from 0 for Filled to 6 for
    // CarDeparted.
    enum class Ev { Filled, Emptied, ShipEmptied, ShipDeparted, ShipArrived, CarArrived, CarDeparted };
    struct Case {
        S from;
        Ev event;
        S to;
        bool nextFrame;  // the switch lands a frame later
    };
    // Rows whose two states are equal check that the event is ignored there. A filled stack sends
    // the worker to the car at once, while an emptied one sends it back only from the car side and
    // a frame later.
    const Case cases[] = {
        {S::GoingToTurningPoint, Ev::Filled, S::GoingToCar, false},
        {S::GoingToShip, Ev::Filled, S::GoingToCar, false},
        {S::WaitingOnShip, Ev::Filled, S::GoingToCar, false},
        {S::GoingToCar, Ev::CarDeparted, S::WaitingOnCar, false},
        {S::WaitingOnCar, Ev::CarArrived, S::GoingToCar, false},
        {S::GoingToCar, Ev::CarArrived, S::GoingToCar, false},
        {S::GoingToCar, Ev::Emptied, S::GoingToTurningPoint, true},
        {S::WaitingOnCar, Ev::Emptied, S::GoingToTurningPoint, true},
        {S::GoingToShip, Ev::Emptied, S::GoingToShip, false},
        {S::GoingToShip, Ev::ShipEmptied, S::WaitingOnShip, false},
        {S::WaitingOnShip, Ev::ShipEmptied, S::WaitingOnShip, false},
        {S::GoingToCar, Ev::ShipEmptied, S::GoingToCar, false},
        {S::GoingToShip, Ev::ShipDeparted, S::WaitingOnShip, false},
        {S::GoingToTurningPoint, Ev::ShipDeparted, S::GoingToTurningPoint, false},
        {S::WaitingOnShip, Ev::ShipArrived, S::GoingToShip, false},
        {S::GoingToCar, Ev::ShipArrived, S::GoingToCar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CarrierStateName(c.from)) + " -> " + std::string(CarrierStateName(c.to)) + " on event " +
                     std::to_string(static_cast<int>(c.event)));
        // Each row gets a fresh worker, so a switch still pending from one row cannot land in the
        // next.
        auto* w = MakeWorker<ProbeWorker>(false);
        w->Spawn(Vector3(-30, 0, 0));
        Step(10);  // past the loop's start
        ProbeLoop& loop = w->Loop();
        // Must follow the steps above: the loop's own first move to the turning point would
        // otherwise overwrite the forced state.
        loop.Force(c.from);
        // The handlers are called directly, so the row tests the loop's answer alone and not the
        // worker's routing of events.
        switch (c.event) {
            case Ev::Filled: loop.OnStorageFilled(); break;
            case Ev::Emptied: loop.OnStorageEmptied(); break;
            case Ev::ShipEmptied: loop.OnShipEmptied(); break;
            case Ev::ShipDeparted: loop.OnShipDeparted(); break;
            case Ev::ShipArrived: loop.OnShipArrived(); break;
            case Ev::CarArrived: loop.OnCarArrived(); break;
            case Ev::CarDeparted: loop.OnCarDeparted(); break;
        }
        // A delayed switch is checked on both sides of the frame: still the old state right after
        // the event, the new one after a single step.
        if (c.nextFrame) {
            EXPECT_EQ(loop.CurrentState(), c.from) << "not before the next frame";
            Step();
        }
        EXPECT_EQ(loop.CurrentState(), c.to);
        w->Disable();
    }
}

// The false passed to IdleSpawn denies the seat, which leaves gestures as the only idle event.
TEST_F(WorkerStateTest, AnIdleHandWithoutASeatOnlyEverGesturesAndTheGesturesRestartTheWait) {
    auto* w = MakeWorker<SimpleWorkerBehavior>();
    w->IdleSpawn(*spawn, false);
    EXPECT_FALSE(w->CanSit());
    Step();
    auto& idle = static_cast<InitialIdleStateBehavior&>(*w->states.at(WorkerState::Idle));
    EXPECT_TRUE(idle.IsWaiting()) << "a wait of 2 to 15 s is under way";
    // Past the longest wait a gesture has played; its end starts the next wait.
    Step(16 * 60);
    EXPECT_FALSE(idle.IsWaiting());
    // The test reports the end of the gesture itself; until that call no new wait begins, as the
    // check above shows.
    w->OnIdleEventEnded();
    EXPECT_TRUE(idle.IsWaiting());
    w->SetState(WorkerState::Working);
    EXPECT_FALSE(idle.IsWaiting()) << "leaving the idle state ends its wait";
}

}  // namespace
}  // namespace workers_test
