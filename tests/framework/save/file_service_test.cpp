// The file service's promise: whatever happens between two starts (a crash at any step of a write,
// a damaged byte, a lost file), the next start loads the last or the one-before-last save, never a
// fresh game while a good copy exists, and never a damaged file as if it were good.

#include "test_util.h"

#include "framework/save/save_codec.h"
#include "framework/save/sha256.h"

#include "engine/core/log.h"

#include <thread>

namespace {

using namespace Orvanta;
using savetest::DataFolderTest;

// The amount a start gives when no file supplied one. The tests that compare with it save other
// amounts, so lost progress shows up as 0.
constexpr int32_t FRESH = 0;

// Builds the bytes in memory, without the save system. Tests compare them with files the save
// system wrote, so both ways must encode the same record to identical bytes.
std::vector<uint8_t> SaveWith(int32_t amount) {
    GlobalSave g;
    g.Init();
    g.GetSaveObject<CurrencySave>(std::string_view("currency:0"))->amount = amount;
    g.Flush();
    return EncodeGlobalSave(g);
}

// Offset of the amount's first byte in SaveWith's bytes: flipping there still decodes.
size_t AmountOffset() {
    // Four different bytes make the amount easy to find. The integer has a fixed width, so the
    // offset also holds for the other amounts passed to SaveWith.
    const auto bytes = SaveWith(0x11223344);
    const uint8_t pattern[] = {0x44, 0x33, 0x22, 0x11};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    EXPECT_NE(at, bytes.end());
    return static_cast<size_t>(at - bytes.begin());
}

class FileServiceTest : public DataFolderTest {
protected:
    // A start of the game: the amount the save system hands out.
    int32_t Start() {
        // Without the Reset, a second start in the same test could go on with the container in
        // memory and not look at the files.
        SaveController::Reset();
        SaveController::Initialise(false);
        return SaveController::GetSaveObject<CurrencySave>("currency:0")->amount;
    }
    // Needs a Start before it. The file that was there becomes the backup, so Save(10) followed by
    // Save(20) leaves 20 in `save` and 10 in `save.bak`.
    void Save(int32_t amount) {
        SaveController::GetSaveObject<CurrencySave>("currency:0")->amount = amount;
        SaveController::ForceSave();
    }
    // Puts `bytes` as `name`, with a checksum file when asked.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes, bool withSum) {
        savetest::WriteBytes(File(name), bytes);
        const std::string line = Serializer::SumLine(File(name), bytes);
        if (withSum)
            savetest::WriteBytes(File(name + ".sum"), std::vector<uint8_t>(line.begin(), line.end()));
        else
            std::filesystem::remove(File(name + ".sum"));
    }
    void Flip(const std::string& name, size_t at) {
        auto bytes = savetest::ReadBytes(File(name));
        ASSERT_LT(at, bytes.size());
        // Changes the lowest bit and leaves the checksum file alone, so the two no longer agree.
        // At AmountOffset this turns 400 into 401; a second flip at the same place would undo it.
        bytes[at] ^= 0x01;
        savetest::WriteBytes(File(name), bytes);
    }
    Serializer::SumStatus SumOf(const std::string& name) {
        return Serializer::CheckSum(File(name), savetest::ReadBytes(File(name))).status;
    }
};

TEST_F(FileServiceTest, WriteLeavesTheFileItsChecksumAndTheBackup) {
    Start();
    Save(10);
    EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched);
    Save(20);
    EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched);
    EXPECT_EQ(SumOf("save.bak"), Serializer::SumStatus::Matched);
    // The backup is the previous save byte for byte, not an encoding made anew from the current
    // state.
    EXPECT_EQ(savetest::ReadBytes(File("save.bak")), SaveWith(10));
    for (const char* leftover : {"save.tmp", "save.sum.tmp", "save.bak.tmp", "save.bak.sum.tmp"})
        EXPECT_FALSE(Exists(leftover));
    // The checksum file is what sha256sum -c reads.
    const auto line = savetest::ReadBytes(File("save.sum"));
    EXPECT_EQ(std::string(line.begin(), line.end()), Sha256::ToHex(Sha256::Hash(SaveWith(20))) + "  save\n");
}

