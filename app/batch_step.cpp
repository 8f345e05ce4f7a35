/*
 * Polls the surface every 100 microseconds on the calling thread until its build can be swapped in
 * or the wait limit passes.
 */
#include "app/batch_step.h"

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_surface.h"

#include <chrono>
#include <thread>

namespace portivo {

void NavigationBuildWait::BeforeFrame(engine::World& world) {
    // The world is searched only while no surface is held.
    if (!surface) surface = world.FindObjectOfType<engine::NavMeshSurface>();
    engine::NavMeshSurface* s = surface.Get();
    if (!s || !s->isActiveAndEnabled()) return;
    const auto start = std::chrono::steady_clock::now();
    while (s->isBuilding() && !s->buildReadyToSwap()) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > MAX_WAIT_SECONDS) return;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

}  // namespace portivo
