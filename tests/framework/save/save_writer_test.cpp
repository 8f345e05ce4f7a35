// The background writer and the save controller's use of it: latest bytes win, order across
// files, failures reported and retried, everything drained at quit.

#include "test_util.h"

#include "engine/core/log.h"

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sstream>

namespace {

using namespace Orvanta;
using savetest::DataFolderTest;

// Bytes and Text copy between text and raw bytes, so payloads can be written and compared as short
// strings.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// A file call that records what it was given, can be held at a gate and can be told to fail.
struct FakeDisk {
    // Guards all fields below: the writer's thread and the test's thread both use them.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> writes;  // (path, bytes) in order
    bool gateOpen = true;
    bool entered = false;  // a write is waiting at the closed gate
    // Read at the end of a call, so setting it also affects a write that is already held at the
    // gate.
    bool failing = false;

    // The returned function keeps a pointer to this object, so a FakeDisk must outlive the writer
    // using it; the tests declare the disk first.
    SaveWriter::WriteFn Fn() {
        return [this](const std::string& path, std::span<const uint8_t> bytes) {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            // Waiting releases the mutex, which lets the test look at the disk and open the gate.
            // With the gate already open the lock is never released here, so no other thread sees
            // entered as true.
            changed.wait(lock, [this] { return gateOpen; });
            entered = false;
            // Recorded even when the call then reports failure, so Writes() counts attempts and
            // not successes.
            writes.emplace_back(path, Text(bytes));
            return !failing;
        };
    }
    void Close() {
        std::lock_guard lock(mutex);
        gateOpen = false;
    }
    void Open() {
        std::lock_guard lock(mutex);
        gateOpen = true;
        changed.notify_all();
    }
    // Call it only after Close and a Submit. With the gate open, entered is reset before anyone
    // can see it and this would wait forever.
    void WaitUntilHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void SetFailing(bool f) {
        std::lock_guard lock(mutex);
        failing = f;
    }
    // Returns a copy made under the lock, as the writer's thread may still be adding entries.
    std::vector<std::pair<std::string, std::string>> Writes() {
        std::lock_guard lock(mutex);
        return writes;
    }
};

TEST(SaveWriter, LatestBytesWinWhileAWriteIsInFlightAndOrderHoldsAcrossFiles) {
    FakeDisk disk;
    SaveWriter writer(disk.Fn());
    disk.Close();
    writer.Submit("save", Bytes("1"));
    disk.WaitUntilHeld();  // "1" is being written; the next ones queue up
    writer.Submit("save", Bytes("2"));
    writer.Submit("StoreData.dat", Bytes("s"));
    writer.Submit("save", Bytes("3"));  // replaces "2", keeps its place before the store
    disk.Open();
    writer.Drain();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"save", "1"}, {"save", "3"}, {"StoreData.dat", "s"}};
    EXPECT_EQ(disk.Writes(), expected);
    const SaveWriter::PathStatus s = writer.Status("save");
    // Counts are kept per path: the three submits of "save" count, the one of the store file does
    // not.
    EXPECT_EQ(s.submitted, 3u);
    EXPECT_EQ(s.finished, 3u) << "a replaced job counts as finished";
    EXPECT_FALSE(s.lastFailed);
}

TEST(SaveWriter, AFailureIsReportedUntilAWriteOfThatFileSucceeds) {
    FakeDisk disk;
    SaveWriter writer(disk.Fn());
    disk.SetFailing(true);
    writer.Submit("save", Bytes("a"));
    writer.Submit("other", Bytes("b"));
    writer.Drain();
    EXPECT_TRUE(writer.Status("save").lastFailed);
    // "other" was submitted second but is expected first: the list is in name order, not in order
    // of failure.
    EXPECT_EQ(writer.FailedPaths(), (std::vector<std::string>{"other", "save"}));
    disk.SetFailing(false);
    writer.Submit("save", Bytes("a"));
    writer.Drain();
    EXPECT_FALSE(writer.Status("save").lastFailed);
    // Success clears the failure of that one path; "other" was not written again and stays listed.
    EXPECT_EQ(writer.FailedPaths(), std::vector<std::string>{"other"});
}