TEST_F(FileServiceTest, CrashAtAnyStepLoadsTheOldOrTheNewSave) {
    // Before the rename of the file itself the old save is what a start finds; from it on, the new.
    for (int earlier = 0; earlier <= 2; ++earlier) {
        for (size_t point = 0; point < std::size(Serializer::CRASH_POINTS); ++point) {
            const std::string_view at = Serializer::CRASH_POINTS[point];
            const std::string what = std::to_string(earlier) + " earlier saves, crash at " + std::string(at);
            // Each combination needs an empty folder, since files from the previous one would
            // count as earlier saves or backups.
            folder.TearDown();
            folder.SetUp();
            Start();
            for (int i = 1; i <= earlier; ++i) Save(100 * i);
            const int32_t old = earlier == 0 ? FRESH : 100 * earlier;

            bool crashed = false;
            // Returning true stops the write at step `p`. Once `crashed` is set it stays set, so
            // later steps are refused as well, as if the process were gone.
            Serializer::crashHook = [&](std::string_view p) { return crashed = crashed || p == at; };
            Save(777);
            // Cleared before the next start, because a load can write files too and would run into
            // the same hook.
            Serializer::crashHook = nullptr;
            // The backup steps only exist when there is a file to back up.
            const bool reached = crashed || earlier == 0;
            ASSERT_TRUE(reached) << what;
            // A write that ran to its end counts as renamed. With two earlier saves, a crash at
            // "renamed" must load 777 and a crash at any other point 200.
            const bool renamed = !crashed || at == "renamed";

            engine::LogCapture log;
            EXPECT_EQ(Start(), renamed ? 777 : old) << what;
            EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << what;
            EXPECT_TRUE(Serializer::UnreadableFiles(File("save")).empty()) << what;
            // A crash during the very first save can leave no `save` at all, and then there is
            // nothing to check.
            if (Exists("save")) {
                EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched) << what << ": the load completes the write";
            }

            // And when the file is then damaged in place, a start gives progress, and a damaged
            // value only with an error (with one earlier save there is no backup yet; after a crash
            // at "backup-kept" the backup is a hard link to the damaged file).
            if (Exists("save") && earlier > 0) {
                Flip("save", AmountOffset());
                engine::LogCapture damaged;
                const int32_t got = Start();
                // With one earlier save the middle term is 0, the same as FRESH; the check after
                // it rules that value out. A damaged amount such as 101 in place of 100 passes
                // only if the log says so.
                const bool honest = got == old || got == 100 * (earlier - 1) || got == 777;
                EXPECT_TRUE(honest || damaged.Contains(engine::LogLevel::Error, "although it does not match"))
                    << what << ": got " << got;
                EXPECT_NE(got, FRESH) << what;
            }
        }
    }
}

TEST_F(FileServiceTest, WriteRightAfterACrashedOneKeepsACheckedBackup) {
    // No start in between (another program writing, or the tool): the backup still passes its check.
    for (const auto at : Serializer::CRASH_POINTS) {
        folder.TearDown();
        folder.SetUp();
        Start();
        Save(100);
        Save(200);
        Serializer::crashHook = [at](std::string_view p) { return p == at; };
        Save(777);
        Serializer::crashHook = nullptr;
        // Starts from whatever the stopped write left behind, temporary files included, and has to
        // replace them without spoiling the backup.
        Save(888);
        EXPECT_EQ(SumOf("save.bak"), Serializer::SumStatus::Matched) << at;
        Flip("save", AmountOffset());
        engine::LogCapture log;
        // After a crash at "renamed", 777 was already the current save, so the write of 888 made
        // it the backup. At the other points 200 was still current and became the backup.
        EXPECT_EQ(Start(), at == "renamed" ? 777 : 200) << at;
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1) << at << ": only the damaged save is reported";
    }
}

