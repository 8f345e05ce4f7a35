// portivo-save: dump and pack through the real program, and the JSON form's errors.

#include "test_util.h"

#include "framework/save/save_codec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

using namespace Orvanta;
using savetest::DataFolderTest;

// status holds the raw wait status that pclose returns, so tests compare it with 0 or unpack the
// exit code with WEXITSTATUS. It stays -1 with empty texts when the command could not be started.
struct Proc {
    int status;
    std::string out;  // stdout, then stderr
    std::string err;  // stderr alone
};

// Runs the tool through the shell, so args may carry several arguments in one string. The pipe
// brings back stdout alone. stderr goes to a temporary file named after the process id, which
// keeps test processes running in parallel from overwriting each other's text.
Proc Tool(const std::string& args) {
    const std::string errFile = std::filesystem::temp_directory_path() / ("portivo-save-tool-" + std::to_string(::getpid()));
    const std::string cmd = std::string(PORTIVO_BINARY_DIR) + "/tools/portivo-save/portivo-save " + args + " 2>" + errFile;
    Proc r{-1, {}, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the tool to end, so the stderr file is complete before it is read below.
    // Reading it earlier could give a partial text.
    r.status = ::pclose(p);
    const auto err = savetest::ReadBytes(errFile);
    r.err.assign(err.begin(), err.end());
    r.out += r.err;
    std::filesystem::remove(errFile);
    return r;
}

class SaveToolTest : public DataFolderTest {};

// Both shapes of input make the round trip: a game save with records and a store file. Pack writes
// the binary and its checksum, and dump must turn it back into equal JSON.
TEST_F(SaveToolTest, PackThenDumpGivesTheSameRecords) {
    for (const char* name : {"data/rich_save.json", "data/rich_store.json"}) {
        const std::string bin = File("out.bin");
        const Proc pack = Tool("pack " + savetest::SourcePath(name) + " " + bin);
        ASSERT_EQ(pack.status, 0) << pack.out;
        const Proc dump = Tool("dump " + bin);
        ASSERT_EQ(dump.status, 0) << dump.out;
        // out ends with a copy of err, so cutting err.size() characters off its end leaves the
        // JSON that dump printed, without the checksum line that would break the parser.
        const std::string json = dump.out.substr(0, dump.out.size() - dump.err.size());
        // The expected side is written to text and parsed again, so both sides hold the value
        // types the parser picks and compare by content, not by layout or key order.
        EXPECT_EQ(nlohmann::json::parse(json), nlohmann::json::parse(savetest::ReadJson(savetest::SourcePath(name)).dump()))
            << name;
        EXPECT_NE(dump.err.find("checksum: matched"), std::string::npos) << dump.err;
    }
}

TEST_F(SaveToolTest, DumpTellsHowTheFileComparesWithItsChecksum) {
    const std::string json = File("in.json"), bin = File("save");
    // One record with one integer keeps the file small, so the four bytes of the value are easy to
    // find and change below.
    std::ofstream(json)
        << R"({"levelId": 0, "records": [{"hash": 1, "class": "SimpleIntSave", "fields": {"value": 287454020}}]})";
    ASSERT_EQ(Tool("pack " + json + " " + bin).status, 0);
    ASSERT_TRUE(Exists("save.sum"));
    EXPECT_EQ(Serializer::CheckSum(bin, savetest::ReadBytes(bin)).status, Serializer::SumStatus::Matched);

    // A flip in the value (0x11223344) still decodes: only the checksum tells.
    auto bytes = savetest::ReadBytes(bin);
    // The value is stored lowest byte first. Flipping the low bit of the first byte turns 0x44
    // into 0x45, so 287454020 becomes 287454021, the number looked for in the dump.
    const uint8_t value[] = {0x44, 0x33, 0x22, 0x11};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(value), std::end(value));
    ASSERT_NE(at, bytes.end());
    *at ^= 0x01;
    // Only the save is rewritten. save.sum still describes the old bytes, which is what makes the
    // mismatch.
    savetest::WriteBytes(bin, bytes);
    Proc r = Tool("dump " + bin);
    EXPECT_EQ(WEXITSTATUS(r.status), 3) << r.out;
    EXPECT_NE(r.err.find("checksum: MISMATCH"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("287454021"), std::string::npos) << "the content is still shown: " << r.out;

    // A missing checksum file is reported but is no failure: dump exits with 0, unlike the 3 of a
    // mismatch.
    std::filesystem::remove(File("save.sum"));
    r = Tool("dump " + bin);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.err.find("checksum: missing"), std::string::npos) << r.err;
}

