#pragma once
// A pier's workers: spawned from the current stage of the pier's workers upgrade (one roster entry
// per spawn point), a preview of the next vehicle for sale, hires and replacements when a stage
// is bought, the coffee boost passed on to everyone, and a clean sweep when the level is cleared.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "game/pier/pier_services.h"
#include "game/upgrades/upgrade_type.h"
#include "game/workers/worker_type.h"

#include <map>
#include <vector>

namespace engine {
class Transform;
}
namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class PierBehavior;
class PierWorkersUpdate;
class WorkerBehavior;

class WorkersManager : public engine::Component, public IPierWorkersManager {
public:
    static constexpr float FIRST_OFFSET = 10.0f;  // working workers line up along +x from here
    static constexpr float OFFSET_STEP = 5.0f;

    // Authored.
    UpgradeType upgradeType = UpgradeType::PierWorkers1_1;
    engine::Transform* trolleyPosition = nullptr;
    engine::Transform* forkliftPosition = nullptr;
    engine::Transform* dronePosition = nullptr;
    std::vector<engine::Transform*> workerSpawnerPoints;
    engine::GameObject* ship = nullptr;  // kept for the scene; not read
    engine::GameObject* car = nullptr;

    PierWorkersUpdate* workersUpgrade = nullptr;
    std::map<WorkerType, Pool*> workerPools;
    std::vector<WorkerBehavior*> workers;
    WorkerBehavior* forklift = nullptr;
    WorkerBehavior* trolley = nullptr;
    WorkerBehavior* drone = nullptr;

    PierBehavior* Pier() const { return pier.Get(); }

    void SetUpgrade(UpgradeType type) override { upgradeType = type; }
    void Init(PierBehavior& owner) override;
    void SpawnIdle();
    void OnWorkersUpgraded();
    void StartCoffeeEffect() override;
    void CompleteCoffeeEffect() override;
    void Clear() override;
    int GetWorkersAmount() const override;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<WorkersManager>& t);

private:
    // An activated worker from the pool for TYPE, or null (logged).
    WorkerBehavior* TakeWorker(WorkerType type);
    WorkerBehavior*& PreviewSlot(WorkerType type);
    void Unsubscribe();

    engine::Ref<PierBehavior> pier;
    bool subscribed = false;
};

}  // namespace Orvanta::Portivo
