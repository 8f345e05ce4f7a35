#pragma once
// One cargo pile of a ship with what surrounds it: its unloading zone, the boxes where workers
// wait and turn, and the obstacle that keeps characters off a loaded pile. Positions are those
// the parts will have once the ship is docked, so workers can plan while it is still at sea.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"

#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/storage_behavior.h"

namespace Orvanta::Portivo {

class ShipPileComplex : public engine::Component {
public:
    StorageBehavior* storage = nullptr;
    ResourceExtractorBehavior* extractor = nullptr;
    engine::BoxCollider* waitingZone = nullptr;
    engine::BoxCollider* turningZone = nullptr;
    engine::NavMeshObstacle* navMeshObstacle = nullptr;

    engine::Vector3 waitingZonePosition{0.0f};
    engine::Vector3 turningZonePosition{0.0f};
    engine::Vector3 extractorPosition{0.0f};

    StorageBehavior* Storage() const { return storage; }
    ResourceExtractorBehavior* Extractor() const { return extractor; }
    engine::Vector3 StoragePosition() const { return storagePosition; }
    void SetStoragePosition(const engine::Vector3& p) { storagePosition = p; }

    bool IsEmpty() const;
    // Positions at the dock: shipDockPos + each part's offset from the ship's root; then the
    // obstacle is switched on.
    void Init(const engine::Vector3& shipDockPos);
    // Random points in the boxes around the docked positions, on the ground (y = 0).
    engine::Vector3 GetRandomTurningPoint() const;
    engine::Vector3 GetRandomWaitingPoint() const;
    engine::Vector3 GetRandomExtractorPoint() const;
    void ActivateObstacle();
    void DeactivateObstacle();
    bool IsNull() const { return !waitingZone || !turningZone; }

    static void Reflect(engine::TypeBuilder<ShipPileComplex>& t) {
        t.Field("storage", &ShipPileComplex::storage)
            .Field("extractor", &ShipPileComplex::extractor)
            .Field("waitingZone", &ShipPileComplex::waitingZone)
            .Field("turningZone", &ShipPileComplex::turningZone)
            .Field("navMeshObstacle", &ShipPileComplex::navMeshObstacle);
    }

private:
    engine::Vector3 storagePosition{0.0f};
};

}  // namespace Orvanta::Portivo
