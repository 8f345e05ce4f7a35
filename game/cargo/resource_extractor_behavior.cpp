/*
 * Runs the loading zones: it resolves whoever enters the trigger to a stack and an identity, then
 * moves items between that stack and the zone's container in a routine. Entering starts the
 * routine if the subclass's IsAvailable agrees; leaving, or OnWorkerDisabled for a counted worker,
 * stops it. The base class keeps the running routines and the workers inside, while the two
 * subclasses decide the direction of transfer. Both subclasses copy their own container into the
 * shared storage field in Awake, which IsEmpty reads.
 */
#include "game/cargo/resource_extractor_behavior.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/cargo/cargo_visitor.h"

#include <algorithm>

namespace Orvanta::Portivo {

// ---- base ----

void ResourceExtractorBehavior::Awake() {
    playerLayer = engine::Layers::NameToLayer("Player");
    trigger = gameObject().GetComponent<engine::BoxCollider>();
    if (trigger) {
        triggerCenter = trigger->center();
        triggerSize = trigger->size();
    } else {
        engine::Log::ErrorF("{}: the loading zone has no box collider; nobody can use it.", gameObject().name);
    }
    withdrawRoutines.clear();
    workersInside.clear();
    isActive = true;
}

// The size is kept here as well as on the collider, so GetRandomPosition still has one when there
// is no collider.
void ResourceExtractorBehavior::SetTriggerSize(const engine::Vector3& size) {
    triggerSize = size;
    if (trigger) trigger->SetSize(size);
}

// A zone without a container counts as empty.
bool ResourceExtractorBehavior::IsEmpty() const {
    StorageBehavior* s = storage.Get();
    return !s || s->IsEmpty();
}

// Entries whose reference has become empty are passed over, so a leftover one does not keep the
// zone occupied.
bool ResourceExtractorBehavior::IsOccupied() const {
    for (const auto& w : workersInside)
        if (w) return true;
    return false;
}

bool ResourceExtractorBehavior::OccupiedBy(const engine::GameObject* worker) const {
    if (!worker) return false;
    for (const auto& w : workersInside)
        if (w.Get() == worker) return true;
    return false;
}

// Offsets the zone object's position along the engine's fixed right and forward axes, leaving the
// height alone. A 4 by 2 box gives x from -2 to 2 and z from -1 to 1.
engine::Vector3 ResourceExtractorBehavior::GetRandomPosition() const {
    const engine::Vector3 size = trigger ? trigger->size() : triggerSize;
    const float x = engine::Random::Range(-size.x / 2.0f, size.x / 2.0f);
    const float z = engine::Random::Range(-size.z / 2.0f, size.z / 2.0f);
    return transform().position() + engine::math::Right * x + engine::math::Forward * z;
}

// Also clears out entries whose visitor reference is empty. The index advances only when nothing
// was erased, because erasing shifts the next entry into place.
void ResourceExtractorBehavior::StopRoutineOf(const engine::GameObject* visitor) {
    for (size_t i = 0; i < withdrawRoutines.size();) {
        VisitorRoutine& r = withdrawRoutines[i];
        if (r.visitor.Get() == visitor || !r.visitor) {
            StopRoutine(r.routine);
            withdrawRoutines.erase(withdrawRoutines.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Removes every entry for the worker, so one call undoes repeated entries.
void ResourceExtractorBehavior::RemoveWorker(const engine::GameObject* worker) {
    for (size_t i = 0; i < workersInside.size();) {
        if (workersInside[i].Get() == worker || !workersInside[i])
            workersInside.erase(workersInside.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void ResourceExtractorBehavior::OnWorkerDisabled(engine::GameObject* worker) {
    if (!OccupiedBy(worker)) return;
    RemoveWorker(worker);
    StopRoutineOf(worker);
}

// The player layer is tested first, so an object on it is never counted as a worker. A result
// without a key means the object is no visitor.
ResourceExtractorBehavior::Visitor ResourceExtractorBehavior::Identify(engine::GameObject& other) const {
    Visitor v;
    if (other.layer == playerLayer) {
        v.stack = PlayerCargo::Storage();
        if (!v.stack)
            if (auto* carrier = other.GetComponentInParent<ICargoCarrier>()) v.stack = carrier->Storage();
        v.key = &other;
        return v;
    }
    auto* carrier = other.GetComponentInParent<ICargoCarrier>();
    if (!carrier) return v;
    // ICargoCarrier is not a Component, so a cross-cast finds the object that owns it. Colliders
    // on different children of one worker thus share a key.
    auto* component = dynamic_cast<engine::Component*>(carrier);
    v.worker = component ? &component->gameObject() : &other;
    v.key = v.worker;
    v.stack = carrier->Storage();
    return v;
}

void ResourceExtractorBehavior::OnTriggerEnter(engine::Collider& other) { OnVisitorEnter(other.gameObject()); }
void ResourceExtractorBehavior::OnTriggerExit(engine::Collider& other) { OnVisitorExit(other.gameObject()); }

void ResourceExtractorBehavior::OnVisitorEnter(engine::GameObject& other) {
    const Visitor v = Identify(other);
    if (!v.key) return;  // neither the player nor a worker: the zone's layers should keep it out
    if (v.worker) workersInside.emplace_back(v.worker);
    if (v.stack && IsAvailable(v.stack)) {
        // Entering again replaces the visitor's routine, which keeps it to one and restarts the
        // delay.
        StopRoutineOf(v.key);
        engine::RoutineHandle handle = StartRoutine(WithdrawRoutine(v.stack));
        withdrawRoutines.push_back({engine::Ref<engine::GameObject>(v.key), handle});
        return;
    }
    if (v.worker) {
        // Remove only the entry just added, in case the worker was counted already.
        for (size_t i = workersInside.size(); i-- > 0;)
            if (workersInside[i].Get() == v.worker) {
                workersInside.erase(workersInside.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
}

void ResourceExtractorBehavior::OnVisitorExit(engine::GameObject& other) {
    const Visitor v = Identify(other);
    if (!v.key) return;
    StopRoutineOf(v.key);
    if (v.worker) RemoveWorker(v.worker);
}

// ---- visitor's stack into the destination ----

void PlayerStorageExtractorBehavior::Awake() {
    ResourceExtractorBehavior::Awake();
    storage = destinationStorage;
}

// Both fields are set: running routines read storage at each step, and a later Awake copies
// destinationStorage over it.
void PlayerStorageExtractorBehavior::SetDestinationStorage(StorageBehavior* destination) {
    destinationStorage = destination;
    storage = destination;
}

// Only the visitor's stack is checked. A full or absent destination does not stop the routine from
// starting; it waits inside.
bool PlayerStorageExtractorBehavior::IsAvailable(StorageBehavior* otherStorage) {
    return otherStorage && !otherStorage->IsEmpty();
}

engine::Routine PlayerStorageExtractorBehavior::WithdrawRoutine(StorageBehavior* otherStorage) {
    // The routine outlives this call, so it holds a reference and fetches the stack anew after
    // each wait.
    engine::Ref<StorageBehavior> other(otherStorage);
    float delay = FIRST_DELAY;
    bool moved = false;
    for (bool first = true;; first = false) {
        // Successive moves wait 0.2, 0.16, then 0.128 s. A step that moved nothing puts the next
        // wait back to 0.2 s.
        if (!first) delay = moved ? delay * DELAY_FACTOR : FIRST_DELAY;
        StorageBehavior* from = other.Get();
        if (!from || from->IsEmpty()) co_return;
        moved = false;
        // Each step reads the current destination: a new car may have taken the zone over.
        StorageBehavior* to = storage.Get();
        // Room is checked before withdrawing, so an item leaves the visitor only when the
        // destination can take it. Otherwise the routine keeps polling.
        if (isActive && to && !to->IsFull()) {
            ResourceBehavior* item = from->WithdrawFromTop();
            if (item) {
                to->Store(item);
                // Raised after the store, so listeners find the item already handed to its new
                // container.
                InvokeOnExtracted(item, from);
                moved = true;
            }
        }
        co_await engine::WaitForSeconds(delay);
    }
}

// ---- pile into the visitor's stack ----

void ResourcePileExtractorBehavior::Awake() {
    ResourceExtractorBehavior::Awake();
    storage = pile;
}

bool ResourcePileExtractorBehavior::IsAvailable(StorageBehavior* otherStorage) {
    StorageBehavior* p = pile.Get();
    return p && otherStorage && !p->IsEmpty() && !otherStorage->IsFull();
}

engine::Routine ResourcePileExtractorBehavior::WithdrawRoutine(StorageBehavior* otherStorage) {
    engine::Ref<StorageBehavior> other(otherStorage);
    float delay = FIRST_DELAY;
    for (bool first = true;; first = false) {
        if (!first) delay *= DELAY_FACTOR;
        StorageBehavior* to = other.Get();
        // Checked again at every step: the routine ends once the pile is empty, the stack is full
        // or either is gone. It also guards the pointers used below.
        if (!IsAvailable(to)) co_return;
        ResourceBehavior* item = pile->WithdrawFromTop();
        if (item) {
            to->Store(item);
            InvokeOnExtracted(item);
        }
        co_await engine::WaitForSeconds(delay);
    }
}

}  // namespace Orvanta::Portivo
