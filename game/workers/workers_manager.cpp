/*
 * Turns the rosters of a workers upgrade into pooled workers at a pier and keeps them matched as
 * stages are bought. Init takes one worker per roster entry of the current stage, then SpawnIdle
 * puts out a preview of the best vehicle in the next stage. Each upgrade event sends control to
 * OnWorkersUpgraded, which rebuilds the worker list from kept workers, hired hands and the
 * preview, then asks for a new preview. Previews live in their own slots and stay out of the list
 * until bought. Init must come first, since it sets the pier and the upgrade the rest rely on;
 * Clear gives everything back.
 */
#include "game/workers/workers_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_manager.h"
#include "game/pier/pier_behavior.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"
#include "game/workers/worker_behavior.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Orvanta::Portivo {

namespace {

// Idle and Simple share a pool because an idle hand is a simple worker not yet hired. The last
// return covers values outside the enum.
const char* PoolName(WorkerType type) {
    switch (type) {
        case WorkerType::Drone: return "Drone";
        case WorkerType::Idle:
        case WorkerType::Simple: return "Workers";
        case WorkerType::Trolley: return "Trolley";
        case WorkerType::Forklift: return "Forklift";
    }
    return "Workers";
}

constexpr WorkerType ALL_TYPES[] = {WorkerType::Drone, WorkerType::Idle, WorkerType::Simple, WorkerType::Trolley,
                                    WorkerType::Forklift};

// Uses the enum value as an index, so the names must stay in enumerator order: Forklift is 3 and
// gives names[3]. A negative value wraps to a huge index and gives "?" like one past the end.
std::string_view TypeName(WorkerType type) {
    const auto i = static_cast<size_t>(type);
    const auto& names = engine::EnumTraits<WorkerType>::names;
    return i < std::size(names) ? names[i] : std::string_view("?");
}

bool Contains(const std::vector<WorkerType>& roster, WorkerType t) {
    return std::find(roster.begin(), roster.end(), t) != roster.end();
}

// The kind a vehicle of TYPE replaces when it is bought.
WorkerType TierBelow(WorkerType type) {
    switch (type) {
        case WorkerType::Trolley: return WorkerType::Simple;
        case WorkerType::Forklift: return WorkerType::Trolley;
        case WorkerType::Drone: return WorkerType::Forklift;
        default: return WorkerType::Idle;
    }
}

}  // namespace

void WorkersManager::Reflect(engine::TypeBuilder<WorkersManager>& t) {
    t.Field("upgradeType", &WorkersManager::upgradeType)
        .Field("trolleyPosition", &WorkersManager::trolleyPosition)
        .Field("forkliftPosition", &WorkersManager::forkliftPosition)
        .Field("dronePosition", &WorkersManager::dronePosition)
        .Field("workerSpawnerPoints", &WorkersManager::workerSpawnerPoints)
        .Field("ship", &WorkersManager::ship)
        .Field("car", &WorkersManager::car);
}

// A pool that does not exist yet is stored as null, and TakeWorker looks it up again on first use.
void WorkersManager::Awake() {
    for (WorkerType t : ALL_TYPES) workerPools[t] = PoolManager::GetPoolByName(PoolName(t));
}

WorkerBehavior* WorkersManager::TakeWorker(WorkerType type) {
    // A reference into the map, so a pool found late is remembered for the next call.
    Pool*& pool = workerPools[type];
    if (!pool) pool = PoolManager::GetPoolByName(PoolName(type));  // pools made after this pier
    if (!pool) {
        engine::Log::ErrorF("[Workers]: There is no pool \"{}\" for {} workers!", PoolName(type), TypeName(type));
        return nullptr;
    }
    engine::GameObject* object = pool->GetPooledObject(true);
    WorkerBehavior* worker = object ? object->GetComponent<WorkerBehavior>() : nullptr;
    if (!worker) {
        engine::Log::ErrorF("[Workers]: The pool \"{}\" gave no worker!", PoolName(type));
        // The object was activated on being taken, so it is switched off again rather than left in
        // the scene.
        if (object) object->SetActive(false);
    }
    return worker;
}

// Returns the slot itself, so callers can fill or empty it. Any type other than Forklift and Drone
// lands on the trolley slot, so pass vehicle types only.
WorkerBehavior*& WorkersManager::PreviewSlot(WorkerType type) {
    switch (type) {
        case WorkerType::Forklift: return forklift;
        case WorkerType::Drone: return drone;
        default: return trolley;
    }
}