TEST_F(FileServiceTest, BackupRecoverySurvivesACrashBeforeTheNextSave) {
    Start();
    Save(300);
    Save(400);  // 300 is the backup
    // 400 becomes 401: it still decodes, so the checksum is what gives the damage away.
    Flip("save", AmountOffset());

    engine::LogCapture log;
    EXPECT_EQ(Start(), 300);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "does not match its checksum"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Loaded the backup"));
    EXPECT_EQ(Serializer::UnreadableFiles(File("save")).size(), 1u);
    // Written back at once: the game "dies" now, before any save of its own.
    ASSERT_TRUE(Exists("save"));
    EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched);
    EXPECT_EQ(Start(), 300);
    // Two more writes no longer lose it: they replace the backup with 300, then with 500.
    Save(500);
    Save(600);
    // With the current save gone, the start has to show what the backup holds.
    std::filesystem::remove(File("save"));
    EXPECT_EQ(Start(), 500);
}

TEST_F(FileServiceTest, CrashWhileWritingTheBackupBackLosesNothing) {
    for (const auto at : Serializer::CRASH_POINTS) {
        folder.TearDown();
        folder.SetUp();
        Start();
        Save(300);
        Save(400);
        Flip("save", AmountOffset());
        // The hook is active during the start this time: loading the backup writes it back as
        // `save`, and that write is the one cut short. The player must get 300 all the same.
        Serializer::crashHook = [at](std::string_view p) { return p == at; };
        EXPECT_EQ(Start(), 300) << at;
        Serializer::crashHook = nullptr;
        // Loads from whichever copy survived the broken write-back, and must also leave a complete
        // pair of file and checksum.
        EXPECT_EQ(Start(), 300) << at;
        EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched) << at;
    }
}

