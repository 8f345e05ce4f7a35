/*
 * Passes byte buffers from the submitting threads to one background thread, started by the first
 * job. A path is in the queue exactly while its newest bytes are in the waiting map, and both
 * change together under the mutex. Taking a job out raises the in-flight count until the write has
 * ended, so an empty queue with a zero count means that nothing is left to write. File calls run
 * with the mutex released; their results go into the per-path status.
 */
#include "framework/save/save_writer.h"

#include "framework/save/serializer.h"

#include <fmt/format.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace Orvanta {

SaveWriter& SaveWriter::Instance() {
    static SaveWriter writer;
    return writer;
}

SaveWriter::SaveWriter(WriteFn w) : write(std::move(w)) {}

SaveWriter::~SaveWriter() {
    Shutdown();
    // Closed only after the join, because the thread writes journal lines until its last job ends.
    if (journalFd >= 0) ::close(journalFd);
}

void SaveWriter::SetWriteFunction(WriteFn w) {
    std::lock_guard lock(mutex);
    write = std::move(w);
}

bool SaveWriter::SetJournal(const std::string& path) {
    if (journalFd >= 0) ::close(journalFd);
    journalFd = -1;
    if (path.empty()) return true;
    journalFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return journalFd >= 0;
}

uint64_t SaveWriter::Digest(std::span<const uint8_t> bytes) {
    // Empty input returns this start value unchanged, so its journal line reads cbf29ce484222325
    // with size 0.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string SaveWriter::DigestText(std::span<const uint8_t> bytes) { return fmt::format("{:016x}", Digest(bytes)); }

void SaveWriter::Journal(const char* what, const std::string& path, std::span<const uint8_t> bytes) {
    if (journalFd < 0) return;
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string line = fmt::format("{} {} {} {}\n", what, name, DigestText(bytes), bytes.size());
    // One write(2) per line: O_APPEND keeps lines whole, and a killed process loses none.
    [[maybe_unused]] const ssize_t n = ::write(journalFd, line.data(), line.size());
}

bool SaveWriter::WriteOne(const std::string& path, std::span<const uint8_t> bytes) {
    WriteFn fn;
    {
        // The function is copied under the lock and called outside it, so it can be replaced
        // during a slow write, which finishes with the old one.
        std::lock_guard lock(mutex);
        fn = write;
    }
    Journal("write", path, bytes);
    const int delay = testDelayUs.load();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
    const bool ok = fn ? fn(path, bytes) : Serializer::WriteFile(path, bytes);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
    Journal(ok ? "done" : "fail", path, bytes);
    return ok;
}

void SaveWriter::Ended(const std::string& path, bool ok) {
    --inFlight;
    PathStatus& s = status[path];
    // A replaced job counts as finished but not as written: three submits of one path before the
    // thread takes it end as submitted 3, finished 3, written 1.
    ++s.finished;
    ++s.written;
    s.lastFailed = !ok;
    finished.notify_all();
}

void SaveWriter::Submit(const std::string& path, std::vector<uint8_t> bytes) {
    if (submitObserver) submitObserver(path, bytes);
    std::unique_lock lock(mutex);
    ++status[path].submitted;
    if (stopping) {
        // The thread is leaving (the program is ending): write here rather than drop the
        // bytes, once what was queued before is on disk.
        finished.wait(lock, [this] { return order.empty() && inFlight == 0; });
        // Raised under the same lock that saw zero, so late submitters write one at a time and
        // Drain waits for them too.
        ++inFlight;
        lock.unlock();
        const bool ok = WriteOne(path, bytes);
        lock.lock();
        Ended(path, ok);
        return;
    }
    // An existing entry keeps its place in the queue; only its bytes change.
    auto [it, isNew] = waiting.try_emplace(path);
    it->second = std::move(bytes);
    if (isNew) {
        order.push_back(path);
    } else {
        // The waiting job will never be written: the newer bytes stand in for it.
        ++status[path].finished;
    }
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
    wake.notify_one();
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !order.empty(); });
        if (order.empty()) return;  // stopping, and everything is written
        std::string path = std::move(order.front());
        order.pop_front();
        // Taken out before unlocking, so a Submit of this path during the write queues a new job
        // and leaves these bytes alone.
        auto node = waiting.extract(path);
        ++inFlight;
        lock.unlock();
        const bool ok = WriteOne(path, node.mapped());
        lock.lock();
        Ended(path, ok);
    }
}

void SaveWriter::Drain() {
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return order.empty() && inFlight == 0; });
}

void SaveWriter::Shutdown() {
    std::thread t;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        // Moved out so that the join happens without the mutex, which Run needs to finish; a later
        // call finds no thread to join.
        t = std::move(thread);
    }
    wake.notify_all();
    if (t.joinable()) t.join();  // the thread leaves only once the queue is empty
}

SaveWriter::PathStatus SaveWriter::Status(const std::string& path) const {
    std::lock_guard lock(mutex);
    auto it = status.find(path);
    return it == status.end() ? PathStatus{} : it->second;
}

std::vector<std::string> SaveWriter::FailedPaths() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> failed;
    for (const auto& [path, s] : status)
        if (s.lastFailed) failed.push_back(path);
    return failed;
}

}  // namespace Orvanta
