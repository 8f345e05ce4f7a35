/*
 * Runs the haul between ship and car as a state machine that steers the nav agent. UpdateLoop
 * polls the ship side, detecting arrival at a turning point and yielding when a loading zone is
 * taken, while storage and car events drive the car side. GoToTurningPoint begins a lap, whether
 * after the start delay, an emptied storage, a freed zone or a changed ship, and complex remembers
 * the pile aimed at. Delayed steps sit in three tween handles, so a newer request can replace an
 * older one and Destroy can cancel them.
 */
#include "game/workers/carrier_loop_state.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "framework/tween/tween.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/workers/worker_behavior.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

namespace {
// Hashed once at start-up, because the parameter is written on each update.
const int MOVEMENT_MULTIPLIER_HASH = engine::Animator::StringToHash("Movement Multiplier");
}

std::string_view CarrierStateName(CarrierState s) {
    switch (s) {
        case CarrierState::None: return "None";
        case CarrierState::GoingToCar: return "GoingToCar";
        case CarrierState::WaitingOnCar: return "WaitingOnCar";
        case CarrierState::GoingToTurningPoint: return "GoingToTurningPoint";
        case CarrierState::GoingToShip: return "GoingToShip";
        case CarrierState::WaitingOnShip: return "WaitingOnShip";
    }
    return "?";
}

CarrierLoopStateBehavior::CarrierLoopStateBehavior(WorkerBehavior& owner, ChangeStateDelegate change)
    : WorkerStateBehavior(owner, std::move(change)) {
    // Captures the agent's speed at construction; it stays 0 when the owner has no agent.
    if (engine::NavMeshAgent* a = owner.Agent()) speed = a->speed;
}

void CarrierLoopStateBehavior::StartLoop() {
    state = State::None;
    // Entering again before the delay has run out must not leave two starts pending.
    startCase.Kill();
    startCase = Tween::DelayedCall(
        START_DELAY, Guarded([this] {
            GoToTurningPoint();
            OnLoopStarted();
        }),
        true, TweenType::LateFrame);
}

// Sends the agent at once but changes state on the next frame, so UpdateLoop does not test arrival
// under the new state in the same frame. An available ship with cargo gives a non-empty complex,
// otherwise a random one. Without a ship or complex the state still changes, but the agent gets no
// new destination.
void CarrierLoopStateBehavior::GoToTurningPoint() {
    stateCase.Kill();
    stateCase = Tween::NextFrame(Guarded([this] { state = State::GoingToTurningPoint; }));
    ShipBehavior* s = Ship();
    if (!s) return;
    ShipPileComplex* c = s->IsAvailable() && !s->IsEmpty() ? s->GetNonEmptyPileComplex() : s->GetRandomPileComplex();
    if (!c) return;
    complex = c;
    SendAgent(c->GetRandomTurningPoint());
}

void CarrierLoopStateBehavior::GoToWaitingPoint() {
    state = State::WaitingOnShip;
    // A complex already chosen is kept, so the carrier waits beside it; a random one is picked
    // when none resolves.
    if (!complex.Get())
        if (ShipBehavior* s = Ship()) complex = s->GetRandomPileComplex();
    if (ShipPileComplex* c = complex.Get()) SendAgent(c->GetRandomWaitingPoint());
}

void CarrierLoopStateBehavior::UpdateMovementMultiplier() {
    WorkerBehavior& w = Master();
    engine::NavMeshAgent* a = w.Agent();
    engine::Animator* anim = w.Animator();
    if (!a || !anim) return;
    // Dividing by 1 when the speed is 0 avoids a division by zero. For example, moving at 2 with a
    // speed of 4 and a coffee multiplier of 1.5 gives 0.5 * 1.5 = 0.75.
    const float top = a->speed > 0.0f ? a->speed : 1.0f;
    anim->SetFloat(MOVEMENT_MULTIPLIER_HASH, glm::length(a->velocity()) / top * w.CoffeeMovementMultiplier());
}

void CarrierLoopStateBehavior::Update() {
    UpdateMovementMultiplier();
    UpdateLoop();
}

