/*
 * Caches where a ship's pile parts will stand at the dock and picks random points around those
 * places. Init has to run first, because the point getters read the cached centres and not the
 * live transforms. Box sizes are still read from the parts at each call.
 */
#include "game/pier/ship_pile_complex.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/storage_behavior.h"

namespace Orvanta::Portivo {

namespace {
// Offset of a part from the ship's root (the complex's parent), in world axes.
engine::Vector3 OffsetFromShip(const engine::Transform& ship, const engine::Transform& part) {
    // The difference is not rotated, so it holds at the dock only if the ship has the same heading
    // there as when Init runs. A ship at (0, 0, 100) with a part at (3, 1, 104) gives (3, 1, 4);
    // for a dock at (10, 0, 20) the part is expected at (13, 1, 24).
    return part.position() - ship.position();
}

engine::Vector3 RandomInBox(const engine::Vector3& centre, const engine::Vector3& size) {
    // The size is spread along the world x and z axes: centre (10, 1, 20) with size (4, 2, 2)
    // gives x from 8 to 12 and z from 19 to 21.
    const float x = engine::Random::Range(-size.x / 2.0f, size.x / 2.0f);
    const float z = engine::Random::Range(-size.z / 2.0f, size.z / 2.0f);
    return {centre.x + x, 0.0f, centre.z + z};
}
}  // namespace

bool ShipPileComplex::IsEmpty() const { return !storage || storage->IsEmpty(); }

void ShipPileComplex::Init(const engine::Vector3& shipDockPos) {
    const engine::Transform* parent = transform().parent();
    // Without a parent the complex stands in for the ship, and offsets are measured from itself.
    const engine::Transform& ship = parent ? *parent : transform();
    // A part that is not set keeps the position it had, which is zero before any Init.
    if (waitingZone) waitingZonePosition = shipDockPos + OffsetFromShip(ship, waitingZone->transform());
    if (turningZone) turningZonePosition = shipDockPos + OffsetFromShip(ship, turningZone->transform());
    if (extractor) extractorPosition = shipDockPos + OffsetFromShip(ship, extractor->transform());
    if (storage) storagePosition = shipDockPos + OffsetFromShip(ship, storage->transform());
    ActivateObstacle();
}

engine::Vector3 ShipPileComplex::GetRandomTurningPoint() const {
    // Without a zone the box has no size, so the result is the cached centre put on the ground.
    return RandomInBox(turningZonePosition, turningZone ? turningZone->size() : engine::Vector3(0.0f));
}

engine::Vector3 ShipPileComplex::GetRandomWaitingPoint() const {
    return RandomInBox(waitingZonePosition, waitingZone ? waitingZone->size() : engine::Vector3(0.0f));
}

engine::Vector3 ShipPileComplex::GetRandomExtractorPoint() const {
    return RandomInBox(extractorPosition, extractor ? extractor->TriggerSize() : engine::Vector3(0.0f));
}

void ShipPileComplex::ActivateObstacle() {
    if (navMeshObstacle) navMeshObstacle->SetEnabled(true);
}

// Init switches the obstacle on again, so switching it off has to come after Init.
void ShipPileComplex::DeactivateObstacle() {
    if (navMeshObstacle) navMeshObstacle->SetEnabled(false);
}

}  // namespace Orvanta::Portivo
