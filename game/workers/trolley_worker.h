#pragma once
// A worker on wheels: a hand trolley or, with another template, a forklift. Before it is bought
// it stands empty beside the pier as a preview of the next workers stage.

#include "game/workers/carrier_loop_state.h"
#include "game/workers/worker_behavior.h"

#include <string>

namespace Orvanta::Portivo {

class TrolleyWorkerBehavior : public WorkerBehavior {
public:
    WorkerType type = WorkerType::Trolley;      // Trolley or Forklift
    engine::GameObject* workerObject = nullptr;  // the driver, hidden on a preview
    std::string animTrigger;                    // fired when the vehicle starts working

    engine::GameObject* WorkerObject() const { return workerObject; }
    const std::string& AnimTrigger() const { return animTrigger; }

    void Awake() override;
    void Init(PierBehavior& owner) override;
    void IdleSpawn(engine::Transform& spawnPoint, bool canSit) override;

    static void Reflect(engine::TypeBuilder<TrolleyWorkerBehavior>& t);
};

// The preview vehicle: it stands where it was put.
class TrolleyIdleStateBehavior : public QuietWorkerStateBehavior {
public:
    explicit TrolleyIdleStateBehavior(TrolleyWorkerBehavior& master) : QuietWorkerStateBehavior(master), worker(&master) {}
    TrolleyWorkerBehavior& Worker() const { return *worker; }

private:
    TrolleyWorkerBehavior* worker;
};

class TroleyStateBehavior : public CarrierLoopStateBehavior {
public:
    static const int MOVEMENT_MILTIPLIER_HASH;

    explicit TroleyStateBehavior(TrolleyWorkerBehavior& master) : CarrierLoopStateBehavior(master), worker(&master) {}
    TrolleyWorkerBehavior& Worker() const { return *worker; }

    void Init(WorkerState prev) override;

private:
    TrolleyWorkerBehavior* worker;
};

}  // namespace Orvanta::Portivo
