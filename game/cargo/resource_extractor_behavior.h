#pragma once
// Loading zones: a box trigger beside a container. While the player or a worker stands in it,
// items move one at a time between the zone's container and the visitor's stack, the first at
// once and then ever faster (each wait 0.8 of the one before, starting at 0.2 s).
//   PlayerStorageExtractorBehavior  visitor's stack -> destinationStorage (a car's loading zone)
//   ResourcePileExtractorBehavior   pile -> visitor's stack (a ship pile's unloading zone)
// One transfer routine per visitor; a visitor whose stack cannot take part when it enters must
// leave and come back.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "game/cargo/storage_behavior.h"

#include <vector>

namespace engine {
class BoxCollider;
}

namespace Orvanta::Portivo {

using SimpleResourceCallback = engine::Event<ResourceBehavior*>;

class ResourceExtractorBehavior : public engine::Component {
public:
    static constexpr float FIRST_DELAY = 0.2f;  // seconds
    static constexpr float DELAY_FACTOR = 0.8f;

    engine::BoxCollider* trigger = nullptr;
    engine::Ref<StorageBehavior> storage;
    struct VisitorRoutine {
        engine::Ref<engine::GameObject> visitor;
        engine::RoutineHandle routine;
    };
    std::vector<VisitorRoutine> withdrawRoutines;
    int playerLayer = -1;
    SimpleResourceCallback OnResourceExtracted;
    engine::Vector3 triggerCenter{0.0f};
    bool isActive = true;
    std::vector<engine::Ref<engine::GameObject>> workersInside;

    void Awake() override;
    virtual bool IsAvailable(StorageBehavior* otherStorage) = 0;
    virtual engine::Routine WithdrawRoutine(StorageBehavior* otherStorage) = 0;

    engine::Vector3 TriggerSize() const { return triggerSize; }
    void SetTriggerSize(const engine::Vector3& size);
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }
    bool IsEmpty() const;
    bool IsOccupied() const;
    bool OccupiedBy(const engine::GameObject* worker) const;
    engine::Vector3 GetRandomPosition() const;
    // from: the stack the item left, readable by the listeners as ExtractedFrom() meanwhile.
    void InvokeOnExtracted(ResourceBehavior* resource, const StorageBehavior* from = nullptr) {
        extractedFrom = from;
        OnResourceExtracted.Invoke(resource);
        extractedFrom = nullptr;
    }
    const StorageBehavior* ExtractedFrom() const { return extractedFrom; }
    void OnWorkerDisabled(engine::GameObject* worker);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // What the trigger handlers do, for an entering or leaving object.
    void OnVisitorEnter(engine::GameObject& other);
    void OnVisitorExit(engine::GameObject& other);

protected:
    // The visitor's stack and the object its routine is filed under; worker is null for the player.
    struct Visitor {
        StorageBehavior* stack = nullptr;
        engine::GameObject* key = nullptr;
        engine::GameObject* worker = nullptr;
    };
    Visitor Identify(engine::GameObject& other) const;
    void StopRoutineOf(const engine::GameObject* visitor);
    void RemoveWorker(const engine::GameObject* worker);

    engine::Vector3 triggerSize{0.0f};
    const StorageBehavior* extractedFrom = nullptr;
};

class PlayerStorageExtractorBehavior : public ResourceExtractorBehavior {
public:
    engine::Ref<StorageBehavior> destinationStorage;

    void Awake() override;
    bool IsAvailable(StorageBehavior* otherStorage) override;
    engine::Routine WithdrawRoutine(StorageBehavior* otherStorage) override;
    void SetDestinationStorage(StorageBehavior* destination);

    static void Reflect(engine::TypeBuilder<PlayerStorageExtractorBehavior>& t) {
        t.Field("destinationStorage", &PlayerStorageExtractorBehavior::destinationStorage);
    }
};

class ResourcePileExtractorBehavior : public ResourceExtractorBehavior {
public:
    engine::Ref<StorageBehavior> pile;

    void Awake() override;
    bool IsAvailable(StorageBehavior* otherStorage) override;
    engine::Routine WithdrawRoutine(StorageBehavior* otherStorage) override;

    static void Reflect(engine::TypeBuilder<ResourcePileExtractorBehavior>& t) {
        t.Field("pile", &ResourcePileExtractorBehavior::pile);
    }
};

}  // namespace Orvanta::Portivo
