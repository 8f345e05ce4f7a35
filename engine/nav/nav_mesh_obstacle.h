#pragma once
// A volume cut out of the navigation mesh (widened by the agents' radius) while it is active and
// enabled. The cut is made when the mesh is rebuilt, so enabling or moving an obstacle is followed
// by NavMeshSurface::UpdateNavMesh.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <typename Owner>
class TypeBuilder;

class NavMeshObstacle : public Component {
public:
    enum class Shape { Box, Capsule };

    Shape shape = Shape::Box;
    Vector3 center{0.0f};
    Vector3 size{1.0f};     // box, local units
    float radius = 0.5f;    // capsule, about the local up axis
    float height = 2.0f;    // capsule, end to end
    bool carving = true;    // false: the obstacle leaves the mesh alone

    static void Reflect(TypeBuilder<NavMeshObstacle>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
