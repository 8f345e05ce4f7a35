#pragma once
// Builds navigation tiles off the main thread. Requests are numbered by the caller; when several wait, only the
// newest is built (it was taken from a later scene state, so it answers the older ones too). The worker keeps
// the tiles of its last build and remakes only those whose sources changed. Results come back in request order
// and are collected by the main thread, which takes their tiles in. The main thread never takes a
// lock the worker holds: on one core a worker at low priority that held it would stall the frame.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "engine/nav/nav_build.h"

namespace engine::nav {

class NavBuildWorker {
public:
    struct Result {
        uint64_t ticket = 0;                 // answers every request up to and including this one
        std::unique_ptr<NavTileSet> tiles;   // null: nothing walkable, or the build failed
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
    // Main thread. True while a request is queued or building.
    bool Busy() const;
    // Main thread. True when a result waits to be taken. Once Busy() is false, every result
    // is there to take.
    bool HasFinished() const;

    // Process-wide, read when a worker's thread starts: build at the lowest CPU priority (nice 19),
    // so that on a single core a rebuild runs in the main thread's idle time instead of inside its
    // frame. Off by default: batch runs wait for every build and want it at once.
    static void SetLowPriority(bool low);
    static bool LowPriority();

    // Main thread, at the start and end of its frame. A low-priority worker that shares its only
    // CPU with the main thread waits between build steps while a frame runs, so that a step never
    // eats into one; after MAX_PAUSE it goes on regardless, so a busy main thread only slows it.
    static void SetMainThreadBusy(bool busy);
    static constexpr int MAX_PAUSE_MILLISECONDS = 20;

    // Work done by every worker of the process since it started.
    struct Totals {
        uint64_t builds = 0;
        uint64_t tiles = 0;        // tiles made (the others were kept)
        double cpuSeconds = 0.0;   // CPU time of the building threads
        // The longest CPU time between two points where a worker may pause: the most a worker
        // that keeps out of frames can take from one.
        double longestStepMilliseconds = 0.0;
    };
    static Totals BuildTotals();
    static void ResetLongestStep();

private:
    struct Request {
        uint64_t ticket;
        NavBuildInput input;
    };
    struct Finished {
        Result result;
        Finished* next;
    };
    void Run();
    void PauseWhileMainThreadBusy();
    void Collect();

    std::thread thread;
    std::atomic<Request*> mailbox{nullptr};    // the newest request not yet started
    std::atomic<uint32_t> wakeups{0};          // the thread sleeps on it while the mailbox is empty
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> submitted{0};        // the newest ticket handed over
    std::atomic<uint64_t> answered{0};         // the newest ticket built, published after its result
    std::atomic<Finished*> finishedTop{nullptr};   // newest first; the main thread takes them all at once
    std::deque<Result> collected;              // main thread: taken off finishedTop, oldest first
    bool sharesOneCpu = false;                 // the worker thread's own, as are the two below
    uint64_t stepStarted = 0;                  // its CPU time at the end of the last pause
    NavTileCache cache;
};

}  // namespace engine::nav
