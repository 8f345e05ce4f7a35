/*
 * Sends lines through the process-wide log into a scratch folder, then reads the files back as
 * text to check rotation, line format, level filtering and the size limit. Each run starts with
 * Run, which rotates the older files and writes a header line. The last test needs no file and
 * checks how level names are parsed.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;

namespace {

// A file that cannot be opened reads as an empty string, so a check that some text is absent would
// pass on it; pair it with one that expects text.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A scratch log folder; the log's global state is put back afterwards.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("portivo-log-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Log::OpenFile("");
        // 8 << 20 is 8,388,608 bytes. Without this, the 4096 bytes set by one test would still
        // bind the next.
        Log::SetFileLimit(size_t(8) << 20);
        Log::SetMinimumLevel(LogLevel::Info);
        Log::SetConsoleEnabled(true);
        fs::remove_all(dir);
    }
    void Run(const std::string& header) {
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Log::OpenRotated(dir.string(), 3, header, error)) << error;
    }
    fs::path dir;
};

TEST_F(LogFile, KeepsThisRunAndTheThreeBefore) {
    // Five runs with three older files kept: run 5 is in the current log, 4, 3 and 2 in the
    // numbered ones, and run 1 has been dropped.
    for (int run = 1; run <= 5; ++run) {
        Run("run " + std::to_string(run));
        Log::Info("line of run " + std::to_string(run));
    }
    Log::OpenFile("");
    const struct {
        const char* file;
        int run;
    } expected[] = {{"portivo.log", 5}, {"portivo.1.log", 4}, {"portivo.2.log", 3}, {"portivo.3.log", 2}};
    for (const auto& e : expected) {
        const std::string text = Read(dir / e.file);
        EXPECT_NE(text.find("run " + std::to_string(e.run) + "\n"), std::string::npos) << e.file << ":\n" << text;
        EXPECT_NE(text.find("line of run " + std::to_string(e.run)), std::string::npos) << e.file;
        EXPECT_EQ(text.find("line of run " + std::to_string(e.run - 1)), std::string::npos) << e.file << " holds two runs";
    }
    EXPECT_FALSE(fs::exists(dir / "portivo.4.log"));
    int files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 4);
}

TEST_F(LogFile, LinesCarryTimeAndLevelAndTheMinimumDropsTheRest) {
    Run("header");
    // Set after Run, because the header is an info line and is expected in the file below.
    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Debug("a debug line");
    Log::Info("an info line");
    Log::Warning("a warning line");
    Log::Error("an error line");
    Log::OpenFile("");
    const std::string text = Read(dir / "portivo.log");
    EXPECT_EQ(text.find("an info line"), std::string::npos) << text;
    EXPECT_EQ(text.find("a debug line"), std::string::npos) << text;
    const struct {
        const char* tag;
        // Tags are padded to five characters, so "info " is followed by one more space before the
        // message.
        const char* message;
    } kept[] = {{"info ", "header"}, {"warn ", "a warning line"}, {"error", "an error line"}};
    for (const auto& k : kept) {
        const std::regex line(std::string(R"((^|\n)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )") + k.tag + " " + k.message + "\n");
        EXPECT_TRUE(std::regex_search(text, line)) << k.message << " in:\n" << text;
    }
}

TEST_F(LogFile, ARunThatLogsWithoutEndStopsAtTheLimit) {
    Log::SetFileLimit(4096);
    Run("header");
    // The message alone is at least 29 characters, so 2000 of them come to over 58,000 bytes, far
    // beyond the limit.
    for (int i = 0; i < 2000; ++i) Log::Error("the same fault again, frame " + std::to_string(i));
    Log::OpenFile("");
    const std::string text = Read(dir / "portivo.log");
    // The 200 bytes on top leave room for the notice that the limit was reached.
    EXPECT_LE(text.size(), 4096u + 200u);
    size_t at = text.find("reached its limit");
    // Must stop the test here: with npos, at + 1 wraps to 0 and the search below would pass for a
    // notice that was never written.
    ASSERT_NE(at, std::string::npos) << "the log does not say it stopped";
    EXPECT_EQ(text.find("reached its limit", at + 1), std::string::npos) << "said more than once";
}

TEST(LogLevelNames, ReadTheWordsTheCommandLineTakes) {
    for (LogLevel l : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug})
        EXPECT_EQ(engine::ParseLogLevel(engine::LogLevelName(l)), l);
    EXPECT_EQ(engine::ParseLogLevel("warning"), LogLevel::Warning);
    // Matching is case-sensitive, and a word that is not known gives an empty optional.
    EXPECT_FALSE(engine::ParseLogLevel("Info").has_value());
    EXPECT_FALSE(engine::ParseLogLevel("").has_value());
}

}  // namespace