TEST_F(FileServiceTest, WhatEachStartFindsDecidesWhatIsLoaded) {
    // The backup holds 100 and the save 200, so the loaded amount tells which file it came from.
    const auto a = SaveWith(100), b = SaveWith(200);
    auto flipped = b;
    // 200 becomes 201. The block below proves that these bytes still decode, so the flipped cases
    // test the checksum and not the decoder.
    flipped[AmountOffset()] ^= 0x01;
    int32_t flippedAmount = 0;
    {
        GlobalSave g;
        std::string error;
        ASSERT_TRUE(DecodeGlobalSave(flipped, g, error)) << error;
        flippedAmount = g.GetSaveObject<CurrencySave>(std::string_view("currency:0"))->amount;
        ASSERT_NE(flippedAmount, 200);
    }
    const std::vector<uint8_t> garbage = {1, 2, 3};
    enum class F { None, Good, GoodNoSum, Flipped, Garbage, PendingSum, BadSumText };
    struct Case {
        const char* what;
        F save, backup;
        int32_t loaded;
        // The counts add up over both files, and a missing file adds none. Garbage in both gives
        // 2; a flipped save gives 2 when it has to be loaded anyway, and 3 when a garbage backup
        // was tried as well.
        int errors;        // error lines logged
        bool writtenBack;  // `save` holds what was loaded, with its checksum,
                           // afterwards
    };
    const Case cases[] = {
        {"good save", F::Good, F::Good, 200, 0, false},
        {"save without checksum loads as before", F::GoodNoSum, F::None, 200, 0, false},
        {"write died between the two renames", F::PendingSum, F::Good, 200, 0, false},
        {"flipped save, good backup", F::Flipped, F::Good, 100, 1, true},
        {"flipped save, backup without checksum", F::Flipped, F::GoodNoSum, 100, 1, true},
        {"checksum file damaged: the backup wins", F::BadSumText, F::Good, 100, 1, true},
        {"missing save, good backup", F::None, F::Good, 100, 0, true},
        {"missing save, flipped backup: loaded with an error", F::None, F::Flipped, flippedAmount, 2, true},
        {"flipped save, no backup: loaded with an error", F::Flipped, F::None, flippedAmount, 2, true},
        {"flipped save, garbage backup", F::Flipped, F::Garbage, flippedAmount, 3, true},
        {"garbage save, good backup", F::Garbage, F::Good, 100, 1, true},
        {"nothing at all", F::None, F::None, FRESH, 0, false},
        {"garbage everywhere", F::Garbage, F::Garbage, FRESH, 2, false},
    };
    for (const auto& c : cases) {
        folder.TearDown();
        folder.SetUp();
        // `good` is the content meant for that file: 200 for the save, 100 for the backup. A
        // flipped file gets the damaged 200 in either place, hence one `flippedAmount` for both.
        const auto put = [&](const std::string& name, F f, const std::vector<uint8_t>& good) {
            switch (f) {
                case F::None:
                    break;
                case F::Good:
                    Put(name, good, true);
                    break;
                case F::GoodNoSum:
                    Put(name, good, false);
                    break;
                case F::Flipped:
                    Put(name, good, true);
                    savetest::WriteBytes(File(name), flipped);
                    if (name == "save.bak") {
                        // The flipped bytes must be the backup's own: its checksum describes `a`.
                        const std::string line = Serializer::SumLine(File(name), a);
                        savetest::WriteBytes(File(name + ".sum"), std::vector<uint8_t>(line.begin(), line.end()));
                    }
                    break;
                case F::Garbage:
                    Put(name, garbage, false);
                    break;
                case F::PendingSum:
                    Put(name, good, true);
                    // The state between the two renames: the new file is in place, but its
                    // checksum still has the temporary name. The old checksum, that of `a`, is
                    // made under the name "other" and then moved to where the old one would be.
                    std::filesystem::rename(File(name + ".sum"), File(name + ".sum.tmp"));
                    Put("other", a, true);
                    std::filesystem::rename(File("other.sum"), File(name + ".sum"));
                    break;
                case F::BadSumText:
                    // The file itself is good, but a checksum text that cannot be parsed counts
                    // against it; it is not treated like a missing checksum.
                    Put(name, good, false);
                    savetest::WriteBytes(File(name + ".sum"), {'x', '\n'});
                    break;
            }
        };
        put("save", c.save, b);
        put("save.bak", c.backup, a);

        engine::LogCapture log;
        EXPECT_EQ(Start(), c.loaded) << c.what;
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), c.errors) << c.what;
        if (c.writtenBack) {
            EXPECT_TRUE(log.Contains("back as")) << c.what;
            ASSERT_TRUE(Exists("save")) << c.what;
            EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched) << c.what;
            EXPECT_EQ(Start(), c.loaded) << c.what << ", next start";
        }
        // The start must finish the interrupted write by giving the pending checksum its final
        // name, so that later starts find a plain matching pair.
        if (c.save == F::PendingSum) {
            EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched) << c.what;
            EXPECT_FALSE(Exists("save.sum.tmp")) << c.what;
        }
    }
}

TEST_F(FileServiceTest, EverySingleByteFlipFailsTheChecksum) {
    const auto bytes = savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin"));
    Put("save", bytes, true);
    ASSERT_EQ(SumOf("save"), Serializer::SumStatus::Matched);
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            // The lowest bit is flipped in every byte, the two other masks only in every seventh,
            // to keep the run short.
            if (mask != 0x01 && at % 7 != 0) continue;
            auto damaged = bytes;
            damaged[at] ^= mask;
            // The damaged bytes are passed in directly; the file on disk stays good and its
            // checksum file serves all rounds.
            ASSERT_EQ(Serializer::CheckSum(File("save"), damaged).status, Serializer::SumStatus::Mismatch) << at;
        }
    }
}