void CarrierLoopStateBehavior::UpdateLoop() {
    ShipBehavior* s = Ship();
    ShipPileComplex* c = complex.Get();
    engine::NavMeshAgent* a = Master().Agent();
    switch (state) {
        case State::WaitingOnShip: {
            // One errand at a time: the switch to GoingToTurningPoint lands next frame.
            if (stateCase.isActive()) break;
            // A missing or empty complex counts as free, since GoToTurningPoint will choose again
            // and need not use this one.
            const bool zoneFree = !c || c->IsEmpty() || !c->Extractor() || !c->Extractor()->IsOccupied();
            if (s && s->IsAvailable() && zoneFree) GoToTurningPoint();
            break;
        }
        case State::GoingToShip:
            // The zone was taken on the way: halt on the spot and let the waiting state poll until
            // it is free.
            if (c && c->Extractor() && c->Extractor()->IsOccupied()) {
                state = State::WaitingOnShip;
                if (a && a->enabled()) a->SetIsStopped(true);
            }
            break;
        case State::GoingToTurningPoint: {
            // The remaining distance is read only once the path is computed.
            if (!a || a->pathPending() || a->remainingDistance() >= ARRIVE_DISTANCE) break;
            if (c && !c->IsEmpty() && s && s->IsAvailable()) {
                state = State::GoingToShip;
                SendAgent(c->GetRandomExtractorPoint());
            } else if (s && !s->IsEmpty() && s->IsAvailable()) {
                // This pile ran out during the walk but the ship has others: head for one of them
                // and stay in this state, so arrival is tested again there.
                if (ShipPileComplex* next = s->GetNonEmptyPileComplex()) {
                    complex = next;
                    SendAgent(next->GetRandomTurningPoint());
                }
            } else {
                GoToWaitingPoint();
            }
            break;
        }
        // Nothing to poll here; the storage and car events move these states on.
        case State::None:
        case State::GoingToCar:
        case State::WaitingOnCar:
            break;
    }
}

void CarrierLoopStateBehavior::OnStorageFilled() {
    state = State::GoingToCar;
    HeadForCar();
}

void CarrierLoopStateBehavior::OnStorageEmptied() {
    // Ignored in the ship-side states, so an errand already under way is not restarted.
    if (state == State::GoingToCar || state == State::WaitingOnCar) GoToTurningPoint();
}

void CarrierLoopStateBehavior::OnShipEmptied() {
    // A carrier already waiting is included and is sent to a newly drawn waiting point, unlike in
    // OnShipDeparted.
    if (state == State::GoingToShip || state == State::WaitingOnShip) GoToWaitingPoint();
}

void CarrierLoopStateBehavior::OnShipDeparted() {
    if (state == State::GoingToShip) GoToWaitingPoint();
}

void CarrierLoopStateBehavior::OnShipArrived() {
    if (state != State::WaitingOnShip) return;
    ShipBehavior* s = Ship();
    ShipPileComplex* next = s ? s->GetNonEmptyPileComplex() : nullptr;
    if (!next) return;  // arrived with nothing to unload: keep waiting
    // Skips the turning point: a waiting carrier goes straight to the loading zone.
    state = State::GoingToShip;
    complex = next;
    SendAgent(next->GetRandomExtractorPoint());
}

void CarrierLoopStateBehavior::OnCarArrived() {
    // This and OnCarDeparted swap the state alone; the agent's destination is left untouched.
    if (state == State::WaitingOnCar) state = State::GoingToCar;
}

void CarrierLoopStateBehavior::OnCarDeparted() {
    if (state == State::GoingToCar) state = State::WaitingOnCar;
}

void CarrierLoopStateBehavior::OnShipChanged(ShipBehavior* newShip) {
    WorkerStateBehavior::OnShipChanged(newShip);
    // Only the running loop replans; the working state of a worker still waiting to be hired
    // starts its loop when it is entered.
    if (!IsActive()) return;
    if (state == State::GoingToTurningPoint || state == State::GoingToShip || state == State::None) {
        // Several ship changes within one frame collapse into a single replan. The car-side states
        // are left out, as that leg does not depend on the ship.
        nextFrameCase.Kill();
        nextFrameCase = Tween::NextFrame(Guarded([this] { GoToTurningPoint(); }));
    } else if (state == State::WaitingOnShip) {
        nextFrameCase.Kill();
        nextFrameCase = Tween::NextFrame(Guarded([this] { OnShipArrived(); }));
    }
}

void CarrierLoopStateBehavior::Destroy() {
    if (IsDestroyed()) return;
    WorkerStateBehavior::Destroy();
    startCase.Kill();
    nextFrameCase.Kill();
    stateCase.Kill();
    // Tells the loading zone that this worker is gone. Master is used after the base Destroy, so
    // the owner must still be reachable at this point.
    if (ShipPileComplex* c = complex.Get())
        if (ResourceExtractorBehavior* e = c->Extractor()) e->OnWorkerDisabled(&Master().gameObject());
}

std::string CarrierLoopStateBehavior::Info() const {
    return fmt::format("{} {}", CarrierStateName(state), complex.Get() ? complex.Get()->gameObject().name : std::string("-"));
}

}  // namespace Orvanta::Portivo
