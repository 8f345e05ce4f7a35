#include "engine/nav/nav_build_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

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
    // Without the gate's lock, which a paused worker may hold: a wake-up that comes just before
    // the worker sleeps is missed, and it goes on after MAX_PAUSE instead.
    if (!busy && pausedWorkers.load() > 0) gateOpened.notify_all();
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
    stopping.store(true);
    wakeups.fetch_add(1);
    wakeups.notify_all();
    if (thread.joinable()) thread.join();
    delete mailbox.exchange(nullptr);
    for (Finished* f = finishedTop.exchange(nullptr); f;) delete std::exchange(f, f->next);
}

void NavBuildWorker::Submit(uint64_t ticket, NavBuildInput input) {
    // Busy from here on, before the worker can see the request. An older request still waiting
    // is answered by this newer one.
    submitted.store(ticket);
    delete mailbox.exchange(new Request{ticket, std::move(input)});
    wakeups.fetch_add(1);
    wakeups.notify_one();
    if (!thread.joinable()) thread = std::thread(&NavBuildWorker::Run, this);
}

void NavBuildWorker::Collect() {
    std::vector<Result> newestFirst;
    for (Finished* f = finishedTop.exchange(nullptr, std::memory_order_acquire); f; delete std::exchange(f, f->next))
        newestFirst.push_back(std::move(f->result));
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) collected.push_back(std::move(*it));
}

bool NavBuildWorker::TakeFinished(Result& out) {
    if (collected.empty()) Collect();
    if (collected.empty()) return false;
    out = std::move(collected.front());
    collected.pop_front();
    return true;
}

bool NavBuildWorker::Busy() const { return answered.load(std::memory_order_acquire) < submitted.load(std::memory_order_relaxed); }

bool NavBuildWorker::HasFinished() const {
    return !collected.empty() || finishedTop.load(std::memory_order_acquire) != nullptr;
}

void NavBuildWorker::Run() {
    sharesOneCpu = lowPriority.load() && LowerThisThread();
    for (;;) {
        const uint32_t seen = wakeups.load();
        if (stopping.load()) return;
        std::unique_ptr<Request> request(mailbox.exchange(nullptr));
        if (!request) {
            wakeups.wait(seen);   // returns at once if a Submit came since `seen` was read
            continue;
        }
        Result result;
        result.ticket = request->ticket;
        const uint64_t cpuBefore = ThreadCpuNanoseconds();
        stepStarted = cpuBefore;
        result.tiles = BuildNavTiles(request->input, &cache, &result.error, [this] { PauseWhileMainThreadBusy(); });
        request.reset();
        const uint64_t cpuAfter = ThreadCpuNanoseconds();
        NoteStep(cpuAfter - stepStarted);
        totalCpuNanoseconds.fetch_add(cpuAfter - cpuBefore);
        totalBuilds.fetch_add(1);
        if (result.tiles) totalTiles.fetch_add(static_cast<uint64_t>(result.tiles->stats.tilesBuilt));

        const uint64_t ticket = result.ticket;
        auto* f = new Finished{std::move(result), finishedTop.load(std::memory_order_relaxed)};
        while (!finishedTop.compare_exchange_weak(f->next, f, std::memory_order_release, std::memory_order_relaxed)) {
        }
        answered.store(ticket, std::memory_order_release);
    }
}

}  // namespace engine::nav
