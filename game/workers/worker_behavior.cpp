/*
 * Keeps a pooled worker's life in order: which state object is current, when it is entered and
 * left, and what is undone when the worker is disabled. The hasState flag separates a state that
 * has really been entered from the default value of state, so CurrentState returns null and Update
 * runs no state until then. Delayed calls hold weak references and check them on firing. The
 * coffee effect is a reversible change to speed, stack data and visuals, independent of the
 * current state.
 */
#include "game/workers/worker_behavior.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "framework/tween/tween.h"
#include "game/cargo/resource_pile_data.h"
#include "game/cargo/storage_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"

namespace Orvanta::Portivo {

WorkerBehavior::~WorkerBehavior() = default;

void WorkerBehavior::Reflect(engine::TypeBuilder<WorkerBehavior>& t) {
    t.Field("agent", &WorkerBehavior::agent)
        .Field("animator", &WorkerBehavior::animator)
        .Field("storage", &WorkerBehavior::storage)
        .Field("normalStorageData", &WorkerBehavior::normalStorageData)
        .Field("coffeeStorageData", &WorkerBehavior::coffeeStorageData)
        .Field("coffeeEffectIcon", &WorkerBehavior::coffeeEffectIcon)
        .Field("speedParticle", &WorkerBehavior::speedParticle)
        .Field("coffeeSpeedMult", &WorkerBehavior::coffeeSpeedMult)
        .Field("showIcon", &WorkerBehavior::showIcon);
}

void WorkerBehavior::Awake() {
    // The stack sways with the worker once both have settled into the scene.
    engine::Ref<WorkerBehavior> self(this);
    movingTargetCase = Tween::NextFrame(
        [self] {
            if (WorkerBehavior* w = self.Get(); w && w->storage) w->storage->SetMovementTarget(&w->transform());
        },
        2);
    if (coffeeEffectIcon) coffeeEffectIcon->SetActive(false);
    if (speedParticle) speedParticle->SetActive(false);
}

WorkerStateBehavior* WorkerBehavior::CurrentState() const {
    if (!hasState) return nullptr;
    auto it = states.find(state);
    return it == states.end() ? nullptr : it->second.get();
}

void WorkerBehavior::DestroyStates() {
    for (auto& [key, s] : states)
        if (s) s->Destroy();
    hasState = false;
}

// Init must have set the pier before this. Both states are stored before either is bound, so a
// binding that looks at the map finds the full pair.
void WorkerBehavior::BuildStates(std::shared_ptr<WorkerStateBehavior> idle, std::shared_ptr<WorkerStateBehavior> working) {
    // A reused worker whose last use was not ended with Disable must not leave old states listening.
    DestroyStates();
    states.clear();
    states[WorkerState::Idle] = std::move(idle);
    states[WorkerState::Working] = std::move(working);
    for (auto& [key, s] : states) s->BindToPier();
}

void WorkerBehavior::Init(PierBehavior& owner) {
    // An idle start left over from an earlier use must not fire into this one.
    idleStartCase.Kill();
    pier = &owner;
    coffeeMovementMultiplier = 1.0f;
    // A worker back from its pool is nobody's working worker until a state is entered again.
    state = WorkerState::Idle;
    hasState = false;
}

// Places the worker at once but enters the idle state only next frame, which leaves time for
// SetState or Spawn to cancel it.
void WorkerBehavior::IdleSpawn(engine::Transform& spawnPoint, bool canSit) {
    (void)canSit;
    // An idle worker stands where it is put; the working state enables the agent.
    if (agent && agent->enabled()) agent->SetEnabled(false);
    transform().SetPositionAndRotation(spawnPoint.position(), spawnPoint.rotation());
    transform().SetLocalScale(engine::Vector3(1.0f));
    idleStartCase.Kill();
    // The count check keeps operator[] from adding a null entry. The weak pointer expires if
    // BuildStates replaces the states before the call fires.
    std::weak_ptr<WorkerStateBehavior> idle = states.count(WorkerState::Idle) ? states[WorkerState::Idle] : nullptr;
    engine::Ref<WorkerBehavior> self(this);
    idleStartCase = Tween::NextFrame([self, idle] {
        WorkerBehavior* w = self.Get();
        auto s = idle.lock();
        if (!w || !s || s->IsDestroyed()) return;
        w->state = WorkerState::Idle;
        w->hasState = true;
        s->Init(WorkerState::Idle);
    });
}

void WorkerBehavior::Spawn(const engine::Vector3& position) {
    idleStartCase.Kill();
    transform().SetPosition(position);  // the working state puts the agent there
    transform().SetLocalScale(engine::Vector3(1.0f));
    state = WorkerState::Working;
    hasState = true;
    // Working is passed as its own previous state, which tells the state that no idle preview came
    // before it.
    if (auto it = states.find(WorkerState::Working); it != states.end()) it->second->Init(WorkerState::Working);
}

void WorkerBehavior::WarpAgentToGround() {
    if (!agent || !agent->enabled()) return;
    // The agent's height offset is added to the ground position: (4, 0, 7) with an offset of 3
    // gives (4, 3, 7).
    const engine::Vector3 lifted = transform().position() + engine::Vector3(0.0f, agent->baseOffset, 0.0f);
    // No walkable area yet (the level is still being built): the agent joins it from here.
    if (!agent->Warp(lifted)) transform().SetPosition(lifted);
}

// Both fields are updated before Exit and Init, so code called from them sees the new state. If
// the worker is hired before its idle state began, Exit is skipped but Init still receives Idle,
// so a drone takes off as a bought one. Setting the current state again exits and re-enters it.
void WorkerBehavior::SetState(WorkerState next) {
    // Hired before the idle state began: the idle state never starts.
    idleStartCase.Kill();
    const WorkerState old = state;
    const bool hadState = hasState;
    state = next;
    hasState = true;
    if (hadState)
        if (auto it = states.find(old); it != states.end()) it->second->Exit(next);
    if (auto it = states.find(next); it != states.end()) it->second->Init(old);
}

// Destroys both states, not just the current one, because BuildStates bound both to the pier. The
// ship is also told to drop this worker from its extractors before the object is deactivated.
void WorkerBehavior::Disable() {
    idleStartCase.Kill();
    if (auto it = states.find(WorkerState::Idle); it != states.end()) it->second->Destroy();
    if (auto it = states.find(WorkerState::Working); it != states.end()) it->second->Destroy();
    hasState = false;
    if (storage) storage->Clear();
    if (PierBehavior* p = pier.Get())
        if (ShipBehavior* ship = p->Ship()) ship->RemoveWorkerFromExtractors(&gameObject());
    if (agent && agent->enabled()) {
        agent->SetIsStopped(true);
        agent->SetEnabled(false);
    }
    // Ending the effect here gives the agent its normal speed back before the worker is used
    // again.
    if (isCoffeeEffectActive) CompleteCoffeeEffect();
    gameObject().SetActive(false);
}

void WorkerBehavior::Update() {
    if (WorkerStateBehavior* s = CurrentState()) s->Update();
    if (isCoffeeEffectActive && showIcon) FaceCoffeeIconToCamera();
}

void WorkerBehavior::FaceCoffeeIconToCamera() {
    engine::Camera* cam = engine::Camera::main();
    if (!coffeeEffectIcon || !cam) return;
    engine::Transform& icon = coffeeEffectIcon->transform();
    const engine::Transform& camT = cam->transform();
    // Aiming along the camera's forward direction, rather than at the camera, keeps the icon
    // parallel to the screen wherever it stands.
    icon.LookAt(icon.position() + camT.forward(), camT.up());
}

void WorkerBehavior::StartCoffeeEffect() {
    // Without this check a second start would multiply the speed again: 4 becomes 6 at the default
    // 1.5, then 9.
    if (isCoffeeEffectActive) return;
    isCoffeeEffectActive = true;
    if (showIcon && coffeeEffectIcon) coffeeEffectIcon->SetActive(true);
    if (speedParticle) speedParticle->SetActive(true);
    if (agent) agent->speed *= coffeeSpeedMult;
    coffeeMovementMultiplier = 2.0f;
    if (storage && coffeeStorageData) storage->SetStorageData(coffeeStorageData);
}

void WorkerBehavior::CompleteCoffeeEffect() {
    if (!isCoffeeEffectActive) return;
    isCoffeeEffectActive = false;
    if (coffeeEffectIcon) coffeeEffectIcon->SetActive(false);
    if (speedParticle) speedParticle->SetActive(false);
    // Undoes the multiplication by dividing, 6 / 1.5 = 4, so coffeeSpeedMult must not change while
    // the effect runs.
    if (agent && coffeeSpeedMult != 0.0f) agent->speed /= coffeeSpeedMult;
    coffeeMovementMultiplier = 1.0f;
    if (storage && normalStorageData) storage->SetStorageData(normalStorageData);
}

std::string WorkerBehavior::Info() const {
    const WorkerStateBehavior* s = CurrentState();
    return s ? s->Info() : std::string();
}

// Timers go first, then the states are destroyed while the worker they point to still exists, and
// only then are they released.
void WorkerBehavior::OnDestroy() {
    idleStartCase.Kill();
    movingTargetCase.Kill();
    DestroyStates();
    states.clear();
}

}  // namespace Orvanta::Portivo
