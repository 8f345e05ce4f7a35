// Damaged and hostile files: every one is a decode error with a message, and the save system
// goes on with a fresh container. Never a crash, a hang or a huge allocation (this test runs
// under the sanitizers in CI).

#include "test_util.h"

#include "framework/save/nrbf_names.h"
#include "framework/save/save_codec.h"

#include "engine/core/log.h"

#include <random>

namespace {

using namespace Orvanta;
using savetest::DataFolderTest;

// Builds MS-NRBF streams by hand.
struct Bytes {
    std::vector<uint8_t> b;
    // Returns the object itself, so a whole stream reads as one chain in file order. A chain may
    // start from a temporary because its users copy `b` out before the expression ends.
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& I32(int32_t v) {
        // Low byte first, as the format stores integers: 77 becomes 4D 00 00 00 and -1 becomes FF
        // FF FF FF. The cast to unsigned comes before the shift so that negative values shift in
        // zeros.
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
        return *this;
    }
    Bytes& Str(std::string_view s) {
        // The format keeps seven bits of the length in a byte, and a set top bit announces another
        // length byte. One byte therefore does for up to 127 characters; a longer name would
        // garble everything after it.
        U8(static_cast<uint8_t>(s.size()));  // short strings only
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Record 0 names object 1 as the root and gives version 1.0, so a record meant as the root
    // must have id 1. The "wrong version" case writes the same fields with 2 as the major version.
    Bytes& Header() { return U8(0).I32(1).I32(-1).I32(1).I32(0); }
    // Declares library id 2, which the class records repeat to say where their class comes from.
    // It must stand before the first of them, or the id is unknown.
    Bytes& Library() { return U8(12).I32(2).Str(nrbf_names::LIBRARY); }
    // ClassWithMembersAndTypes of GlobalSave with `levelId` and one more member of type `type`.
    Bytes& GlobalSaveWith(uint8_t type) {
        // The type bytes of both members come first, then their details: 8 (32-bit integer)
        // belongs to `levelId`. The caller must append the details that `type` calls for, then the
        // library id, then the values. Type 4 needs a class name and its library id; types 2 and 5
        // need nothing.
        return U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(2).Str("levelId").Str("saveObjects").U8(0).U8(type).U8(8);
    }
};

bool Decodes(const std::vector<uint8_t>& bytes, std::string& error) {
    GlobalSave save;
    return DecodeGlobalSave(bytes, save, error);
}

class BadInputTest : public DataFolderTest {
protected:
    // Loads `bytes` as the save file: must log an error and give an empty container.
    void ExpectFreshContainer(const std::vector<uint8_t>& bytes, const std::string& what) {
        savetest::WriteBytes(File("save"), bytes);
        // A good backup would be loaded in place of the bad file, and the container would not be
        // empty.
        std::filesystem::remove(File("save.bak"));
        // Reset drops the container of the previous call, so that Initialise reads the file again.
        // The capture is in place before that, or the load's error would go uncounted.
        SaveController::Reset();
        engine::LogCapture log;
        SaveController::Initialise(false);
        EXPECT_GE(log.CountLevel(engine::LogLevel::Error), 1) << what;
        ASSERT_NE(SaveController::GetGlobalSave(), nullptr);
        EXPECT_TRUE(SaveController::GetGlobalSave()->saveObjectsList.empty()) << what;
        EXPECT_FALSE(SaveController::GetGlobalSave()->saveObjects) << what;
    }
};

TEST_F(BadInputTest, TruncatedAtEveryOffset) {
    const auto full = savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin"));
    ASSERT_GT(full.size(), 100u);
    // Covers the prefixes from the empty file up to one byte short of the whole, which is left out
    // because it should decode.
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        std::string error;
        ASSERT_FALSE(Decodes(cut, error)) << n;
        ASSERT_FALSE(error.empty()) << n;
        // Cuts 0, 37, 74 and so on also go through a full start, which writes and reads files and
        // would be slow at every offset.
        if (n % 37 == 0) ExpectFreshContainer(cut, "cut at " + std::to_string(n));
    }
}

TEST_F(BadInputTest, RandomByteFlipsNeverCrash) {
    const auto full = savetest::ReadBytes(savetest::SourcePath("golden/rich_save.bin"));
    // The fixed seed makes a failing round repeat on the next run with the same standard library;
    // the distributions may differ between libraries.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<size_t> at(0, full.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7), count(1, 4);
    int rejected = 0;
    for (int round = 0; round < 3000; ++round) {
        auto bytes = full;
        // One to four single-bit flips on a new copy, so damage does not pile up over the rounds.
        // Two flips can hit the same bit and cancel out, which is one more reason why a round may
        // decode.
        for (int k = count(rng); k > 0; --k) bytes[at(rng)] ^= static_cast<uint8_t>(1u << bit(rng));
        GlobalSave save;
        std::string error;
        if (DecodeGlobalSave(bytes, save, error)) {
            // A flip in a value decodes to other values; the result still encodes.
            EXPECT_FALSE(EncodeGlobalSave(save).empty());
        } else {
            EXPECT_FALSE(error.empty());
            ++rejected;
        }
    }
    // Guards against a decoder that accepts nearly everything. The bound is loose because the
    // exact count depends on the random sequence.
    EXPECT_GT(rejected, 1000);
}

TEST_F(BadInputTest, CraftedFilesAreRejectedWithAMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Part of the expected error text. It ties a case to its own check: a file rejected for
        // some other reason fails the test.
        const char* message;
    };
    const int32_t huge = 0x7FFFFFFF;
    const Case cases[] = {
        {"empty file", {}, "ends early"},
        {"not a stream", Bytes().U8(0x50).U8(0x4B).b, "not a serialization stream"},
        {"wrong version", Bytes().U8(0).I32(1).I32(-1).I32(2).I32(0).b, "version"},
        {"unknown record type", Bytes().Header().U8(0x63).b, "record type 99"},
        {"method call record", Bytes().Header().U8(21).b, "record type 21"},
        {"foreign class", Bytes().Header().Library().U8(5).I32(1).Str("System.Diagnostics.Process").I32(0).I32(2).b,
         "unexpected class 'System.Diagnostics.Process'"},
        {"game class from a foreign library",
         Bytes().Header().U8(12).I32(2).Str("Evil, Version=1.0.0.0").U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(0).I32(2).b,
         "from library 'Evil"},
        {"foreign system class", Bytes().Header().U8(4).I32(1).Str("System.IO.FileInfo").I32(0).b, "System.IO.FileInfo"},
        {"huge member count", Bytes().Header().Library().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(huge).b,
         "member count"},
        {"too many fields",
         [] {
             Bytes b;
             b.Header().Library().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(1000);
             // The 2000 bytes of value 1 read as 1000 names of one character each (length 1,
             // character 1). The file is thus long enough for the 1000 fields it claims, and the
             // limit of 64 has to reject it.
             b.b.resize(b.b.size() + 2000, 1);
             return b.b;
         }(),
         "more than 64"},
        {"negative member count", Bytes().Header().Library().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(-1).b,
         "negative member count"},
        {"huge string length", Bytes().Header().U8(12).I32(2).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07).b,
         "string length"},
        {"huge primitive array", Bytes().Header().U8(15).I32(3).I32(huge).U8(8).I32(1).b, "more than the file holds"},
        {"huge object array", Bytes().Header().U8(16).I32(3).I32(huge).U8(11).b, "array elements"},
        {"huge null run",
         Bytes().Header().Library().GlobalSaveWith(5).I32(2).I32(0).U8(16).I32(3).I32(4).U8(14).I32(huge).U8(11).b,
         "does not fit"},
        {"reference to nothing", Bytes().Header().Library().GlobalSaveWith(4).Str("Orvanta.SavedDataContainer[]").I32(2).I32(2).I32(0).U8(9).I32(77).U8(11).b,
         "object 77"},
        {"unknown library id", Bytes().Header().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(0).I32(9).b,
         "unknown library id 9"},
        {"metadata of nothing", Bytes().Header().U8(1).I32(5).I32(4).b, "unknown class metadata 4"},
        {"trailing bytes", Bytes().Header().Library().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(0).I32(2).U8(11).U8(0).b,
         "after the end"},
        {"missing root", Bytes().Header().U8(11).b, "root object 1 is missing"},
        {"store record in the save file",
         Bytes().Header().Library().U8(5).I32(1).Str(nrbf_names::STORE_SAVE_DATA).I32(0).I32(2).U8(11).b,
         "expected Orvanta.GlobalSave, found Orvanta.StoreSaveData"},
        {"field of the wrong type", Bytes().Header().Library().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(1)
                                        .Str("levelId").U8(0).U8(1).I32(2).U8(1).U8(11).b,
         "levelId: expected a 32-bit integer"},
        {"unknown field", Bytes().Header().Library().U8(5).I32(1).Str(nrbf_names::GLOBAL_SAVE).I32(1)
                              .Str("cheat").U8(0).U8(8).I32(2).I32(1).U8(11).b,
         "unexpected field 'cheat'"},
        // An inline class record read while another is open (a flip found this one).
        {"object inside an object", Bytes().Header().Library().GlobalSaveWith(2).I32(2).I32(0).U8(5).I32(3)
                                        .Str(nrbf_names::SAVED_DATA_CONTAINER).I32(0).I32(2).U8(11).b,
         "saveObjects: expected an array of Orvanta.SavedDataContainer"},
        {"non-single array", Bytes().Header().U8(7).I32(3).U8(2).I32(2).b, "array shape"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Decodes(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\"";
        ExpectFreshContainer(c.bytes, c.what);
    }
}

TEST_F(BadInputTest, DeepNestingIsCutOff) {
    // A member of type Object holding arrays inside arrays, far deeper than any save needs.
    Bytes b;
    b.Header().Library().GlobalSaveWith(2).I32(2).I32(0);
    const int depth = 100000;
    // Each round opens an object array of length 1 whose element is the array of the next round, 9
    // bytes a level and about 900 KB in all. Ids start at 10 to stay clear of root 1 and library
    // 2. A reader that recursed without a limit could run out of stack here.
    for (int i = 0; i < depth; ++i) b.U8(16).I32(10 + i).I32(1);
    std::string error;
    EXPECT_FALSE(Decodes(b.b, error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    ExpectFreshContainer(b.b, "deep nesting");
}

TEST_F(BadInputTest, ReferenceCyclesAndSharedRecordsAreErrors) {
    // A container whose record is the container itself.
    Bytes cycle;
    // The root's `saveObjects` is a reference (record 9) to object 3, which the next line defines
    // as an array of one container; its element refers on to object 4.
    cycle.Header().Library().GlobalSaveWith(4).Str("Orvanta.SavedDataContainer[]").I32(2).I32(2).I32(0).U8(9).I32(3);
    cycle.U8(7).I32(3).U8(0).I32(1).I32(1).U8(4).Str(nrbf_names::SAVED_DATA_CONTAINER).I32(2).U8(9).I32(4);
    cycle.U8(5).I32(4).Str(nrbf_names::SAVED_DATA_CONTAINER).I32(2).Str("hash").Str("saveObject").U8(0).U8(2).U8(8).I32(2);
    // Values of object 4: hash 1, then `saveObject` as a reference to object 4 itself. A container
    // is not allowed as a record, so the decoder stops with an error and does not follow the loop.
    cycle.I32(1).U8(9).I32(4).U8(11);
    std::string error;
    EXPECT_FALSE(Decodes(cycle.b, error));
    EXPECT_NE(error.find("not a record class"), std::string::npos) << error;
}

}  // namespace