// Must run before workersUpgrade is replaced, because the binding sits on the old upgrade. The
// flag makes a repeated call do nothing.
void WorkersManager::Unsubscribe() {
    if (subscribed && workersUpgrade) workersUpgrade->OnUpgraded -= engine::Bind(this, &WorkersManager::OnWorkersUpgraded);
    subscribed = false;
}

void WorkersManager::Init(PierBehavior& owner) {
    pier = &owner;
    Unsubscribe();
    workersUpgrade = UpgradesController::GetUpgrade<PierWorkersUpdate>(upgradeType);
    if (!workersUpgrade) {
        engine::Log::ErrorF("[Workers]: No workers upgrade {} is registered!", UpgradeTypeName(upgradeType));
        return;
    }
    const PierWorkersCase* stage = workersUpgrade->GetCurrentStage();
    workersUpgrade->OnUpgraded += engine::Bind(this, &WorkersManager::OnWorkersUpgraded);
    subscribed = true;
    if (stage) {
        // Counts only the working workers placed so far, so idle or missing entries leave no gap
        // in the line.
        int lined = 0;
        for (size_t i = 0; i < stage->workers.size(); ++i) {
            const WorkerType entry = stage->workers[i];
            WorkerBehavior* worker = TakeWorker(entry);
            if (!worker) continue;
            worker->Init(owner);
            if (entry == WorkerType::Idle) {
                // The point is chosen by roster position, not by a count of idle hands: an idle
                // hand at entry 2 needs workerSpawnerPoints[2].
                if (i >= workerSpawnerPoints.size() || !workerSpawnerPoints[i]) {
                    engine::Log::ErrorF("[Workers]: No spawn point {} for an idle worker!", i);
                    // Not added to the list, so this worker takes no part in later upgrades.
                    worker->Disable();
                    continue;
                }
                worker->transform().SetParent(&transform());
                worker->IdleSpawn(*workerSpawnerPoints[i], i == 1 || i == 2);
            } else {
                // For a roster of Simple, Idle, Trolley the two working ones stand at x offsets 10
                // and 15.
                const float along = FIRST_OFFSET + OFFSET_STEP * static_cast<float>(lined++);
                worker->Spawn(transform().position() + engine::Vector3(along, 0.0f, 0.0f));
            }
            workers.push_back(worker);
        }
    }
    SpawnIdle();
}

// Checks from the highest vehicle down, so a next stage with both Trolley and Forklift previews
// the forklift. Does nothing when there is no next stage.
void WorkersManager::SpawnIdle() {
    const PierWorkersCase* next = workersUpgrade ? workersUpgrade->GetNextStage() : nullptr;
    if (!next) return;
    WorkerType kind;
    engine::Transform* at;
    if (Contains(next->workers, WorkerType::Drone)) {
        kind = WorkerType::Drone;
        at = dronePosition;
    } else if (Contains(next->workers, WorkerType::Forklift)) {
        kind = WorkerType::Forklift;
        at = forkliftPosition;
    } else if (Contains(next->workers, WorkerType::Trolley)) {
        kind = WorkerType::Trolley;
        at = trolleyPosition;
    } else {
        return;  // a stage that only hires hands has no preview
    }
    WorkerBehavior*& slot = PreviewSlot(kind);
    slot = TakeWorker(kind);
    if (!slot) return;
    // The points are hidden only once a preview was really obtained; Clear shows them again.
    for (engine::Transform* point : workerSpawnerPoints)
        if (point) point->gameObject().SetActive(false);
    slot->Init(*Pier());
    // Without an authored position the preview stands at this manager's own transform.
    slot->IdleSpawn(at ? *at : transform(), false);
    slot->transform().SetParent(&transform());
}

