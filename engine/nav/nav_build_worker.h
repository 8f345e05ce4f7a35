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

    // Process-wide, read when a worker's thread starts: build at the lowest CPU priority (Linux
    // SCHED_IDLE), so that on a single core a rebuild runs in the main thread's idle time instead
    // of inside its frame. Off by default: batch runs wait for every build and want it at once, and
    // an idle-priority thread can starve for seconds on a loaded machine.
    static void SetLowPriority(bool low);
    static bool LowPriority();

    // Main thread, at the start and end of its frame. A low-priority worker that shares its only
    // CPU with the main thread waits between build steps while a frame runs, so that a step never
    // eats into one; after MAX_PAUSE it goes on regardless, so a busy main thread only slows it.
    static void SetMainThreadBusy(bool busy);
    static constexpr int MAX_PAUSE_MILLISECONDS = 50;

    // Work done by every worker of the process since it started.
    struct Totals {
        uint64_t builds = 0;
        double cpuSeconds = 0.0;   // CPU time of the building threads
    };
    static Totals BuildTotals();

private:
    void Run();
    void PauseWhileMainThreadBusy();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stopping = false;
    bool sharesOneCpu = false;           // set by the thread itself
    uint64_t pendingTicket = 0;          // newest waiting request, 0 when none
    std::unique_ptr<NavBuildInput> pending;
    bool building = false;
    std::deque<Result> finished;
};

}  // namespace engine::nav
