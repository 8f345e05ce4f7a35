#pragma once
// Walkable geometry for the navigation build, with a navigation area: a box or a triangle mesh in
// the object's local frame, or the shape of the object's collider (which then counts only while
// that collider is enabled, so game code switches walkable decks by their colliders). Only sources
// that are active and enabled when a build is taken count; what changes later needs a rebuild
// (NavMeshSurface::UpdateNavMesh).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <typename Owner>
class TypeBuilder;

class NavMeshSource : public Component {
public:
    enum class Shape { Box, Mesh, Collider };

    Shape shape = Shape::Box;
    Vector3 center{0.0f};
    Vector3 size{1.0f};          // box, local units; the top face is what agents walk on
    std::vector<Vector3> vertices;   // mesh, local space
    std::vector<int> triangles;      // mesh, three indices each, clockwise seen from the front
    int area = 0;                // navigation area number (NavMesh::GetAreaFromName)

    static void Reflect(TypeBuilder<NavMeshSource>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