TEST(SaveWriter, ShutdownWritesWhatIsQueuedAndLaterSubmitsWriteAtOnce) {
    FakeDisk disk;
    SaveWriter writer(disk.Fn());
    disk.Close();
    writer.Submit("save", Bytes("1"));
    disk.WaitUntilHeld();
    writer.Submit("save", Bytes("2"));
    // Shutdown blocks this thread while the gate is closed, so another thread has to open it. The
    // short sleep makes it likely that Shutdown is already waiting by then.
    std::thread opener([&disk] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        disk.Open();
    });
    writer.Shutdown();  // waits for "1" and "2"
    opener.join();
    // "2" could not replace "1", which had already been handed to the disk, so both are written.
    EXPECT_EQ(disk.Writes().size(), 2u);
    writer.Submit("save", Bytes("3"));  // no thread any more: written before Submit returns
    ASSERT_EQ(disk.Writes().size(), 3u);
    EXPECT_EQ(disk.Writes().back().second, "3");
}

TEST(SaveWriter, JournalHasALinePerWriteWithTheDigestOfItsBytes) {
    const auto path = std::filesystem::temp_directory_path() / ("portivo-journal-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    {
        // The inner scope destroys the writer before the journal is read back.
        FakeDisk disk;
        SaveWriter writer(disk.Fn());
        ASSERT_TRUE(writer.SetJournal(path.string()));
        writer.Submit("/data/portivo/save", Bytes("abc"));
        writer.Drain();
        disk.SetFailing(true);
        writer.Submit("/data/portivo/save", Bytes(""));
        writer.Drain();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // FNV-1a 64 of "abc" and of nothing.
    EXPECT_EQ(text.str(),
              "write save e71fa2190541574b 3\ndone save e71fa2190541574b 3\n"
              "write save cbf29ce484222325 0\nfail save cbf29ce484222325 0\n");
    std::filesystem::remove(path);
}

// ---- the save controller on the writer ----

class SaveControllerWriterTest : public DataFolderTest {
protected:
    // The base SetUp resets the controller, so the writer is set after it and before Initialise.
    void SetUp() override {
        DataFolderTest::SetUp();
        SaveController::SetWriter(&writer);
        SaveController::Initialise(false);
    }
    // Draining first leaves no write running while the controller is reset. The controller has to
    // let go of the writer before the fixture's members are destroyed.
    void TearDown() override {
        writer.Drain();
        DataFolderTest::TearDown();
        SaveController::SetWriter(nullptr);
    }
    // Declared before the writer and so destroyed after it: the writer's function points into this
    // object.
    FakeDisk disk;
    SaveWriter writer{disk.Fn()};
};

TEST_F(SaveControllerWriterTest, AsyncSaveReturnsBeforeTheDiskAndIsLoggedWhenCollected) {
    engine::LogCapture log;
    disk.Close();
    SaveController::GetSaveObject<SimpleIntSave>("Pier 0:moneyStack")->SetValue(7);
    SaveController::ForceSaveAsync();  // returns although the disk is held
    disk.WaitUntilHeld();
    // Collecting does not wait: with the write still held there is no result to report yet.
    SaveController::CollectWrites();
    EXPECT_FALSE(log.Contains("[Save Controller]: Game is saved!")) << "not yet on disk";
    disk.Open();
    writer.Drain();
    SaveController::CollectWrites();
    // Exactly one line, although CollectWrites ran twice.
    EXPECT_EQ(log.Count("[Save Controller]: Game is saved!"), 1);
    ASSERT_EQ(disk.Writes().size(), 1u);
    EXPECT_EQ(disk.Writes()[0].first, File("save"));
}

TEST_F(SaveControllerWriterTest, SaveAsyncSkipsUnchangedBytesButSeesUnmarkedChanges) {
    SaveController::ForceSaveAsync();
    writer.Drain();
    SaveController::SaveAsync();
    writer.Drain();
    EXPECT_EQ(disk.Writes().size(), 1u) << "nothing changed";
    // A money stack changes its record without marking the save.
    SaveController::GetSaveObject<SimpleIntSave>("Pier 0:moneyStack")->SetValue(3);
    // No mark tells of this change, so SaveAsync has to notice it from the encoded bytes.
    SaveController::SaveAsync();
    writer.Drain();
    EXPECT_EQ(disk.Writes().size(), 2u);
}

TEST_F(SaveControllerWriterTest, AFailedWriteIsRetriedAtTheNextSavePoint) {
    engine::LogCapture log;
    disk.SetFailing(true);
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 40;
    SaveController::ForceSaveAsync();
    writer.Drain();
    // The failure happened on the writer's thread; it reaches the log and the controller's flags
    // only when collected here.
    SaveController::CollectWrites();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Save Controller]: Game is not saved!"));
    EXPECT_TRUE(SaveController::IsSaveRequired());
    EXPECT_TRUE(SaveController::LastWriteFailed());

    disk.SetFailing(false);
    SaveController::SaveAsync();  // the same bytes, but the file does not hold them
    writer.Drain();
    SaveController::CollectWrites();
    // The fake disk records the failed attempt too, so the retry is the second entry.
    ASSERT_EQ(disk.Writes().size(), 2u);
    EXPECT_EQ(disk.Writes()[1].second, disk.Writes()[0].second);
    EXPECT_FALSE(SaveController::IsSaveRequired());
    EXPECT_FALSE(SaveController::LastWriteFailed());
}

