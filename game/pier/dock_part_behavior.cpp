/*
 * Chooses a walkway segment's navigation area and pops the segment up with a scale tween. Area
 * numbers are looked up by name in Awake and used by the later area changes.
 */
#include "game/pier/dock_part_behavior.h"

#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_modifier.h"
#include "framework/tween/tween_extensions.h"

namespace Orvanta::Portivo {

void DockPartBehavior::Awake() {
    const int walkable = engine::NavMesh::GetAreaFromName("Walkable");
    const int notWalkable = engine::NavMesh::GetAreaFromName("Not Walkable");
    // A negative result means the name was not found, so the default number stays.
    if (walkable >= 0) walkableArea = walkable;
    if (notWalkable >= 0) notWalkableArea = notWalkable;
}

void DockPartBehavior::SetArea(int area) {
    if (!navMeshModifier) return;
    navMeshModifier->overrideArea = true;
    navMeshModifier->area = area;
}

void DockPartBehavior::MakeWalkable() { SetArea(walkableArea); }
void DockPartBehavior::MakeNotWalkable() { SetArea(notWalkableArea); }

void DockPartBehavior::Spawn() {
    gameObject().SetActive(true);
    // Stops an earlier growth, which would otherwise compete with the new one for the scale.
    spawnCase.Kill();
    transform().SetLocalScale(0.0f);
    spawnCase = DOScale(transform(), 1.0f, SPAWN_DURATION).SetEasing(Ease::Type::SineOut);
}

}  // namespace Orvanta::Portivo
