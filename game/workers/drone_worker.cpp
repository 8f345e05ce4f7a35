/*
 * Plans a drone's trips between ship and car. Callbacks for the ship, the car and the drone's
 * stack switch its state and send the agent off, while Update checks each frame for an occupied
 * zone or a drained pile. GoToShip does the main planning: it picks a pile, remembers it in
 * complex and lets the new state take effect one frame later. Timers drive the delayed steps, and
 * Destroy kills them when the worker leaves service.
 */
#include "game/workers/drone_worker.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "framework/tween/tween.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/storage_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

// ---- the drone ----

void DroneWorkerBehavior::Awake() {
    WorkerBehavior::Awake();
    SetType(WorkerType::Drone);
}

// The base Init must run first because it stores the pier, and BuildStates then binds both new
// states to that pier.
void DroneWorkerBehavior::Init(PierBehavior& owner) {
    WorkerBehavior::Init(owner);
    BuildStates(std::make_shared<IdleDroneState>(*this), std::make_shared<WorkingDroneState>(*this));
}

void DroneWorkerBehavior::IdleSpawn(engine::Transform& spawnPoint, bool canSit) {
    (void)canSit;
    WorkerBehavior::IdleSpawn(spawnPoint, false);
}

// ---- working ----

const int WorkingDroneState::START_HASH = engine::Animator::StringToHash("Start");
const int WorkingDroneState::FLY_HASH = engine::Animator::StringToHash("Fly");

std::string_view WorkingDroneState::StateName(State s) {
    switch (s) {
        case State::None: return "None";
        case State::GoingToCar: return "GoingToCar";
        case State::WaitingOnCar: return "WaitingOnCar";
        case State::GoingToShip: return "GoingToShip";
        case State::WaitingOnShip: return "WaitingOnShip";
    }
    return "?";
}

// The previous state tells a purchase from a direct spawn. SetState passes Idle for a bought
// preview, which fires Start and plans after 1.0 s; Spawn passes Working, which fires Fly and
// plans after 0.1 s. The state stays None meanwhile, and Update does nothing in it.
void WorkingDroneState::Init(WorkerState prev) {
    WorkerStateBehavior::Init(prev);
    engine::Animator* anim = worker->Animator();
    const bool bought = prev == WorkerState::Idle;
    if (anim) anim->SetTrigger(bought ? START_HASH : FLY_HASH);
    startCase.Kill();
    startCase = Tween::DelayedCall(bought ? TAKE_OFF_DELAY : FLY_DELAY, Guarded([this] { GoToShip(); }));
    state = State::None;
    // The agent has to be enabled before the warp, since WarpAgentToGround returns at once for a
    // disabled one.
    if (engine::NavMeshAgent* a = worker->Agent()) {
        if (!a->enabled()) a->SetEnabled(true);
    }
    worker->WarpAgentToGround();
}

// With an available, loaded ship the drone heads for an extractor point of a non-empty pile.
// Otherwise it takes a random pile's waiting point. Without a ship or a pile it returns early,
// leaving state, target and complex as they were.
void WorkingDroneState::GoToShip() {
    ShipBehavior* s = Ship();
    if (!s) return;
    const bool cargo = s->IsAvailable() && !s->IsEmpty();
    ShipPileComplex* c = cargo ? s->GetNonEmptyPileComplex() : s->GetRandomPileComplex();
    if (!c) return;
    complex = c;
    SendAgent(cargo ? c->GetRandomExtractorPoint() : c->GetRandomWaitingPoint());
    const State next = cargo ? State::GoingToShip : State::WaitingOnShip;
    stateCase.Kill();
    // Until this lands the old state stands, and Update skips its checks so that they don't judge
    // the new pile by the old state.
    stateCase = Tween::NextFrame(Guarded([this, next] { state = next; }));
}

void WorkingDroneState::GoToWaitingPoint() {
    state = State::WaitingOnShip;
    // The pile already chosen is kept, so the drone waits beside it; a random one is picked only
    // when there is none.
    if (!complex.Get())
        if (ShipBehavior* s = Ship()) complex = s->GetRandomPileComplex();
    if (ShipPileComplex* c = complex.Get()) SendAgent(c->GetRandomWaitingPoint());
}

