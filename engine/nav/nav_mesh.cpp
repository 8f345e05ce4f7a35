/*
 * Answers static queries by asking the mesh of each surface registered in the current world and
 * keeping the closest hit; area names and costs go straight to NavAreas.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/core/world.h"
#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_world.h"

namespace engine {

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    hit.position = position;
    const nav::NavWorld* w = nav::NavWorld::Find(World::CurrentOrNull());
    if (!w) return false;
    bool found = false;
    for (const NavMeshSurface* s : w->surfaces) {
        const nav::NavMeshData* data = s->navMeshData();
        nav::NavSampleHit h;
        if (!data || !data->SamplePosition(position, maxDistance, areaMask, h)) continue;
        // A later surface must be strictly closer to win, so the first one listed keeps a tie: of
        // hits at 2.0, 0.5 and 0.5 the second is returned.
        if (found && h.distance >= hit.distance) continue;
        found = true;
        hit.position = h.position;
        hit.distance = h.distance;
        hit.mask = h.mask;
        hit.hit = true;
    }
    return found;
}

bool NavMesh::SamplePosition(const Vector3& position, float maxDistance, int areaMask, NavMeshHit* hit) {
    // The search fills a local, so HIT may be null when only the yes or no matters.
    NavMeshHit local;
    const bool found = SamplePosition(position, local, maxDistance, areaMask);
    if (hit) *hit = local;
    return found;
}

int NavMesh::GetAreaFromName(std::string_view name) { return nav::NavAreas::GetAreaFromName(name); }
float NavMesh::GetAreaCost(int area) { return nav::NavAreas::GetAreaCost(area); }
void NavMesh::SetAreaCost(int area, float cost) { nav::NavAreas::SetAreaCost(area, cost); }

}  // namespace engine