TEST_F(FileServiceTest, ChecksumFileForms) {
    const std::string hex(64, 'a');
    const auto parse = [](std::string_view text) {
        return Serializer::ParseSumFile(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    };
    EXPECT_EQ(parse(hex + "  save\n"), hex);
    EXPECT_EQ(parse(hex), hex);
    // Capital digits are accepted and come back in lower case, so a caller can compare the result
    // with a computed hash as plain text.
    EXPECT_EQ(parse(std::string(64, 'A') + "\n"), hex);
    // 63 digits here and 65 in the next line: a hash must have exactly 64, and a longer run is not
    // cut to fit.
    EXPECT_FALSE(parse(hex.substr(1)));
    EXPECT_FALSE(parse(hex + "a  save"));
    EXPECT_FALSE(parse("sha256:" + hex));
    EXPECT_FALSE(parse(std::string(5000, 'a')));
}

TEST_F(FileServiceTest, UnreadableFilesKeepTheLastFiveWithTheirTime) {
    // The time in the name is UTC: 1798128780 seconds after the epoch falls at 16:13:00 UTC.
    EXPECT_EQ(Serializer::UnreadablePath(File("save"), 1798128780), File("save.unreadable.20261224-161300"));
    Start();
    Save(5);
    // The second save puts 5 into the backup too, which the rounds below need because each of them
    // destroys `save`.
    Save(5);
    for (uint8_t i = 1; i <= 7; ++i) {
        savetest::WriteBytes(File("save"), {i});
        EXPECT_EQ(Start(), 5) << int(i);
    }
    const auto kept = Serializer::UnreadableFiles(File("save"));
    ASSERT_EQ(kept.size(), Serializer::KEPT_UNREADABLE);
    for (size_t k = 0; k < kept.size(); ++k) {
        // Oldest first: of the files 1 to 7 the last five remain, so kept[0] holds 3 and kept[4]
        // holds 7. The 3 depends on KEPT_UNREADABLE and must change with it. Several rounds can
        // fall within one second, and their files must still stay apart and in order.
        EXPECT_EQ(savetest::ReadBytes(kept[k]), std::vector<uint8_t>{static_cast<uint8_t>(k + 3)}) << kept[k];
        EXPECT_TRUE(kept[k].starts_with(File("save.unreadable.2"))) << kept[k];
    }
}

TEST_F(FileServiceTest, StoreFileRecoversTheSameWay) {
    StoreSaveData store;
    store.UnlockProduct(3);
    ASSERT_TRUE(Serializer::Serialize(store, "StoreData.dat"));
    // The store now holds 3 and 8, while the backup will hold 3 alone; that is how the check below
    // knows the backup was read.
    store.UnlockProduct(8);
    ASSERT_TRUE(Serializer::Serialize(store, "StoreData.dat"));
    EXPECT_EQ(SumOf("StoreData.dat"), Serializer::SumStatus::Matched);

    std::filesystem::remove(File("StoreData.dat"));
    engine::LogCapture log;
    EXPECT_EQ(Serializer::Deserialize<StoreSaveData>("StoreData.dat").unlockedProductsIds, std::vector<int32_t>{3});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is missing; loaded the backup"));
    EXPECT_TRUE(Exists("StoreData.dat"));

    // The middle byte can be any part of the file, so it is left open whether the result decodes.
    // The checks look at what is on disk after the load.
    Flip("StoreData.dat", savetest::ReadBytes(File("StoreData.dat")).size() / 2);
    (void)Serializer::Deserialize<StoreSaveData>("StoreData.dat");
    EXPECT_EQ(Serializer::UnreadableFiles(File("StoreData.dat")).size(), 1u);
    EXPECT_EQ(SumOf("StoreData.dat"), Serializer::SumStatus::Matched);
}

TEST_F(FileServiceTest, WritesFromSeveralThreadsLeaveAConsistentPair) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 6; ++i) {
                // Amounts differ between all 24 writes, so a file from one thread paired with a
                // checksum from another would not match.
                const auto bytes = SaveWith(1000 * t + i);
                EXPECT_TRUE(Serializer::WriteFile(File("save"), bytes));
            }
        });
    }
    for (auto& th : threads) th.join();
    engine::LogCapture log;
    // Which write comes last is up to the scheduler, so any amount will do. What counts is that
    // save and backup each fit their checksum and that the start logs no error.
    EXPECT_GE(Start(), 0);
    EXPECT_EQ(SumOf("save"), Serializer::SumStatus::Matched);
    EXPECT_EQ(SumOf("save.bak"), Serializer::SumStatus::Matched);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

}  // namespace
