#pragma once
// Batch runs (headless, offscreen, tests, benchmarks) step game time far faster than the clock.
// The navigation surface is rebuilt on a worker thread, so without help a rebuild would last a
// different number of frames on every machine, and so would everything that waits for one (ships
// dock only once the walkable area is rebuilt). Waiting here before each frame makes a rebuild
// land in the next frame, every time: runs with the same seed play the same game.

#include "engine/core/object.h"

namespace engine {
class NavMeshSurface;
class World;
}  // namespace engine

namespace portivo {

class NavigationBuildWait {
public:
    static constexpr double MAX_WAIT_SECONDS = 5.0;   // a stuck worker does not hang the run

    // Blocks until the surface's running build (if any) is ready to be swapped in.
    void BeforeFrame(engine::World& world);

private:
    engine::Ref<engine::NavMeshSurface> surface;
};

}  // namespace portivo
