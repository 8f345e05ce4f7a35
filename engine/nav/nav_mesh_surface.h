#pragma once
// The walkable surface of a scene: a navigation mesh built from the NavMeshSource components (all
// of them, or those under this object), NavMeshModifier overrides and NavMeshObstacle cuts, and
// the crowd of agents that walk on it.
//
// BuildNavMesh() builds at once. UpdateNavMesh() takes the scene's state now, builds it on a worker
// thread, and swaps the new tiles in on the main thread during a later frame (after Update); the
// operation it returns is completed right after the swap. Calls may overlap: each is completed
// once, by the first mesh built from a state taken at or after its call. Only the tiles whose
// sources changed are rebuilt and swapped; agents keep walking across a swap, and those whose way
// crossed a changed tile find it again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/nav/async_operation.h"
#include "engine/nav/nav_build.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/nav/nav_crowd.h"

namespace engine {

template <typename Owner>
class TypeBuilder;

namespace nav {
class NavWorld;
}  // namespace nav

enum class CollectObjects { All = 0, Children = 2 };

class NavMeshSurface : public Component {
public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    float agentRadius = 0.5f;     // [Units: wu]
    float agentHeight = 2.0f;     // [Units: wu]
    float agentClimb = 0.75f;     // [Units: wu] step height
    float agentSlope = 45.0f;     // [Units: degrees]
    float voxelSize = 0.25f;      // [Units: wu] finer is slower
    float minRegionArea = 2.0f;   // [Units: wu²]
    CollectObjects collectObjects = CollectObjects::All;
    int layerMask = -1;           // object layers whose sources count

    void BuildNavMesh();
    // On a surface that is not active and enabled there is no frame to swap in on: it builds at
    // once and returns a finished operation.
    std::shared_ptr<AsyncOperation> UpdateNavMesh();
    // Drops the mesh; agents wait off it until the next build.
    void RemoveData();

    bool hasData() const { return data != nullptr; }
    const nav::NavMeshData* navMeshData() const { return data.get(); }
    // Builds finished by the worker and not yet swapped in, or still running.
    bool isBuilding() const;
    // Every build asked for has finished on the worker; the newest waits for the next frame to be
    // swapped in.
    bool buildReadyToSwap() const;

    // The surfaces of the current world that are active and enabled.
    static std::vector<NavMeshSurface*> activeSurfaces();

    // Who decides which finished build a frame takes in: a recording hears each build taken in
    // (`taken`, with its ticket: the how-manieth build asked for), a replay holds the builds
    // back to the frames its recording took them in (`cap`: the newest ticket this frame may
    // take; a later one waits). An empty gate leaves every frame free.
    struct SwapGate {
        std::function<uint64_t()> cap;
        std::function<void(uint64_t ticket)> taken;
    };
    static void SetSwapGate(SwapGate gate);

    // The scene state a build starts from (main thread).
    nav::NavBuildInput CollectSources() const;

    static void Reflect(TypeBuilder<NavMeshSurface>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class nav::NavWorld;
    friend class NavMeshAgent;

    void PollBuild();
    void Apply(uint64_t ticket, const nav::NavTileSet* tiles, const std::string& error);
    void CompleteUpTo(uint64_t ticket);

    std::shared_ptr<nav::NavMeshData> data;
    nav::NavCrowd crowd;
    std::unique_ptr<nav::NavBuildWorker> worker;
    struct Pending {
        uint64_t ticket;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<Pending> pending;
    uint64_t lastTicket = 0;
    uint64_t appliedTicket = 0;
    uint64_t ticketAtFrameStart = 0;   // builds asked for after it are taken in next frame at the earliest
    std::vector<nav::NavBuildWorker::Result> held;   // finished, in ticket order, not to be taken in yet
    nav::NavWorld* registeredIn = nullptr;
};

}  // namespace engine