void WorkingDroneState::Update() {
    // A re-plan is already under way: its state lands next frame.
    if (stateCase.isActive()) return;
    ShipBehavior* s = Ship();
    ShipPileComplex* c = complex.Get();
    ResourceExtractorBehavior* zone = c ? c->Extractor() : nullptr;
    switch (state) {
        case State::GoingToShip:
            // Another worker got to the zone first, so the drone stops where it is and waits. Its
            // own presence in the zone doesn't count as occupied.
            if (zone && zone->IsOccupied() && !zone->OccupiedBy(&worker->gameObject())) {
                state = State::WaitingOnShip;
                if (engine::NavMeshAgent* a = worker->Agent(); a && a->enabled()) a->SetIsStopped(true);
            }
            // The pile ran out under it while the ship still has cargo: another pile at once.
            if (c && c->Storage() && c->Storage()->IsEmpty() && s && !s->IsEmpty()) GoToShip();
            break;
        case State::WaitingOnShip:
            // A remembered pile that still has cargo but whose zone is taken keeps the drone
            // waiting. An empty pile, a free zone or no pile at all leads to a new plan.
            if (s && s->IsAvailable() && (!c || c->IsEmpty() || !zone || !zone->IsOccupied())) GoToShip();
            break;
        case State::None:
        case State::GoingToCar:
        case State::WaitingOnCar:
            break;
    }
}

void WorkingDroneState::OnStorageFilled() {
    state = State::GoingToCar;
    HeadForCar();
}

void WorkingDroneState::OnStorageEmptied() {
    // Emptying the stack matters only on the car side of the trip; in the ship states the current
    // plan goes on.
    if (state == State::GoingToCar || state == State::WaitingOnCar) GoToShip();
}

void WorkingDroneState::OnShipEmptied() {
    if (state == State::GoingToShip || state == State::WaitingOnShip) GoToWaitingPoint();
}

void WorkingDroneState::OnShipDeparted() {
    if (state == State::GoingToShip) GoToWaitingPoint();
}

// Unlike GoToShip, this changes state at once, and only if a loaded pile exists; otherwise the
// drone goes on waiting.
void WorkingDroneState::OnShipArrived() {
    if (state != State::WaitingOnShip) return;
    ShipBehavior* s = Ship();
    ShipPileComplex* next = s ? s->GetNonEmptyPileComplex() : nullptr;
    if (!next) return;
    state = State::GoingToShip;
    complex = next;
    SendAgent(next->GetRandomExtractorPoint());
}

// Car arrivals and departures only flip between the two car states. The agent's destination is
// left alone here.
void WorkingDroneState::OnCarArrived() {
    if (state == State::WaitingOnCar) state = State::GoingToCar;
}

void WorkingDroneState::OnCarDeparted() {
    if (state == State::GoingToCar) state = State::WaitingOnCar;
}

void WorkingDroneState::OnShipChanged(ShipBehavior* newShip) {
    WorkerStateBehavior::OnShipChanged(newShip);
    if (!IsActive()) return;  // the preview's working state starts when it is bought
    if (state == State::GoingToShip || state == State::None) {
        // Killing the pending call first means that two ship changes within a frame lead to one
        // plan, made for the latest ship. The car states need nothing here, as GoToShip looks up
        // the ship again once the stack is empty.
        nextFrameCase.Kill();
        nextFrameCase = Tween::NextFrame(Guarded([this] { GoToShip(); }));
    } else if (state == State::WaitingOnShip) {
        nextFrameCase.Kill();
        nextFrameCase = Tween::NextFrame(Guarded([this] { OnShipArrived(); }));
    }
}

void WorkingDroneState::Destroy() {
    if (IsDestroyed()) return;
    WorkerStateBehavior::Destroy();
    startCase.Kill();
    stateCase.Kill();
    nextFrameCase.Kill();
    // The zone is told that its worker is gone, so a disabled drone doesn't go on holding the
    // pile.
    if (ShipPileComplex* c = complex.Get())
        if (ResourceExtractorBehavior* e = c->Extractor()) e->OnWorkerDisabled(&worker->gameObject());
}

std::string WorkingDroneState::Info() const {
    std::string out = fmt::format("State: {} comples: {}", StateName(state),
                                  complex.Get() ? complex.Get()->gameObject().name : std::string("-"));
    if (ShipPileComplex* c = complex.Get()) {
        ResourceExtractorBehavior* e = c->Extractor();
        out += fmt::format(" Complex empty: {} Complex occupier: {} Complex occupier by self: {}", c->IsEmpty(),
                           e && e->IsOccupied(), e && e->OccupiedBy(&worker->gameObject()));
    }
    return out;
}

}  // namespace Orvanta::Portivo
