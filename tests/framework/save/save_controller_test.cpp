// The save controller, container and file service: the behaviours the game relies on and the
// two mends (writes that cannot destroy the save, unreadable files kept aside).

#include "test_util.h"

#include "framework/save/save_codec.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include "tests/support/world_fixture.h"

namespace {

using namespace Orvanta;
using savetest::DataFolderTest;

// Checks the save system from outside: tests change records through the controller's static calls,
// force a write, then look at the files in a temporary data folder or load them again. Reset
// followed by Initialise(false) stands for a restart, so a value seen afterwards must have come
// from disk. Failures are staged by damaging or removing files, by putting a folder where a file
// must go, or by stopping a write at a named stage. Log captures are opened just before the step
// under test, so they hold that step's lines. A second fixture runs the periodic save routine in a
// headless world.
class SaveControllerTest : public DataFolderTest {};

// With no container to put a record in, the request returns null and logs an error, so a caller
// that asks too early must expect a null pointer.
TEST_F(SaveControllerTest, RecordRequestedBeforeInitialiseIsAnError) {
    engine::LogCapture log;
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("x"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Save controller has not been initialized"));
}

TEST_F(SaveControllerTest, MissingFileGivesAnEmptyContainerSilently) {
    engine::LogCapture log;
    SaveController::Initialise(false);
    EXPECT_TRUE(SaveController::IsSaveLoaded());
    EXPECT_TRUE(SaveController::GetGlobalSave()->saveObjectsList.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[Save Controller]: No save yet: a new game!"));
    // Neither count can be negative, so a sum of 0 proves that there were no errors and no
    // warnings.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error) + log.CountLevel(engine::LogLevel::Warning), 0);
}

// The start-up line tells what was found: a save, none, or one that could not be read.
TEST_F(SaveControllerTest, TheLoadLineSaysWhetherASaveWasLoaded) {
    // One start-up situation: prepare builds the files in an empty folder, and the load that
    // follows must log the given line at the given level.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        engine::LogLevel level;
        const char* line;
    };
    // Ten plain text bytes that cannot be decoded as a save, used wherever a damaged file is
    // needed.
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    const Case cases[] = {
        {"no file", [] {}, engine::LogLevel::Info, "[Save Controller]: No save yet: a new game!"},
        {"a good file",
         [] {
             // A single write leaves a good save with no earlier file to keep as a backup.
             SaveController::Initialise(false);
             SaveController::ForceSave();
         },
         engine::LogLevel::Info, "[Save Controller]: Save is loaded!"},
        {"only a damaged file", [&] { savetest::WriteBytes(File("save"), garbage); }, engine::LogLevel::Warning,
         "[Save Controller]: The save is unreadable and kept aside: a new game!"},
        {"a damaged file and its good backup",
         [&] {
             // Two writes are needed here: the first creates the save and the second turns that
             // file into save.bak. Overwriting the save with garbage then still leaves one good
             // copy to load.
             SaveController::Initialise(false);
             SaveController::ForceSave();
             SaveController::ForceSave();
             savetest::WriteBytes(File("save"), garbage);
             // Without its checksum file the garbage is judged by its content alone, as in the
             // case with only a damaged file.
             std::filesystem::remove(File("save.sum"));
         },
         engine::LogLevel::Info, "[Save Controller]: Save is loaded!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder between cases keeps the files of one case, such as a good backup,
        // from changing what the next one loads.
        folder.TearDown();
        folder.SetUp();
        c.prepare();
        // Some prepare steps initialise the controller themselves. Reset drops that state, so the
        // Initialise below has to load from the files.
        SaveController::Reset();
        // The capture must start after prepare. The second case initialises in an empty folder
        // while preparing, and that logs "No save yet"; captured too, it would raise the count
        // below from 1 to 2.
        engine::LogCapture log;
        SaveController::Initialise(false);
        EXPECT_TRUE(log.Contains(c.level, c.line));
        int loadLines = 0;
        // Each fragment belongs to one of the three possible load lines. Together with the check
        // above, a total of 1 means that the expected line came once and neither of the others
        // came at all.
        for (const char* line : {"Save is loaded!", "No save yet", "unreadable and kept aside"}) loadLines += log.Count(line);
        EXPECT_EQ(loadLines, 1) << "one line, and the right one";
    }
}

// A save that cannot reach the disk says why, for the player's notice, until a write succeeds.
TEST_F(SaveControllerTest, ASaveThatCannotBeWrittenSaysWhyUntilAWriteSucceeds) {
    SaveController::Initialise(false);
    // In a folder that works the check leaves the problem text empty, and an empty text means that
    // there is nothing to tell the player.
    SaveController::CheckDataFolder();
    EXPECT_EQ(SaveController::SaveProblem(), "");

    // The data folder is a file: seen at start-up, before any write.
    savetest::WriteBytes(File("blocked"), {1});
    // The path now names a regular file of one byte, so no file can be created beneath it.
    engine::Application::SetPersistentDataPathOverride(File("blocked"));
    engine::LogCapture log;
    SaveController::CheckDataFolder();
    EXPECT_EQ(SaveController::SaveProblem(), "the data folder is a file");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Progress cannot be saved in"));
    // The failed write must keep the cause found at start-up and not replace it with a vaguer one.
    SaveController::ForceSave();
    EXPECT_TRUE(SaveController::LastWriteFailed());
    EXPECT_EQ(SaveController::SaveProblem(), "the data folder is a file");

    // The next save point in a folder that works clears it.
    engine::Application::SetPersistentDataPathOverride(folder.dir.string());
    SaveController::SaveAsync();
    // The write is handed off, so its outcome is known only after this wait. Checking earlier
    // could still see the previous failure.
    SaveController::WaitForWrites();
    EXPECT_FALSE(SaveController::LastWriteFailed());
    EXPECT_EQ(SaveController::SaveProblem(), "");

    // A write that fails half-way (its temporary name is taken by a folder) names the cause.
    std::filesystem::create_directory(File("save.tmp"));
    SaveController::ForceSave();
    // Opening a directory for writing fails with EISDIR. Taking the expected text from strerror
    // keeps the test free of the platform's exact wording.
    EXPECT_EQ(SaveController::SaveProblem(), std::strerror(EISDIR));
}

TEST_F(SaveControllerTest, SameKeyGivesTheSameRecordAndTextEqualsItsHash) {
    SaveController::Initialise(false);
    auto* a = SaveController::GetSaveObject<BuyingPointSave>("Upgrade Purchase Point:PierCar1_2");
    auto* b = SaveController::GetSaveObject<BuyingPointSave>("Upgrade Purchase Point:PierCar1_2");
    // The integer overload receives the hash of the same text, so it must reach the record that
    // the text overload made.
    auto* c = SaveController::GetSaveObject<BuyingPointSave>(StringHash(std::string_view("Upgrade Purchase Point:PierCar1_2")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // Three requests under one key leave one entry. This has to be checked before the next
    // request, which adds a record under a new key.
    EXPECT_EQ(SaveController::GetGlobalSave()->saveObjectsList.size(), 1u);
    EXPECT_NE(SaveController::GetSaveObject<BuyingPointSave>("another"), a);
}

TEST_F(SaveControllerTest, NewRecordComesBackAfterWriteAndRestart) {
    SaveController::Initialise(false);
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 1500;
    auto* pile = SaveController::GetSaveObject<ResourcePileSave>("Pier 1:ship:pile 0");
    pile->storedResourcesList = {Portivo::ResourceType::Fish, Portivo::ResourceType::Orvanta};
    // Keys are signed hashes, so a negative number must survive the file like any other key.
    auto* zone = SaveController::GetSaveObject<BuyingPointSave>(-42);
    zone->SetValue(70);
    zone->SetIsBought(true);
    SaveController::ForceSave();
    EXPECT_TRUE(Exists("save"));
    // The data goes to save.tmp first and is renamed to save, so a finished write leaves no
    // temporary file behind.
    EXPECT_FALSE(Exists("save.tmp"));

    // From here on the values can come only from the file, as the records made above are no longer
    // in the controller.
    SaveController::Reset();
    SaveController::Initialise(false);
    EXPECT_EQ(SaveController::GetSaveObject<CurrencySave>("currency:0")->amount, 1500);
    const auto* loaded = SaveController::GetSaveObject<ResourcePileSave>("Pier 1:ship:pile 0");
    // Flush copied the working list into the stored array before the write.
    const std::vector<Portivo::ResourceType> expected{Portivo::ResourceType::Fish, Portivo::ResourceType::Orvanta};
    EXPECT_EQ(loaded->storedResources, expected);
    EXPECT_EQ(loaded->storedResourcesList, expected);
    EXPECT_EQ(SaveController::GetSaveObject<BuyingPointSave>(-42)->Value(), 70);
    EXPECT_TRUE(SaveController::GetSaveObject<BuyingPointSave>(-42)->IsBought());
    // A key the file does not hold is a fresh record.
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("Tutor Money Pile")->Value(), 0);
}

TEST_F(SaveControllerTest, LoadedArrayAndListShareTheContainers) {
    const auto bytes = savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin"));
    GlobalSave save;
    std::string error;
    ASSERT_TRUE(DecodeGlobalSave(bytes, save, error)) << error;
    // The array can be null in a valid file, so it is checked before it is dereferenced. The size
    // check then keeps the index loop within both sequences.
    ASSERT_TRUE(save.saveObjects);
    ASSERT_EQ(save.saveObjects->size(), save.saveObjectsList.size());
    for (size_t i = 0; i < save.saveObjectsList.size(); ++i) EXPECT_EQ((*save.saveObjects)[i], save.saveObjectsList[i]);
}

TEST_F(SaveControllerTest, AbsentRecordArrayLoadsEmpty) {
    // Written by .NET from a container that was never flushed: saveObjects is null.
    std::filesystem::copy_file(savetest::SourcePath("golden/absent_array_save.bin"), File("save"));
    engine::LogCapture log;
    SaveController::Initialise(false);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    EXPECT_TRUE(SaveController::GetGlobalSave()->saveObjectsList.empty());
    // An absent array must still give a usable container: a new record can be added to it straight
    // away.
    EXPECT_NE(SaveController::GetSaveObject<SimpleIntSave>(5), nullptr);
}

TEST_F(SaveControllerTest, ForceSaveAfterInitClearReplacesTheEarlierFile) {
    std::filesystem::copy_file(savetest::SourcePath("golden/rich_save.bin"), File("save"));
    engine::LogCapture log;
    // Passing true starts from an empty container even though a good save exists, and the file is
    // neither loaded nor changed.
    SaveController::Initialise(true);
    EXPECT_TRUE(log.Contains("[Save Controller]: Created clear save!"));
    EXPECT_EQ(savetest::ReadBytes(File("save")), savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin")))
        << "the file stays untouched until the next write";
    SaveController::ForceSave();
    EXPECT_TRUE(log.Contains("[Save Controller]: Game is saved!"));
    // ForceSave flushes before it encodes, so the empty list becomes an empty array. That is why
    // the bytes match empty_save.bin and not absent_array_save.bin, where the array is null.
    EXPECT_EQ(savetest::ReadBytes(File("save")), savetest::ReadBytes(savetest::SourcePath("golden/empty_save.bin")));
    // The replaced file is the backup now.
    EXPECT_EQ(savetest::ReadBytes(File("save.bak")), savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin")));

    // The restart must take the new empty save and not go back to the fuller backup beside it.
    SaveController::Reset();
    SaveController::Initialise(false);
    EXPECT_TRUE(SaveController::GetGlobalSave()->saveObjectsList.empty());
}

TEST_F(SaveControllerTest, RecordsSurviveALaterInitClear) {
    SaveController::Initialise(false);
    auto* held = SaveController::GetSaveObject<SimpleIntSave>("Pier 0:moneyStack");
    // The container is replaced while a caller still holds one of its records. Game code keeps
    // such pointers, so the record must outlive the container that listed it.
    SaveController::InitClear();
    held->SetValue(5);  // still a live object, just no longer in the container
    // The held record is still alive, so its address cannot have been reused, and a different
    // pointer proves that a new record was made.
    EXPECT_NE(SaveController::GetSaveObject<SimpleIntSave>("Pier 0:moneyStack"), held);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("Pier 0:moneyStack")->Value(), 0);
}

TEST_F(SaveControllerTest, SaveWritesOnlyWhenRequired) {
    SaveController::Initialise(false);
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 5;
    // Changing a field does not raise the flag by itself. Code that edits a record must call
    // MarkAsSaveIsRequired, or Save skips the write.
    SaveController::Save();
    EXPECT_FALSE(Exists("save"));
    SaveController::MarkAsSaveIsRequired();
    SaveController::Save();
    EXPECT_TRUE(Exists("save"));
    EXPECT_FALSE(SaveController::IsSaveRequired());
}

TEST_F(SaveControllerTest, CrashBeforeTheRenameLeavesTheOldSaveLoadable) {
    SaveController::Initialise(false);
    // The value 10 reaches the disk as the good save. The 99 set below stays in memory until a
    // write completes, so the two numbers tell which version was loaded.
    SaveController::GetSaveObject<SimpleIntSave>("Pier 1:moneyStack")->SetValue(10);
    SaveController::ForceSave();

    SaveController::GetSaveObject<SimpleIntSave>("Pier 1:moneyStack")->SetValue(99);
    for (const char* stage : {"temp-written", "backup-kept"}) {
        // Returning true makes the writer stop at that stage, as if the process had died there.
        // The string_view comparison matches the text of the stage name, not its address.
        Serializer::crashHook = [stage](std::string_view at) { return at == stage; };
        SaveController::ForceSave();  // "dies" at the stage: the rename never happens
        // The hook is static and would also stop later writes, including those of other tests, so
        // it is cleared right after the call.
        Serializer::crashHook = nullptr;
        EXPECT_TRUE(Exists("save.tmp"));

        SaveController::Reset();
        engine::LogCapture log;
        SaveController::Initialise(false);
        // A leftover save.tmp is not an error for the next start: it is passed over and the
        // untouched save is loaded.
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << stage;
        EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("Pier 1:moneyStack")->Value(), 10) << stage;
        // The restart brought back 10, so 99 is set again for the next stage and for the final
        // write after the loop.
        SaveController::GetSaveObject<SimpleIntSave>("Pier 1:moneyStack")->SetValue(99);
    }
    // The next write goes through and replaces the leftover temporary file.
    SaveController::ForceSave();
    EXPECT_FALSE(Exists("save.tmp"));
    SaveController::Reset();
    SaveController::Initialise(false);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("Pier 1:moneyStack")->Value(), 99);
}

TEST_F(SaveControllerTest, FailedWriteIsReportedAndStaysRequired) {
    SaveController::Initialise(false);
    std::filesystem::create_directory(File("save.tmp"));  // the temporary file cannot be created
    engine::LogCapture log;
    SaveController::ForceSave();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Save Controller]: Game is not saved!"));
    EXPECT_FALSE(log.Contains("[Save Controller]: Game is saved!"));
    // Nothing here marked the save as required, so the failed write itself leaves the flag raised,
    // and the next Save call will try again.
    EXPECT_TRUE(SaveController::IsSaveRequired());
}

TEST_F(SaveControllerTest, UnreadableFileIsKeptAsideAndTheBackupLoaded) {
    SaveController::Initialise(false);
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 300;
    SaveController::ForceSave();  // first good file
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 400;
    SaveController::ForceSave();  // second good file; the first is the backup
    // This copy holds the amount 300. It is read now because the garbage and the restart below
    // change the files.
    const auto firstGood = savetest::ReadBytes(File("save.bak"));
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    savetest::WriteBytes(File("save"), garbage);
    std::filesystem::remove(File("save.sum"));  // as another program would leave it

    SaveController::Reset();
    engine::LogCapture log;
    SaveController::Initialise(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a serialization stream"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "save.unreadable."));
    // The kept file has a suffix after "save.unreadable.", so the test finds it through the
    // listing instead of building its name.
    const auto aside = Serializer::UnreadableFiles(File("save"));
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(savetest::ReadBytes(aside[0]), garbage);
    // The file with 400 was the one overwritten, so the backup with 300 is the newest readable
    // state.
    EXPECT_EQ(SaveController::GetSaveObject<CurrencySave>("currency:0")->amount, 300);
    // The backup is the save again, with its checksum, before anything else happens.
    EXPECT_EQ(savetest::ReadBytes(File("save")), firstGood);
    EXPECT_EQ(Serializer::CheckSum(File("save"), firstGood).status, Serializer::SumStatus::Matched);

    // Writing again cannot touch the bad file, and the backup stays a good one.
    SaveController::ForceSave();
    EXPECT_EQ(savetest::ReadBytes(aside[0]), garbage);
    EXPECT_EQ(savetest::ReadBytes(File("save.bak")), firstGood);
}

TEST_F(SaveControllerTest, UnreadableFileWithoutGoodBackupGivesAFreshContainer) {
    auto bytes = savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin"));
    // Half of a real save still begins as a valid stream, so decoding fails by running out of
    // bytes and not on the header as with the garbage text.
    bytes.resize(bytes.size() / 2);
    savetest::WriteBytes(File("save"), bytes);
    savetest::WriteBytes(File("save.bak"), {0, 1, 2});
    savetest::WriteBytes(File("save.unreadable"), {9});  // kept by an older version: left alone

    engine::LogCapture log;
    SaveController::Initialise(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the file ends early"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "backup"));
    EXPECT_TRUE(SaveController::GetGlobalSave()->saveObjectsList.empty());
    const auto aside = Serializer::UnreadableFiles(File("save"));
    // Only the truncated save is listed. The older save.unreadable has no further suffix and is
    // not counted, and neither is the bad backup.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(savetest::ReadBytes(aside[0]), bytes);
    EXPECT_EQ(savetest::ReadBytes(File("save.unreadable")), std::vector<uint8_t>{9});
    // The bad file was moved away and a fresh start writes nothing by itself, so there is no save
    // until the next write.
    EXPECT_FALSE(Exists("save"));
}

TEST_F(SaveControllerTest, OversizedFileIsKeptAsideToo) {
    SaveController::Initialise(false);
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 8;
    SaveController::ForceSave();
    // The second write makes a backup that also holds 8, which is what the load must fall back to.
    SaveController::ForceSave();
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(File("save"), Serializer::MAX_FILE_SIZE + 1);

    SaveController::Reset();
    engine::LogCapture log;
    SaveController::Initialise(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "larger than"));
    EXPECT_EQ(Serializer::UnreadableFiles(File("save")).size(), 1u);
    EXPECT_EQ(SaveController::GetSaveObject<CurrencySave>("currency:0")->amount, 8);
}

TEST_F(SaveControllerTest, RecordOfAnotherClassUnderAKeyIsReplaced) {
    SaveController::Initialise(false);
    SaveController::GetSaveObject<UpgradeSavableObject>(7)->upgradeLevel = 3;
    engine::LogCapture log;
    // Key 7 already holds an UpgradeSavableObject. A request for an unrelated class cannot return
    // it, so it is replaced by a default record with one logged error, and the level 3 is lost.
    auto* other = SaveController::GetSaveObject<TutorialLevelSave>(7);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isFinished);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
    EXPECT_EQ(SaveController::GetSaveObject<TutorialLevelSave>(7), other);
    // A subclass satisfies a request for its base, as a cast would.
    auto* zone = SaveController::GetSaveObject<BuyingPointSave>(8);
    // The record under key 8 is a BuyingPointSave, which is also a SimpleIntSave, so the same
    // object comes back and nothing is replaced.
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>(8), zone);
}

TEST_F(SaveControllerTest, LevelIdIsStoredInTheFile) {
    SaveController::Initialise(false);
    // No record is created here, so the level id has to reach the file without the help of any
    // record.
    SaveController::SetLevelId(4);
    SaveController::ForceSave();
    SaveController::Reset();
    SaveController::Initialise(false);
    EXPECT_EQ(SaveController::LevelId(), 4);
}

TEST_F(SaveControllerTest, InfoListsEveryRecord) {
    SaveController::Initialise(false);
    SaveController::GetSaveObject<UpgradeSavableObject>(-3)->upgradeLevel = 2;
    engine::LogCapture log;
    SaveController::Info();
    EXPECT_TRUE(log.Contains("Hash: -3"));
    EXPECT_TRUE(log.Contains("Save Object: UpgradeSavableObject(upgradeLevel: 2)"));
}

TEST_F(SaveControllerTest, StoreRecordHasItsOwnFile) {
    StoreSaveData store;
    // Unlocking is idempotent and keeps the order of first use: 4, 4, 9 gives the list 4, 9.
    store.UnlockProduct(4);
    store.UnlockProduct(4);
    store.UnlockProduct(9);
    store.selectedCharacterSkinId = 9;
    EXPECT_EQ(store.unlockedProductsIds, (std::vector<int32_t>{4, 9}));
    ASSERT_TRUE(Serializer::Serialize(store, "StoreData.dat"));
    ASSERT_TRUE(Serializer::Serialize(store, "StoreData.dat"));  // the first becomes the backup
    const auto back = Serializer::Deserialize<StoreSaveData>("StoreData.dat");
    EXPECT_EQ(back.unlockedProductsIds, store.unlockedProductsIds);
    EXPECT_EQ(back.selectedCharacterSkinId, 9);

    // These bytes are a well-formed stream with another root class, so it is the class check that
    // must refuse them, not the format check.
    savetest::WriteBytes(File("StoreData.dat"), savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin")));
    std::filesystem::remove(File("StoreData.dat.sum"));
    engine::LogCapture log;
    const auto fresh = Serializer::Deserialize<StoreSaveData>("StoreData.dat");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "expected Orvanta.StoreSaveData, found Orvanta.GlobalSave"));
    EXPECT_EQ(Serializer::UnreadableFiles(File("StoreData.dat")).size(), 1u);
    EXPECT_EQ(fresh.unlockedProductsIds, store.unlockedProductsIds) << "the backup of the earlier write is taken";
}

