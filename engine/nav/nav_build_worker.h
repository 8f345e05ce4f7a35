#pragma once
// Builds navigation meshes off the main thread. Requests are numbered by the caller; when several wait, only the
// newest is built (it was taken from a later scene state, so it answers the older ones too).
// Results come back in request order and are collected by the main thread, which swaps them in.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/nav/nav_build.h"

namespace engine::nav {

class NavBuildWorker {
public:
    struct Result {
        uint64_t ticket = 0;                 // answers every request up to and including this one
        std::unique_ptr<NavMeshData> data;   // null: nothing walkable, or the build failed
        std::string error;
    };

    NavBuildWorker() = default;
    ~NavBuildWorker();   // waits for a build in progress
    NavBuildWorker(const NavBuildWorker&) = delete;
    NavBuildWorker& operator=(const NavBuildWorker&) = delete;

    // Main thread. TICKET numbers the scene snapshot; each one is greater than the last.
    void Submit(uint64_t ticket, NavBuildInput input);
    // Main thread. Takes the oldest finished result; false when none is ready.
    bool TakeFinished(Result& out);
    // True while a request is queued or building.
    bool Busy() const;
    // True when a result waits to be taken.
    bool HasFinished() const;

private:
    void Run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stopping = false;
    uint64_t pendingTicket = 0;          // newest waiting request, 0 when none
    std::unique_ptr<NavBuildInput> pending;
    bool building = false;
    std::deque<Result> finished;
};

}  // namespace engine::nav
