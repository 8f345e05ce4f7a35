/*
 * Builds meshes on one background thread, which the first request starts. Submit puts the input in
 * a single waiting place, Run takes it from there and appends the result to a queue, and
 * TakeFinished empties that queue from the front. One mutex guards the waiting request, the flags
 * and the queue.
 */
#include "engine/nav/nav_build_worker.h"

namespace engine::nav {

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
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending != nullptr; });
        // Stopping is tested before the waiting request, so shutdown drops a build that has not
        // begun.
        if (stopping) return;
        std::unique_ptr<NavBuildInput> input = std::move(pending);
        const uint64_t ticket = pendingTicket;
        pendingTicket = 0;
        building = true;
        lock.unlock();

        Result result;
        result.ticket = ticket;
        // The lock is released here, so Submit and TakeFinished do not wait for a build; the input
        // belongs to this thread alone.
        result.data = BuildNavMeshData(*input, &result.error);
        input.reset();

        lock.lock();
        building = false;
        finished.push_back(std::move(result));
    }
}

}  // namespace engine::nav
