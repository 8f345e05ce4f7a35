#pragma once
// A pier's automated carrier: a navigation agent with an animator and a stack of its own, run by
// two state objects (waiting to be hired, working). Workers come from pools and are reused: each
// use starts with Init(pier), then IdleSpawn (idle from the next frame) or Spawn (working at
// once), and ends with Disable(). The concrete workers build the state objects.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/core/simple_callback.h"
#include "framework/tween/tween_case.h"
#include "game/cargo/cargo_visitor.h"
#include "game/workers/worker_state_behavior.h"
#include "game/workers/worker_type.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Animator;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace Orvanta::Portivo {

class PierBehavior;
class ResourcePileData;
class StorageBehavior;

class WorkerBehavior : public engine::Component, public ICargoCarrier {
public:
    ~WorkerBehavior() override;

    // Authored.
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    StorageBehavior* storage = nullptr;
    ResourcePileData* normalStorageData = nullptr;
    ResourcePileData* coffeeStorageData = nullptr;
    engine::GameObject* coffeeEffectIcon = nullptr;
    engine::GameObject* speedParticle = nullptr;
    float coffeeSpeedMult = 1.5f;
    bool showIcon = true;

    SimpleCallback OnIdleEnded;
    std::map<WorkerState, std::shared_ptr<WorkerStateBehavior>> states;

    engine::NavMeshAgent* Agent() const { return agent; }
    engine::Animator* Animator() const { return animator; }
    StorageBehavior* Storage() override { return storage; }
    bool IsCoffeeEffectActive() const { return isCoffeeEffectActive; }
    float CoffeeMovementMultiplier() const { return coffeeMovementMultiplier; }
    bool IsOccupying() const { return isOccupying; }
    WorkerState State() const { return state; }
    WorkerType Type() const { return type; }
    PierBehavior* Pier() const { return pier.Get(); }
    WorkerStateBehavior* CurrentState() const;

    virtual void Init(PierBehavior& owner);
    virtual void IdleSpawn(engine::Transform& spawnPoint, bool canSit);
    virtual void Spawn(const engine::Vector3& position);
    void SetState(WorkerState next);
    // Puts the enabled agent on the mesh under the worker, which stands on the ground (a flying
    // worker's agent then lifts it to its height).
    void WarpAgentToGround();
    void Disable();
    virtual void StartCoffeeEffect();
    virtual void CompleteCoffeeEffect();
    void OnIdleEventEnded() { OnIdleEnded.Invoke(); }
    std::string Info() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<WorkerBehavior>& t);

protected:
    // Builds `states` from fresh objects (after Pier is set) and binds them to the pier.
    void BuildStates(std::shared_ptr<WorkerStateBehavior> idle, std::shared_ptr<WorkerStateBehavior> working);
    void SetType(WorkerType value) { type = value; }
    void DestroyStates();

private:
    void FaceCoffeeIconToCamera();

    engine::Ref<PierBehavior> pier;
    WorkerState state = WorkerState::Idle;
    WorkerType type = WorkerType::Simple;
    bool isCoffeeEffectActive = false;
    float coffeeMovementMultiplier = 1.0f;
    bool isOccupying = false;
    bool hasState = false;  // false until the first state is entered in this use
    TweenHandle idleStartCase;
    TweenHandle movingTargetCase;
};

// On a worker's model: the idle animations end with an event that reaches the worker here.
class WorkerAnimHandler : public engine::Component {
public:
    WorkerBehavior* worker = nullptr;
    void OnIdleEventEnded() {
        if (worker) worker->OnIdleEventEnded();
    }
    static void Reflect(engine::TypeBuilder<WorkerAnimHandler>& t) { t.Field("worker", &WorkerAnimHandler::worker); }
};

}  // namespace Orvanta::Portivo
