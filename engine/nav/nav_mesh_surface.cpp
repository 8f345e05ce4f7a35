#include "engine/nav/nav_mesh_surface.h"

#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/nav/nav_mesh_modifier.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"

namespace engine {

NavMeshSurface::NavMeshSurface() : worker(std::make_unique<nav::NavBuildWorker>()) {}

NavMeshSurface::~NavMeshSurface() {
    if (nav::NavWorld* w = std::exchange(registeredIn, nullptr)) w->RemoveSurface(this);
}

void NavMeshSurface::OnEnable() {
    nav::NavAreas::EnsureLoaded();
    registeredIn = &nav::NavWorld::Get(world());
    registeredIn->AddSurface(this);
}

void NavMeshSurface::OnDisable() {
    if (nav::NavWorld* w = std::exchange(registeredIn, nullptr)) w->RemoveSurface(this);
    // Nobody would swap the pending builds in now; their callers are not left waiting.
    CompleteUpTo(lastTicket);
}

bool NavMeshSurface::isBuilding() const { return !pending.empty(); }

bool NavMeshSurface::buildReadyToSwap() const { return !worker->Busy() && (worker->HasFinished() || !held.empty()); }

namespace {
NavMeshSurface::SwapGate& Gate() {
    static NavMeshSurface::SwapGate gate;
    return gate;
}
}  // namespace

void NavMeshSurface::SetSwapGate(SwapGate gate) { Gate() = std::move(gate); }

std::vector<NavMeshSurface*> NavMeshSurface::activeSurfaces() {
    nav::NavWorld* w = nav::NavWorld::Find(World::CurrentOrNull());
    // Returned by value, so the list does not change under a caller who enables or disables
    // surfaces while going through it.
    return w ? w->surfaces : std::vector<NavMeshSurface*>{};
}

// The result holds copies of the matrices, sizes and vertices, so a worker can build from it while
// the scene goes on changing.
nav::NavBuildInput NavMeshSurface::CollectSources() const {
    nav::NavBuildInput in;
    in.settings.agentRadius = agentRadius;
    in.settings.agentHeight = agentHeight;
    in.settings.agentMaxClimb = agentClimb;
    in.settings.agentMaxSlope = agentSlope;
    in.settings.cellSize = voxelSize;
    // The default voxelSize of 0.25 gives 0.1; a voxelSize of 0.1 would give 0.04 and is raised to
    // 0.05.
    in.settings.cellHeight = std::max(0.05f, voxelSize * 0.4f);
    in.settings.minRegionArea = minRegionArea;

    const nav::NavWorld* w = nav::NavWorld::Find(&world());
    if (!w) return in;
    for (const NavMeshSource* src : w->sources) {
        const Transform& t = src->transform();
        if (collectObjects == CollectObjects::Children && !t.IsChildOf(&transform())) continue;
        const int layer = src->gameObject().layer;
        // A mask of 5 lets layers 0 and 2 through and skips layer 1. Layers outside 0 to 31 have
        // no bit to shift to, so they pass untested.
        if (layer >= 0 && layer < 32 && !(static_cast<uint32_t>(layerMask) & (1u << layer))) continue;

        // The nearest enabled modifier up the hierarchy decides.
        int area = src->area;
        bool ignored = false;
        for (const Transform* up = &t; up; up = up->parent()) {
            const NavMeshModifier* m = up->gameObject().GetComponent<NavMeshModifier>();
            if (!m || !m->isActiveAndEnabled()) continue;
            if (m->ignoreFromBuild) ignored = true;
            else if (m->overrideArea) area = m->area;
            // Stops even if this modifier changes nothing, so it shields the source from modifiers
            // further up.
            break;
        }
        if (ignored) continue;

        if (src->shape == NavMeshSource::Shape::Box) {
            in.boxes.push_back({t.localToWorldMatrix(), src->center, src->size, area});
        } else if (src->shape == NavMeshSource::Shape::Collider) {
            const Collider* c = src->gameObject().GetComponent<Collider>();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
                in.boxes.push_back({t.localToWorldMatrix(), box->center(), box->size(), area});
            } else {
                // Round shapes stand in as their bounds; decks are boxes anyway.
                const Bounds b = c->bounds();
                // The bounds are used as world coordinates, hence the identity matrix; the other
                // boxes are local and carry their object's matrix.
                in.boxes.push_back({Matrix4(1.0f), b.center, b.size(), area});
            }
        } else {
            nav::NavSourceMesh mesh;
            mesh.area = area;
            mesh.vertices.reserve(src->vertices.size());
            // Vertices go to world space here because no matrix is passed along; their order is
            // kept, so the indices still fit.
            for (const Vector3& v : src->vertices) mesh.vertices.push_back(t.TransformPoint(v));
            mesh.triangles = src->triangles;
            in.meshes.push_back(std::move(mesh));
        }
    }
    for (const NavMeshObstacle* o : w->obstacles) {
        // Neither collectObjects nor layerMask applies to obstacles.
        if (!o->carving) continue;
        nav::NavObstacleVolume v;
        v.shape = o->shape == NavMeshObstacle::Shape::Box ? nav::NavObstacleVolume::Shape::Box
                                                          : nav::NavObstacleVolume::Shape::Capsule;
        v.localToWorld = o->transform().localToWorldMatrix();
        v.center = o->center;
        v.size = o->size;
        v.radius = o->radius;
        v.height = o->height;
        in.obstacles.push_back(v);
    }
    return in;
}