// Walks the new roster and finds a worker for each entry: first one already in that role, then a
// hire or the bought preview.
void WorkersManager::OnWorkersUpgraded() {
    const PierWorkersCase* stage = workersUpgrade ? workersUpgrade->GetCurrentStage() : nullptr;
    if (!stage) return;
    engine::Transform* container = PoolManager::ObjectsContainerTransform();
    std::vector<WorkerBehavior*> next;
    // Removes the match from the list, so one worker cannot fill two entries.
    auto takeFirst = [this](auto&& match) -> WorkerBehavior* {
        auto it = std::find_if(workers.begin(), workers.end(), match);
        if (it == workers.end()) return nullptr;
        WorkerBehavior* w = *it;
        workers.erase(it);
        return w;
    };
    // An unhired hand is told apart by its state, since its type is Simple like that of a hired
    // one.
    auto idleHand = [](WorkerBehavior* w) { return w->Type() == WorkerType::Simple && w->State() == WorkerState::Idle; };
    for (WorkerType entry : stage->workers) {
        WorkerBehavior* kept = nullptr;
        // Accepts working hands only, or an idle one would be kept without being hired. With one
        // working and one idle hand and a roster of two Simple, the first entry keeps the worker
        // and the second hires the idle hand below.
        if (entry == WorkerType::Simple)
            kept = takeFirst([](WorkerBehavior* w) { return w->Type() == WorkerType::Simple && w->State() == WorkerState::Working; });
        else
            kept = takeFirst([entry](WorkerBehavior* w) { return w->Type() == entry; });
        if (!kept && entry == WorkerType::Idle) kept = takeFirst(idleHand);
        if (kept) {
            next.push_back(kept);
            continue;
        }
        switch (entry) {
            case WorkerType::Simple:
                if (WorkerBehavior* hired = takeFirst(idleHand)) {
                    hired->SetState(WorkerState::Working);
                    // Idle hands and previews hang under this manager; once working they move to
                    // the shared container.
                    hired->transform().SetParent(container);
                    next.push_back(hired);
                }
                break;
            case WorkerType::Trolley:
            case WorkerType::Forklift:
            case WorkerType::Drone: {
                WorkerBehavior*& preview = PreviewSlot(entry);
                if (preview) {
                    preview->SetState(WorkerState::Working);
                    preview->transform().SetParent(container);
                    next.push_back(preview);
                    // Emptied because the list now holds this vehicle; otherwise Clear would
                    // disable it twice.
                    preview = nullptr;
                }
                // A bought vehicle takes the place of one worker a tier lower: a Forklift retires
                // the first Trolley still in the old list.
                const WorkerType below = TierBelow(entry);
                if (WorkerBehavior* retired = takeFirst([below](WorkerBehavior* w) { return w->Type() == below; }))
                    retired->Disable();
                break;
            }
            case WorkerType::Idle:
                break;
        }
    }
    // Comes after the loop, because a purchase has to empty its preview slot before that slot can
    // be filled again.
    SpawnIdle();
    workers = std::move(next);
    // Has to follow the swap, since StartCoffeeEffect walks the new list and so reaches newcomers.
    // Kept workers get the call again.
    if (PierBehavior* p = Pier(); p && p->IsCoffeEffectActive()) StartCoffeeEffect();
}

void WorkersManager::StartCoffeeEffect() {
    for (WorkerBehavior* w : workers) w->StartCoffeeEffect();
}

void WorkersManager::CompleteCoffeeEffect() {
    for (WorkerBehavior* w : workers) w->CompleteCoffeeEffect();
}

// The list also holds idle hands, so its size would count too many.
int WorkersManager::GetWorkersAmount() const {
    return static_cast<int>(std::count_if(workers.begin(), workers.end(),
                                          [](const WorkerBehavior* w) { return w->State() == WorkerState::Working; }));
}

// Unsubscribes first, then ends each worker before its pool takes everything back. The upgrade
// pointer is kept; a later Init replaces it.
void WorkersManager::Clear() {
    Unsubscribe();
    engine::Transform* container = PoolManager::ObjectsContainerTransform();
    for (WorkerBehavior* w : workers) {
        w->transform().SetParent(container);
        w->Disable();
    }
    workers.clear();
    // Previews go back too, ended like any worker so that nothing of theirs keeps listening.
    for (WorkerBehavior** preview : {&trolley, &forklift, &drone}) {
        if (*preview) {
            (*preview)->transform().SetParent(container);
            (*preview)->Disable();
        }
        *preview = nullptr;
    }
    for (auto& [type, pool] : workerPools)
        if (pool) pool->ReturnToPoolEverything(false);
    // Undoes the hiding done by SpawnIdle, so the next level starts with its points visible.
    for (engine::Transform* point : workerSpawnerPoints)
        if (point) point->gameObject().SetActive(true);
}

// The upgrade is not owned here, so it must not be left with a binding to a destroyed component.
void WorkersManager::OnDestroy() { Unsubscribe(); }

}  // namespace Orvanta::Portivo
