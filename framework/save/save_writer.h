#pragma once
// Writes files on one background thread, so that a frame never waits for the disk (a durable
// write is about 0.6 ms, mostly the fsync). The main thread encodes the bytes, which is cheap,
// and hands them over with the path:
//
//   SaveWriter::Instance().Submit(Serializer::GetPersistentDataPath() + "StoreData.dat", bytes);
//
// Jobs for different paths are written in the order they were first submitted. When a job for
// a path is still waiting, a newer one for the same path replaces its bytes: the latest bytes
// win and a burst of saves costs one write. Drain() waits for everything queued; Shutdown()
// drains and joins the thread (the program calls it once, at exit). Thread-safe.
//
// Tests and the crash-consistency harness can replace the file call, slow it down, and keep a
// journal: one line per write as it starts ("write NAME DIGEST SIZE") and as it ends ("done ..."
// or "fail ..."), appended with write(2), so that a killed process leaves every line it wrote.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Orvanta {

class SaveWriter {
public:
    // Writes `bytes` to `path` durably; false (logged by the callee) on failure.
    using WriteFn = std::function<bool(const std::string& path, std::span<const uint8_t> bytes)>;

    // What became of the jobs of one path.
    struct PathStatus {
        uint64_t submitted = 0;   // jobs handed over
        uint64_t finished = 0;    // jobs done with: written, failed, or replaced by a newer one
        uint64_t written = 0;     // file writes that ended, well or not
        bool lastFailed = false;  // the newest write that ended failed: the file holds older bytes
    };

    // The game's writer; it writes with Serializer::WriteFile.
    static SaveWriter& Instance();

    explicit SaveWriter(WriteFn write = {});
    ~SaveWriter();  // Shutdown()
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Queues the bytes for `path` and returns at once. Once Shutdown has begun the write is
    // done on the calling thread instead, so nothing handed over is ever dropped.
    void Submit(const std::string& path, std::vector<uint8_t> bytes);
    // Sees the bytes of every Submit on the submitting thread, before they are queued (the
    // replay ring keeps the newest save as a place a replay can start from). Empty: nobody.
    using SubmitObserver = std::function<void(const std::string& path, std::span<const uint8_t> bytes)>;
    void SetSubmitObserver(SubmitObserver observer) { submitObserver = std::move(observer); }
    // Blocks until every job submitted so far has been written (or has failed).
    void Drain();
    // Drains and joins the thread.
    void Shutdown();

    PathStatus Status(const std::string& path) const;
    // Paths whose newest write failed, in path order.
    std::vector<std::string> FailedPaths() const;

    // Tests: the file call (empty: Serializer::WriteFile).
    void SetWriteFunction(WriteFn write);
    // Tests: sleep this long before and after each file call, to widen the windows a crash can
    // hit. 0 turns it off.
    void SetTestDelayMicroseconds(int us) { testDelayUs = us; }
    // Tests: append a line per write to this file (empty path: no journal). Before the first
    // submit.
    bool SetJournal(const std::string& path);

    // 64-bit FNV-1a of the bytes, as written in the journal (16 hex digits).
    static uint64_t Digest(std::span<const uint8_t> bytes);
    static std::string DigestText(std::span<const uint8_t> bytes);

private:
    SubmitObserver submitObserver;
    void Run();
    // One file write with its journal lines; called without the lock held.
    bool WriteOne(const std::string& path, std::span<const uint8_t> bytes);
    void Journal(const char* what, const std::string& path, std::span<const uint8_t> bytes);
    // Under the lock: the write of `path` ended.
    void Ended(const std::string& path, bool ok);

    mutable std::mutex mutex;
    std::condition_variable wake;      // the thread: a job arrived, or stop
    std::condition_variable finished;  // Drain: a write ended
    std::deque<std::string> order;     // paths with a waiting job, oldest first
    std::map<std::string, std::vector<uint8_t>> waiting;
    std::map<std::string, PathStatus> status;
    int inFlight = 0;
    bool stopping = false;
    std::thread thread;
    WriteFn write;
    std::atomic<int> testDelayUs{0};
    int journalFd = -1;
};

}  // namespace Orvanta
