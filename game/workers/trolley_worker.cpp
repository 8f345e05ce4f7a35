/*
 * Sets up a wheeled worker whose vehicle type, driver object and start trigger come from authored
 * data. The driver is hidden while the vehicle is a preview and shown when the working state
 * begins, after which the inherited carrier loop takes over.
 */
#include "game/workers/trolley_worker.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"

namespace Orvanta::Portivo {

void TrolleyWorkerBehavior::Reflect(engine::TypeBuilder<TrolleyWorkerBehavior>& t) {
    t.Inherit<WorkerBehavior>()
        .Field("type", &TrolleyWorkerBehavior::type)
        .Field("workerObject", &TrolleyWorkerBehavior::workerObject)
        .Field("animTrigger", &TrolleyWorkerBehavior::animTrigger);
}

void TrolleyWorkerBehavior::Awake() {
    WorkerBehavior::Awake();
    // Type() reads the base class's own field, so the authored value has to be copied there.
    SetType(type);
}

void TrolleyWorkerBehavior::Init(PierBehavior& owner) {
    WorkerBehavior::Init(owner);
    BuildStates(std::make_shared<TrolleyIdleStateBehavior>(*this), std::make_shared<TroleyStateBehavior>(*this));
}

void TrolleyWorkerBehavior::IdleSpawn(engine::Transform& spawnPoint, bool canSit) {
    (void)canSit;
    WorkerBehavior::IdleSpawn(spawnPoint, false);
    if (workerObject) workerObject->SetActive(false);
}

const int TroleyStateBehavior::MOVEMENT_MILTIPLIER_HASH = engine::Animator::StringToHash("Movement Multiplier");

void TroleyStateBehavior::Init(WorkerState prev) {
    CarrierLoopStateBehavior::Init(prev);
    TrolleyWorkerBehavior& w = *worker;
    if (w.workerObject) w.workerObject->SetActive(true);
    // An empty trigger name means that the vehicle has no start animation to fire.
    if (engine::Animator* anim = w.Animator(); anim && !w.animTrigger.empty()) anim->SetTrigger(w.animTrigger);
    if (engine::NavMeshAgent* a = w.Agent()) {
        if (!a->enabled()) a->SetEnabled(true);
    }
    // The warp needs an enabled agent, and the loop should start from the warped position.
    w.WarpAgentToGround();
    StartLoop();
}

}  // namespace Orvanta::Portivo
