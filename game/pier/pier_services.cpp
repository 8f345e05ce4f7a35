#include "game/pier/pier_services.h"

#include "engine/nav/nav_mesh_surface.h"
#include "framework/tween/tween.h"

#include <memory>
#include <vector>

namespace Orvanta::Portivo {

namespace {
// Neither instance is owned here: it has to be unregistered with SetLive(nullptr) before it is
// destroyed, or the next call would use a dead pointer.
IPierLevel* liveLevel = nullptr;
IPierCamera* liveCamera = nullptr;

// Waits for every rebuild, then calls back. Arguments are copied into the routine's frame.
engine::Routine WaitForRebuilds(std::vector<std::shared_ptr<engine::AsyncOperation>> ops, SimpleHandler callback) {
    // Waiting in turn is enough: the loop ends only when the slowest rebuild is done. The shared
    // pointers in the frame keep the operations alive meanwhile.
    for (const auto& op : ops) {
        engine::AsyncOperation& operation = *op;
        co_await operation;
    }
    callback();
}
}  // namespace

void IPierLevel::SetLive(IPierLevel* level) { liveLevel = level; }
IPierLevel* IPierLevel::Live() { return liveLevel; }
void IPierCamera::SetLive(IPierCamera* camera) { liveCamera = camera; }
IPierCamera* IPierCamera::Live() { return liveCamera; }

namespace PierLevel {

int GetResourceCost(ResourceType type) { return liveLevel ? liveLevel->GetResourceCost(type) : 1; }

void UpdateNavmesh(SimpleHandler callback) {
    if (liveLevel) {
        liveLevel->UpdateNavmesh(std::move(callback));
        return;
    }
    std::vector<std::shared_ptr<engine::AsyncOperation>> ops;
    // Stays true if each surface returns no operation or a finished one; a single unfinished one
    // forces the wait.
    bool allDone = true;
    for (engine::NavMeshSurface* surface : engine::NavMeshSurface::activeSurfaces()) {
        auto op = surface->UpdateNavMesh();
        if (op && !op->isDone()) allDone = false;
        if (op) ops.push_back(std::move(op));
    }
    // The rebuilds are already started here, so an empty callback skips the wait, not the work.
    if (!callback) return;
    // Without a tween runner to host the wait the callback cannot be deferred; run it now.
    if (allDone || !Tween::Instance()) {
        callback();
        return;
    }
    Tween::InvokeRoutine(WaitForRebuilds(std::move(ops), std::move(callback)));
}

bool IsTutorialFinished() { return liveLevel ? liveLevel->IsTutorialFinished() : true; }

engine::Vector3 PurchaseZonePosition() { return liveLevel ? liveLevel->PurchaseZonePosition() : engine::Vector3(0.0f); }

}  // namespace PierLevel

namespace PierCamera {

void ShowPosition(engine::Vector3 position, float stopDelay, SimpleHandler middleCallback, SimpleHandler endCallback) {
    if (liveCamera) {
        liveCamera->ShowPosition(position, stopDelay, std::move(middleCallback), std::move(endCallback));
        return;
    }
    // Both callbacks run before this function returns, so a caller must have its own state in
    // order before the call.
    middleCallback();
    endCallback();
}

void ShowTwoPositions(engine::Vector3 position1, float stopDelay1, engine::Vector3 position2, float stopDelay2,
                      SimpleHandler positionCallback1, SimpleHandler positionCallback2, SimpleHandler endCallback) {
    if (liveCamera) {
        liveCamera->ShowTwoPositions(position1, stopDelay1, position2, stopDelay2, std::move(positionCallback1),
                                     std::move(positionCallback2), std::move(endCallback));
        return;
    }
    positionCallback1();
    positionCallback2();
    endCallback();
}

bool IsAvailable() { return liveCamera ? liveCamera->IsAvailable() : true; }

}  // namespace PierCamera

}  // namespace Orvanta::Portivo
