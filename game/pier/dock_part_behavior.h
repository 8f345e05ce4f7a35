#pragma once
// One segment of a pier's walkway. A pier shows as many segments as its ship needs; bigger
// ships need more, and a ship upgrade pops the new ones up.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/tween/tween_case.h"

#include "engine/nav/nav_mesh_modifier.h"

namespace Orvanta::Portivo {

class DockPartBehavior : public engine::Component {
public:
    static constexpr float SPAWN_DURATION = 0.3f;  // seconds

    // Area numbers named "Walkable" and "Not Walkable", looked up when the part is created.
    int walkableArea = 0;
    int notWalkableArea = 1;
    engine::NavMeshModifier* navMeshModifier = nullptr;

    void Awake() override;

    // Set the segment's navigation area; takes effect at the next walkable-area rebuild.
    void MakeWalkable();
    void MakeNotWalkable();
    // Activates the segment and grows it from nothing.
    void Spawn();

    static void Reflect(engine::TypeBuilder<DockPartBehavior>& t) {
        t.Field("navMeshModifier", &DockPartBehavior::navMeshModifier);
    }

private:
    void SetArea(int area);
    TweenHandle spawnCase;
};

}  // namespace Orvanta::Portivo
