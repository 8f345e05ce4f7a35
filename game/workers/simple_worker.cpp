/*
 * Gives the hand carrier its two states. The waiting state is a chain of timers: a random wait
 * leads to PickIdle, which plays a gesture or sits the worker down, and the end of either starts
 * the next wait. The working state leaves the route to the carrier loop it inherits and adds the
 * animator's triggers and holding flag. Both states reach the animator through the worker and
 * accept a worker that has none.
 */
#include "game/workers/simple_worker.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "framework/tween/tween.h"
#include "game/cargo/storage_behavior.h"
#include "game/pier/ship_behavior.h"

namespace Orvanta::Portivo {

using engine::Animator;

// ---- the worker ----

void SimpleWorkerBehavior::Reflect(engine::TypeBuilder<SimpleWorkerBehavior>& t) {
    t.Inherit<WorkerBehavior>().Field("canSit", &SimpleWorkerBehavior::canSit);
}

void SimpleWorkerBehavior::Awake() {
    WorkerBehavior::Awake();
    SetType(WorkerType::Simple);
}

void SimpleWorkerBehavior::Init(PierBehavior& owner) {
    WorkerBehavior::Init(owner);
    BuildStates(std::make_shared<InitialIdleStateBehavior>(*this), std::make_shared<SimpleWorkerStateBehavior>(*this));
}

void SimpleWorkerBehavior::IdleSpawn(engine::Transform& spawnPoint, bool sit) {
    // The sitting flag is kept here rather than by the base. The idle state starts a frame later
    // at the earliest, so it already sees the value for this spawn point.
    WorkerBehavior::IdleSpawn(spawnPoint, false);
    canSit = sit;
}

// ---- waiting to be hired ----

const int InitialIdleStateBehavior::WAITING_IDLE_HASH = Animator::StringToHash("Waiting Idle");
const int InitialIdleStateBehavior::HAPPY_WAITING_IDLE_HASH = Animator::StringToHash("Happy Waiting Idle");
const int InitialIdleStateBehavior::SAD_WAITING_IDLE_HASH = Animator::StringToHash("Sad Waiting Idle");
// The hash is taken from the exact text, so the spelling has to match the animator's parameter
// name.
const int InitialIdleStateBehavior::OFFENCIVE_WAITING_IDLE_HASH = Animator::StringToHash("Offencive Waiting Idle");
const int InitialIdleStateBehavior::SIT_DOWN_IDLE_HASH = Animator::StringToHash("Sit Down Idle");
const int InitialIdleStateBehavior::STAND_UP_IDLE_HASH = Animator::StringToHash("Stand Up Idle");

InitialIdleStateBehavior::InitialIdleStateBehavior(SimpleWorkerBehavior& owner)
    : QuietWorkerStateBehavior(owner), worker(&owner) {}

void InitialIdleStateBehavior::Fire(int hash) {
    if (Animator* a = worker->Animator()) a->SetTrigger(hash);
}

// Starts the first wait by calling OnAnimEnded directly, since no clip has ended yet. The
// listening flag keeps a repeated Init without an Exit from subscribing twice, which would run the
// handler twice per event.
void InitialIdleStateBehavior::Init(WorkerState prev) {
    WorkerStateBehavior::Init(prev);
    Fire(WAITING_IDLE_HASH);
    if (!listening) {
        worker->OnIdleEnded += engine::Bind(this, &InitialIdleStateBehavior::OnAnimEnded);
        listening = true;
    }
    OnAnimEnded();
}

// Restarts the wait with a new length between 2 and 15 s. Killing the old timer first keeps a
// single chain running, even if the event arrives during a wait.
void InitialIdleStateBehavior::OnAnimEnded() {
    waitingCase.Kill();
    waitingCase = Tween::DelayedCall(engine::Random::Range(MIN_WAIT, MAX_WAIT), Guarded([this] { PickIdle(); }));
}

// A worker that may sit does so about half the time; one that may not goes straight to a gesture.
// Sitting runs on timers alone: for example 12 s seated, 3 s to stand up, then a new wait of 2 to
// 15 s.
void InitialIdleStateBehavior::PickIdle() {
    if (worker->CanSit() && engine::Random::value() > 0.5f) {
        Fire(SIT_DOWN_IDLE_HASH);
        waitingCase = Tween::DelayedCall(engine::Random::Range(MIN_SIT, MAX_SIT), Guarded([this] { StandUp(); }));
        return;
    }
    // A function's static array is filled on the first call, by which time the hash constants
    // above have been set at startup.
    static const int gestures[] = {HAPPY_WAITING_IDLE_HASH, SAD_WAITING_IDLE_HASH, OFFENCIVE_WAITING_IDLE_HASH};
    // The next wait starts when the gesture's clip ends (OnIdleEnded).
    Fire(gestures[engine::Random::Range(0, 3)]);
}

void InitialIdleStateBehavior::StandUp() {
    Fire(STAND_UP_IDLE_HASH);
    waitingCase = Tween::DelayedCall(STAND_UP_TIME, Guarded([this] { OnAnimEnded(); }));
}

// Unsubscribing and killing the timer keep idle gestures from firing on a worker that has started
// working.
void InitialIdleStateBehavior::Exit(WorkerState next) {
    WorkerStateBehavior::Exit(next);
    if (listening) {
        worker->OnIdleEnded -= engine::Bind(this, &InitialIdleStateBehavior::OnAnimEnded);
        listening = false;
    }
    waitingCase.Kill();
}

// Covers a worker disabled while still waiting. If Exit ran earlier, listening is already false
// and the handler isn't removed again.
void InitialIdleStateBehavior::Destroy() {
    if (IsDestroyed()) return;
    WorkerStateBehavior::Destroy();
    if (listening) {
        worker->OnIdleEnded -= engine::Bind(this, &InitialIdleStateBehavior::OnAnimEnded);
        listening = false;
    }
    waitingCase.Kill();
}

// ---- working ----

const int SimpleWorkerStateBehavior::IDLE_HASH = Animator::StringToHash("Idle");
const int SimpleWorkerStateBehavior::MOVING_HASH = Animator::StringToHash("Moving");
const int SimpleWorkerStateBehavior::MOVEMENT_MILTIPLIER_HASH = Animator::StringToHash("Movement Multiplier");
const int SimpleWorkerStateBehavior::IS_HOLDING_HASH = Animator::StringToHash("Is Holding");

SimpleWorkerStateBehavior::SimpleWorkerStateBehavior(SimpleWorkerBehavior& owner)
    : CarrierLoopStateBehavior(owner), worker(&owner) {}

void SimpleWorkerStateBehavior::Init(WorkerState prev) {
    CarrierLoopStateBehavior::Init(prev);
    if (engine::NavMeshAgent* a = worker->Agent()) {
        if (!a->enabled()) a->SetEnabled(true);
    }
    worker->WarpAgentToGround();
    if (Animator* anim = worker->Animator()) anim->SetTrigger(IDLE_HASH);
    StartLoop();
    // Starting from false lets the first Update raise the animator's flag if the stack already
    // holds something.
    isHolding = false;
}

void SimpleWorkerStateBehavior::OnLoopStarted() {
    if (Animator* anim = worker->Animator()) anim->SetTrigger(MOVING_HASH);
}

void SimpleWorkerStateBehavior::GoToTurningPoint(bool debug) {
    if (debug)
        if (ShipBehavior* s = Ship()) {
            engine::Log::InfoF("Ship.IsAvailable: {}", s->IsAvailable());
            engine::Log::InfoF("Ship.IsEmpty: {}", s->IsEmpty());
        }
    CarrierLoopStateBehavior::GoToTurningPoint();
}

// The holding flag is written only when it changes: a stack going 0, 1, 3, 0 sets it true once and
// false once. It is settled before the loop's own update runs.
void SimpleWorkerStateBehavior::Update() {
    UpdateMovementMultiplier();
    if (StorageBehavior* s = worker->Storage()) {
        Animator* anim = worker->Animator();
        if (isHolding && s->IsEmpty()) {
            isHolding = false;
            if (anim) anim->SetBool(IS_HOLDING_HASH, false);
        } else if (!isHolding && !s->IsEmpty()) {
            isHolding = true;
            if (anim) anim->SetBool(IS_HOLDING_HASH, true);
        }
    }
    UpdateLoop();
}

}  // namespace Orvanta::Portivo
