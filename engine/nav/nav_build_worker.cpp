#include "engine/nav/nav_build_worker.h"

#include <atomic>
#include <chrono>
#include <ctime>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine::nav {

namespace {

std::atomic<bool> lowPriority{false};
std::atomic<uint64_t> totalBuilds{0};
std::atomic<uint64_t> totalTiles{0};
std::atomic<uint64_t> totalCpuNanoseconds{0};
std::atomic<uint64_t> longestStepNanoseconds{0};

void NoteStep(uint64_t nanoseconds) {
    uint64_t seen = longestStepNanoseconds.load();
    while (nanoseconds > seen && !longestStepNanoseconds.compare_exchange_weak(seen, nanoseconds)) {
    }
}

// The main thread's frame gate.
std::atomic<bool> mainBusy{false};
std::atomic<int> pausedWorkers{0};
std::mutex gateMutex;
std::condition_variable gateOpened;

uint64_t ThreadCpuNanoseconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// True when the thread was lowered and may run on one CPU only. The lowest nice rather than
// SCHED_IDLE: an idle-class thread gets almost nothing beside a busy program (a level start waits
// for its build), and a CPU running one looks free to the scheduler, which then puts other work
// beside the game.
bool LowerThisThread() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);   // refused only where it cannot be had
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof(cpus), &cpus) == 0 && CPU_COUNT(&cpus) == 1;
#else
    return false;
#endif
}

}  // namespace

void NavBuildWorker::SetLowPriority(bool low) { lowPriority.store(low); }
bool NavBuildWorker::LowPriority() { return lowPriority.load(); }

void NavBuildWorker::SetMainThreadBusy(bool busy) {
    mainBusy.store(busy);
    if (!busy && pausedWorkers.load() > 0) {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpened.notify_all();
    }
}

void NavBuildWorker::PauseWhileMainThreadBusy() {
    const uint64_t now = ThreadCpuNanoseconds();
    NoteStep(now - stepStarted);
    stepStarted = now;
    if (!sharesOneCpu || !mainBusy.load()) return;
    std::unique_lock<std::mutex> lock(gateMutex);
    ++pausedWorkers;
    gateOpened.wait_for(lock, std::chrono::milliseconds(MAX_PAUSE_MILLISECONDS), [] { return !mainBusy.load(); });
    --pausedWorkers;
    stepStarted = ThreadCpuNanoseconds();
}

NavBuildWorker::Totals NavBuildWorker::BuildTotals() {
    Totals t;
    t.builds = totalBuilds.load();
    t.tiles = totalTiles.load();
    t.cpuSeconds = static_cast<double>(totalCpuNanoseconds.load()) * 1e-9;
    t.longestStepMilliseconds = static_cast<double>(longestStepNanoseconds.load()) * 1e-6;
    return t;
}

void NavBuildWorker::ResetLongestStep() { longestStepNanoseconds.store(0); }

NavBuildWorker::~NavBuildWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void NavBuildWorker::Submit(uint64_t ticket, NavBuildInput input) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An older request still waiting is answered by this newer one.
        pending = std::make_unique<NavBuildInput>(std::move(input));
        pendingTicket = ticket;
        if (!thread.joinable()) thread = std::thread(&NavBuildWorker::Run, this);
    }
    wake.notify_one();
}

bool NavBuildWorker::TakeFinished(Result& out) {
    std::lock_guard<std::mutex> lock(mutex);
    if (finished.empty()) return false;
    out = std::move(finished.front());
    finished.pop_front();
    return true;
}

bool NavBuildWorker::Busy() const {
    std::lock_guard<std::mutex> lock(mutex);
    return building || pending != nullptr;
}

bool NavBuildWorker::HasFinished() const {
    std::lock_guard<std::mutex> lock(mutex);
    return !finished.empty();
}

void NavBuildWorker::Run() {
    const bool oneCpu = lowPriority.load() && LowerThisThread();
    std::unique_lock<std::mutex> lock(mutex);
    sharesOneCpu = oneCpu;
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending != nullptr; });
        if (stopping) return;
        std::unique_ptr<NavBuildInput> input = std::move(pending);
        const uint64_t ticket = pendingTicket;
        pendingTicket = 0;
        building = true;
        lock.unlock();

        Result result;
        result.ticket = ticket;
        const uint64_t cpuBefore = ThreadCpuNanoseconds();
        stepStarted = cpuBefore;
        result.tiles = BuildNavTiles(*input, &cache, &result.error, [this] { PauseWhileMainThreadBusy(); });
        input.reset();
        const uint64_t cpuAfter = ThreadCpuNanoseconds();
        NoteStep(cpuAfter - stepStarted);
        totalCpuNanoseconds.fetch_add(cpuAfter - cpuBefore);
        totalBuilds.fetch_add(1);
        if (result.tiles) totalTiles.fetch_add(static_cast<uint64_t>(result.tiles->stats.tilesBuilt));

        lock.lock();
        building = false;
        finished.push_back(std::move(result));
    }
}

}  // namespace engine::nav