void NavMeshSurface::BuildNavMesh() {
    std::string error;
    auto tiles = nav::BuildNavTiles(CollectSources(), nullptr, &error);
    const uint64_t ticket = ++lastTicket;
    Apply(ticket, tiles.get(), error);
    CompleteUpTo(ticket);
}

std::shared_ptr<AsyncOperation> NavMeshSurface::UpdateNavMesh() {
    auto op = std::make_shared<AsyncOperation>();
    if (!registeredIn) {
        // Not on the frame loop: nothing would swap a worker's mesh in, so build now.
        BuildNavMesh();
        // OP was never put in the pending list, so BuildNavMesh has not completed it.
        op->Complete();
        return op;
    }
    const uint64_t ticket = ++lastTicket;
    pending.push_back({ticket, op});
    worker->Submit(ticket, CollectSources());
    return op;
}

void NavMeshSurface::RemoveData() {
    data.reset();
    // The crowd shares ownership of the mesh, so it has to let go as well. Tickets stay as they
    // are: a build still on the worker brings a mesh back once polled.
    crowd.SetMesh(nullptr);
}

void NavMeshSurface::Apply(uint64_t ticket, const nav::NavTileSet* tiles, const std::string& error) {
    appliedTicket = ticket;
    if (!tiles) {
        if (error != nav::NOTHING_WALKABLE) {
            Log::ErrorF("[Navigation]: '{}': the navigation mesh could not be built: {}", gameObject().name, error);
            return;   // the old mesh stays
        }
        data.reset();
        crowd.SetMesh(nullptr);
        return;
    }
    // Same layout: the changed tiles are swapped in place and the crowd stays.
    if (data && data->layout() == tiles->layout) {
        if (data->TakeTiles(*tiles) > 0) crowd.TilesChanged();
        return;
    }
    std::string createError;
    std::shared_ptr<nav::NavMeshData> fresh = nav::NavMeshData::Create(tiles->layout, &createError);
    if (!fresh) {
        Log::ErrorF("[Navigation]: '{}': the navigation mesh could not be built: {}", gameObject().name, createError);
        return;
    }
    fresh->TakeTiles(*tiles);
    data = std::move(fresh);
    crowd.SetMesh(data);
}

void NavMeshSurface::PollBuild() {
    // Only the newest finished build is taken in: it answers the older ones, and what a frame
    // takes in does not hang on how the worker happened to merge requests. A build asked for
    // during this frame waits for the next, however fast it was: on every machine a rebuild lands
    // in a later frame than its call.
    const uint64_t cap = Gate().cap ? std::min(ticketAtFrameStart, Gate().cap()) : ticketAtFrameStart;
    std::optional<nav::NavBuildWorker::Result> newest;
    std::vector<nav::NavBuildWorker::Result> later;
    auto sort = [&](nav::NavBuildWorker::Result&& res) {
        if (res.ticket <= cap)
            newest = std::move(res);   // results come in ticket order: the last one is the newest
        else
            later.push_back(std::move(res));
    };
    for (auto& h : held) sort(std::move(h));
    nav::NavBuildWorker::Result r;
    while (worker->TakeFinished(r)) sort(std::move(r));
    held = std::move(later);
    if (!newest) {
        if (worker->Busy() || !held.empty())
            for (auto& p : pending) p.op->SetProgress(0.5f);
        return;
    }
    if (Gate().taken) Gate().taken(newest->ticket);
    // A result older than the mesh in place (a synchronous build came between) only answers its
    // callers.
    if (newest->ticket > appliedTicket) Apply(newest->ticket, newest->tiles.get(), newest->error);
    CompleteUpTo(newest->ticket);   // last: handlers may destroy this surface
}

void NavMeshSurface::CompleteUpTo(uint64_t ticket) {
    if (pending.empty()) return;
    // Operations leave the pending list before the first is completed, because a handler may call
    // UpdateNavMesh, which adds to that list, or destroy the surface; the last loop touches only
    // this local. With tickets 2, 3 and 5 waiting, a call with 3 completes 2 and 3 and leaves 5.
    std::vector<std::shared_ptr<AsyncOperation>> done;
    std::erase_if(pending, [&](Pending& p) {
        if (p.ticket > ticket) return false;
        done.push_back(std::move(p.op));
        return true;
    });
    for (auto& op : done) op->Complete();
}

}  // namespace engine
