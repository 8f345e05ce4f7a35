#pragma once

namespace engine {

// Makes NavMeshSurface, NavMeshSource, NavMeshModifier, NavMeshObstacle and NavMeshAgent known
// to the scene and template loader. Call once at start-up.
void RegisterNavigationComponents();

}  // namespace engine