TEST_F(SaveControllerTest, OtherFormatIsReadAsBinary) {
    engine::LogCapture log;
    // There is no save in the folder and the result is ignored; only the report of the unsupported
    // type matters here.
    Serializer::Deserialize<GlobalSave>("save", SerializeType::Xml);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Serialization type is not found."));
    // With the last argument true a missing file is reported as a warning, whereas the
    // controller's own start without a save logs none.
    Serializer::Deserialize<GlobalSave>("save", SerializeType::Binary, "", true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "does not exist"));
}

// The periodic save routine on a component of a headless world.
class AutoSaveTest : public testing_support::WorldTest {
protected:
    // The order matters: the world must exist before the host object is created, and the folder
    // must be in place before Initialise looks for a save in it.
    void SetUp() override {
        WorldTest::SetUp();
        folder.SetUp();
        SaveController::Initialise(false);
        host = engine::GameObject::Create("save host")->AddComponent<engine::Component>();
    }
    // Taken down in reverse order, so the folder goes while the world still exists.
    void TearDown() override {
        folder.TearDown();
        WorldTest::TearDown();
    }
    savetest::DataFolder folder;
    // The component that carries the routine. The fixture only borrows the pointer and does not
    // delete it.
    engine::Component* host = nullptr;
};

TEST_F(AutoSaveTest, SavesEveryThirtySecondsOfGameTimeWhenRequired) {
    ASSERT_TRUE(host->StartRoutine(SaveController::AutoSaveRoutine()));
    SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = 10;
    SaveController::MarkAsSaveIsRequired();
    Step(116, 0.25f);  // 29 s
    SaveWriter::Instance().Drain();  // the routine hands the write to the writer thread
    EXPECT_FALSE(folder.Exists("save"));
    // Eight more steps add 2 s, which brings the total to 31 s and past the 30 s mark.
    Step(8, 0.25f);
    SaveWriter::Instance().Drain();
    EXPECT_TRUE(folder.Exists("save"));
    // The routine's write clears the flag, so the second half of the test has to raise it again.
    EXPECT_FALSE(SaveController::IsSaveRequired());

    // Paused game time holds the routine.
    std::filesystem::remove(folder.File("save"));
    SaveController::MarkAsSaveIsRequired();
    engine::Time::timeScale = 0.0f;
    // These 240 steps would be 60 s, two whole intervals, but at a time scale of 0 no game time
    // passes and nothing is written.
    Step(240, 0.25f);
    SaveWriter::Instance().Drain();
    EXPECT_FALSE(folder.Exists("save"));
    // The time scale is static, so it has to be restored for the steps below and for later tests.
    engine::Time::timeScale = 1.0f;
    // 124 steps of 0.25 s are 31 s, longer than a whole interval, so a save falls due however far
    // the wait had got before the pause.
    Step(124, 0.25f);
    SaveWriter::Instance().Drain();
    EXPECT_TRUE(folder.Exists("save"));
}

}  // namespace