TEST_F(SaveToolTest, DumpOfABadFileFailsWithTheDecodersMessage) {
    // Dropping the last three bytes leaves a length inside the file that promises more data than
    // remains. The size check before the erase keeps end() - 3 inside the buffer.
    auto bytes = savetest::ReadBytes(savetest::SourcePath("golden/rich_store.bin"));
    ASSERT_GT(bytes.size(), 3u);
    bytes.erase(bytes.end() - 3, bytes.end());
    savetest::WriteBytes(File("StoreData.dat"), bytes);
    const Proc r = Tool("dump " + File("StoreData.dat"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("more than the file holds"), std::string::npos) << r.out;
    EXPECT_NE(Tool("dump " + File("missing")).status, 0);
    EXPECT_NE(Tool("frobnicate").status, 0);
}

TEST_F(SaveToolTest, PackRejectsWhatItCannotEncodeNamingThePath) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message starts with the path to the bad value, with array positions counted from 0, so
    // 'Gold' as the second resource is reported at storedResources/1. 4294967296 is 2^32, one past
    // the largest 32-bit hash. The last row is in the store's form and has no records at all.
    const Case cases[] = {
        {R"({"records": [{"hash": 1, "class": "SimpleIntSave", "fields": {"value": "x"}}]})",
         "/records/0/fields/value: expected a 32-bit integer"},
        {R"({"records": [{"hash": 4294967296, "class": "SimpleIntSave"}]})", "/records/0/hash: out of the 32-bit range"},
        {R"({"records": [{"hash": 1, "class": "Player"}]})", "/records/0/class: 'Player' is not a record class"},
        {R"({"records": [{"hash": 1, "class": "ResourcePileSave", "fields": {"storedResources": ["Fish", "Gold"]}}]})",
         "/records/0/fields/storedResources/1: 'Gold' is not a ResourceType"},
        {R"({"records": [{"hash": 1, "class": "BuyingPointSave", "fields": {"isBought": 1}}]})",
         "/records/0/fields/isBought: expected true or false"},
        {R"({"records": [{"hash": 1, "class": "TutorialLevelSave", "fields": {"level": 1}}]})",
         "/records/0/fields/level: unknown key"},
        {R"({"levelId": 0})", "/records: missing"},
        {R"({"unlockedProductsIds": [1, 2.5]})", "/unlockedProductsIds/1: expected a 32-bit integer"},
    };
    for (const auto& c : cases) {
        const std::string json = File("in.json");
        std::ofstream(json) << c.json;
        const Proc r = Tool("pack " + json + " " + File("out.bin"));
        EXPECT_NE(r.status, 0) << c.json;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.json << ": got " << r.out;
        // Input that is rejected must leave no output behind. As every row fails, one output name
        // serves them all.
        EXPECT_FALSE(Exists("out.bin")) << c.json;
    }
}

// Input may mix names and numbers, while output prefers names: 16 comes back as "Orvanta", and 40
// stays a number. The input fills only storedResourcesList, yet both keys come out with the same
// content.
TEST_F(SaveToolTest, EnumsAreReadAsNamesOrNumbers) {
    GlobalSave save;
    std::string error;
    const auto json = SaveJson::Json::parse(
        R"({"levelId": 0, "records": [{"hash": 5, "class": "ResourcePileSave", "fields": {"storedResourcesList": ["Kivi", 16, 40]}}]})");
    ASSERT_TRUE(SaveJson::ToSave(json, save, error)) << error;
    const auto out = SaveJson::FromSave(save);
    EXPECT_EQ(out["records"][0]["fields"]["storedResources"], SaveJson::Json::parse(R"(["Kivi", "Orvanta", 40])"));
    EXPECT_EQ(out["records"][0]["fields"]["storedResourcesList"], out["records"][0]["fields"]["storedResources"]);
}

}  // namespace

TEST_F(SaveToolTest, HelpGoesToStandardOutputAndMisuseExitsTwo) {
    // The input is valid, so the last row can fail only because the output folder does not exist.
    const std::string json = File("in.json");
    std::ofstream(json) << R"({"levelId": 0, "records": []})";
    struct Case {
        std::string args;
        int exit;
        const char* onStderr;  // "" when stderr must stay empty
    } cases[] = {
        {"--help", 0, ""},
        {"-h", 0, ""},
        {"", 2, "usage"},
        {"bogus", 2, "unknown command"},
        {"dump", 2, "usage"},
        {"pack " + json, 2, "usage"},
        {"pack " + json + " " + File("no-such-folder/save"), 2, "does not exist"},
    };
    // Help must write its usage to stdout and nothing to stderr. Misuse must exit with exactly 2
    // and explain itself on stderr.
    for (const auto& c : cases) {
        const Proc r = Tool(c.args);
        EXPECT_EQ(WEXITSTATUS(r.status), c.exit) << c.args << "\n" << r.out;
        if (*c.onStderr) {
            EXPECT_NE(r.err.find(c.onStderr), std::string::npos) << c.args << "\n" << r.err;
        } else {
            EXPECT_TRUE(r.err.empty()) << c.args << "\n" << r.err;
            EXPECT_NE(r.out.find("usage"), std::string::npos) << c.args;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(File("no-such-folder"))) << "pack made the missing folder";
}