TEST_F(SaveControllerWriterTest, FinalSaveWaitsForQueuedWritesAndReportsFailure) {
    disk.Close();
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 1;
    SaveController::ForceSaveAsync();
    disk.WaitUntilHeld();
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 2;
    SaveController::ForceSaveAsync();  // waiting behind the held one
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 3;
    // FinalSave blocks behind the held write, so the gate must be opened from another thread.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        disk.Open();
    });
    EXPECT_TRUE(SaveController::FinalSave());
    opener.join();
    // The held write, the queued one, then the final one, last on disk.
    const auto writes = disk.Writes();
    // Three writes show that the final save did not replace the queued one: amounts 1, 2 and 3
    // each reach the disk.
    ASSERT_EQ(writes.size(), 3u);
    GlobalSave last;
    std::string error;
    const std::vector<uint8_t> bytes(writes.back().second.begin(), writes.back().second.end());
    ASSERT_TRUE(DecodeGlobalSave(bytes, last, error)) << error;
    // The decoded save is initialised before its records are looked up by name.
    last.Init();
    EXPECT_EQ(last.GetSaveObject<CurrencySave>("currency:0")->amount, 3);

    disk.SetFailing(true);
    engine::LogCapture log;
    // Nothing has changed since the last save, yet a final save still tries to write and returns
    // the result.
    EXPECT_FALSE(SaveController::FinalSave());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Save Controller]: Game is not saved!"));
}

TEST_F(DataFolderTest, ASaveIntoAFolderThatIsAFileFailsAndLeavesTheSaveRequired) {
    // The data folder's place is taken by a file: no write can succeed.
    std::filesystem::remove_all(folder.dir);
    // A file now has the folder's own path, so no save file can be created below it.
    savetest::WriteBytes(folder.dir.string(), Bytes("not a folder"));
    SaveController::Initialise(true);
    engine::LogCapture log;
    EXPECT_FALSE(SaveController::FinalSave());
    EXPECT_TRUE(SaveController::IsSaveRequired());
    std::filesystem::remove(folder.dir);
    // Puts the folder back, so TearDown finds what SetUp made.
    std::filesystem::create_directories(folder.dir);
}

}  // namespace
