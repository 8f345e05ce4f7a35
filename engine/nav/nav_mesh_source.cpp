#include "engine/nav/nav_mesh_source.h"

#include <utility>

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_world.h"

namespace engine {

// Sources and obstacles only need to be found by the next build.

void NavMeshSource::OnEnable() {
    auto& w = nav::NavWorld::Get(world());
    w.Add(w.sources, this);
}

void NavMeshSource::OnDisable() {
    if (nav::NavWorld* w = nav::NavWorld::Find(&world())) w->Remove(w->sources, this);
}

void NavMeshObstacle::OnEnable() {
    auto& w = nav::NavWorld::Get(world());
    w.Add(w.obstacles, this);
}

void NavMeshObstacle::OnDisable() {
    if (nav::NavWorld* w = nav::NavWorld::Find(&world())) w->Remove(w->obstacles, this);
}

}  // namespace engine
