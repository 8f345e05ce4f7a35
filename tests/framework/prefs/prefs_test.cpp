/*
 * Checks the settings store through real files: saving and reloading, defaults, damaged files,
 * values overridden for one run, and delayed writing. Prefs is static, so the fixture resets it
 * around each test and gives each test its own temporary folder. A second Reset followed by InitAt
 * stands for a restart, after which values can come only from disk. Writing happens through Flush
 * or through Tick with a clock that the test supplies, so no test has to wait.
 */
#include "framework/prefs/prefs.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Orvanta;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::Reset();
        // The process id and the test's name together keep parallel processes and neighbouring
        // tests from sharing a settings file.
        dir = fs::temp_directory_path() / ("portivo-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Prefs::Reset();
        fs::remove_all(dir);
    }
    fs::path File() const { return dir / Prefs::FILE_NAME; }
    // Binary, because the damaged-file test compares the bytes afterwards. The temporary stream
    // closes at the end of the statement, so the file is complete for the next InitAt.
    void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    // A missing file reads as an empty string; ReadJson then throws on it, which fails the test.
    std::string Read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    nlohmann::json ReadJson() const { return nlohmann::json::parse(Read(File())); }
    // Finds the files that were kept aside, by the marker in their name. Directory order is
    // unspecified, so callers should rely on the count or on a single result.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".unreadable.") != std::string::npos) out.push_back(e.path());
        return out;
    }
    fs::path dir;
};

TEST_F(PrefsTest, ValuesSurviveARestartAndUnknownKeysAreKept) {
    // The extra key is one that Prefs does not know. It has to come through the load and the
    // rewrite below unchanged, so that an older game does not erase the settings of a newer one.
    Write(R"({"format": "portivo-settings", "version": 1, "fromANewerGame": {"x": [1, 2]}})");
    ASSERT_TRUE(Prefs::InitAt(dir.string()));
    Prefs::SetFloat(Prefs::MUSIC_VOLUME, 0.25f);
    Prefs::SetFloat(Prefs::EFFECTS_VOLUME, 0.5f);
    Prefs::SetBool(Prefs::MUTE, true);
    Prefs::SetBool(Prefs::VIBRATION, false);
    Prefs::SetBool(Prefs::FULLSCREEN, true);
    Prefs::SetInt(Prefs::WINDOW_WIDTH, 1600);
    Prefs::SetInt(Prefs::WINDOW_HEIGHT, 900);
    // A window can lie left of the main screen, so negative positions are valid and cannot double
    // as "not set". That is why positions are read with GetOptionalInt.
    Prefs::SetInt(Prefs::WINDOW_X, -40);
    Prefs::SetInt(Prefs::WINDOW_Y, 30);
    Prefs::SetString(Prefs::VSYNC, "off");
    Prefs::SetInt(Prefs::FRAME_CAP, 30);
    Prefs::SetFloat(Prefs::UI_SCALE, 1.5f);
    Prefs::SetString(Prefs::LANGUAGE, "pt-BR");
    ASSERT_TRUE(Prefs::Flush());
    // No temporary file may remain beside the settings after a successful write.
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));

    Prefs::Reset();
    ASSERT_TRUE(Prefs::InitAt(dir.string()));
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::MUSIC_VOLUME), 0.25f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::EFFECTS_VOLUME), 0.5f);
    EXPECT_TRUE(Prefs::GetBool(Prefs::MUTE));
    // The fallback is true on purpose: the false that is expected can only come from the file.
    EXPECT_FALSE(Prefs::GetBool(Prefs::VIBRATION, true));
    EXPECT_TRUE(Prefs::GetBool(Prefs::FULLSCREEN));
    EXPECT_EQ(Prefs::GetInt(Prefs::WINDOW_WIDTH), 1600);
    EXPECT_EQ(Prefs::GetInt(Prefs::WINDOW_HEIGHT), 900);
    EXPECT_EQ(Prefs::GetOptionalInt(Prefs::WINDOW_X), -40);
    EXPECT_EQ(Prefs::GetOptionalInt(Prefs::WINDOW_Y), 30);
    EXPECT_EQ(Prefs::GetString(Prefs::VSYNC), "off");
    EXPECT_EQ(Prefs::GetInt(Prefs::FRAME_CAP), 30);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::UI_SCALE), 1.5f);
    EXPECT_EQ(Prefs::GetString(Prefs::LANGUAGE), "pt-BR");
    EXPECT_EQ(ReadJson()["fromANewerGame"], nlohmann::json::parse(R"({"x": [1, 2]})"));
    EXPECT_FALSE(Prefs::HasPendingChanges());
}

TEST_F(PrefsTest, AFreshStartHasTheDefaultsAndWritesNothing) {
    // The folder does not exist yet. That is a normal first start, so InitAt succeeds and reports
    // no problem.
    ASSERT_TRUE(Prefs::InitAt((dir / "new").string()));
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::MUSIC_VOLUME), 1.0f);
    EXPECT_TRUE(Prefs::GetBool(Prefs::VIBRATION));
    EXPECT_EQ(Prefs::GetString(Prefs::VSYNC), "adaptive");
    EXPECT_FALSE(Prefs::GetOptionalInt(Prefs::WINDOW_X).has_value());
    // With nothing changed, Flush succeeds without creating a file.
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_FALSE(fs::exists(dir / "new" / Prefs::FILE_NAME));
    EXPECT_TRUE(Prefs::LastProblem().empty());
}

// A file the game cannot use is reported once, kept aside byte for byte and replaced by the
// defaults; a file with some bad values keeps the good ones and is not moved.
TEST_F(PrefsTest, DamagedForeignAndOutOfRangeFiles) {
    // The text is a std::string because one case contains a zero byte, which would end a C string.
    struct Case {
        const char* name;
        std::string text;
        const char* problem;  // empty: the file is usable
        float music;          // musicVolume afterwards
        std::string language;
    };
    // A valid header that ends in a comma, so a case can add its own fields and get past the
    // format and version checks.
    const std::string head = R"({"format": "portivo-settings", "version": 1, )";
    // The binary text needs its length of 10, as its first byte is zero. A volume of 7 or "loud"
    // ends at 1.0 while the valid "fr" beside it survives. In the last row 1e999 does not fit a
    // double, which makes the parser refuse the whole file, so the good volume of 0.4 is lost as
    // well.
    const Case cases[] = {
        {"not json", "{\"musicVolume\": 0.5,", "is not valid JSON", 1.0f, ""},
        {"binary", std::string("\x00\xff\x13garbage", 10), "is not valid JSON", 1.0f, ""},
        {"empty", "", "is not valid JSON", 1.0f, ""},
        {"an array", "[1, 2, 3]", "is not a settings file", 1.0f, ""},
        {"another program's", R"({"theme": "dark", "musicVolume": 0.5})", "is not a Portivo settings file", 1.0f, ""},
        {"a newer version", R"({"format": "portivo-settings", "version": 7, "musicVolume": 0.5})", "another version", 1.0f,
         ""},
        {"too large", head + "\"pad\": \"" + std::string(70000, 'x') + "\"}", "is larger than", 1.0f, ""},
        {"out of range", head + R"("musicVolume": 7, "language": "fr"})", "", 1.0f, "fr"},
        {"wrong types", head + R"("musicVolume": "loud", "mute": 1, "windowWidth": 12.5, "language": 3})", "", 1.0f, ""},
        {"bad language", head + R"("musicVolume": 0.3, "language": "../../etc"})", "", 0.3f, ""},
        {"a number past double", head + R"("musicVolume": 0.4, "uiScale": 1e999})", "is not valid JSON", 1.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so that the files kept aside by the previous case are not counted for
        // this one.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        Write(c.text);
        // Also forgets that a problem was reported, so each case gets its own report.
        Prefs::Reset();
        engine::LogCapture log;
        testing::internal::CaptureStderr();
        Prefs::InitAt(dir.string());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::MUSIC_VOLUME), c.music);
        EXPECT_EQ(Prefs::GetString(Prefs::LANGUAGE), c.language);
        // None of the cases holds a usable value for these three, so the defaults are expected
        // whether the file was refused or partly read.
        EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::UI_SCALE), 1.0f);
        EXPECT_FALSE(Prefs::GetBool(Prefs::MUTE));
        EXPECT_EQ(Prefs::GetInt(Prefs::WINDOW_WIDTH), 1280);
        // Tests the first character: an empty problem text starts with the terminating zero and
        // selects the branch for usable files.
        if (*c.problem) {
            EXPECT_NE(Prefs::LastProblem().find(c.problem), std::string::npos) << Prefs::LastProblem();
            EXPECT_NE(Prefs::LastProblem().find(File().string()), std::string::npos);
            // One line for the player, naming the file.
            const std::string line = "portivo: " + Prefs::LastProblem() + "\n";
            // Comparing the whole output also rules out a second line.
            EXPECT_EQ(err, line);
            const auto aside = Aside();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(Read(aside[0]), c.text);
            // InitAt has already put a new settings file in place, without a Flush.
            EXPECT_EQ(ReadJson()["format"], Prefs::FORMAT);
            // Reading it again in the same run says nothing more.
            testing::internal::CaptureStderr();
            Write("nonsense");
            Prefs::InitAt(dir.string());
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        } else {
            EXPECT_EQ(err.find("portivo:"), std::string::npos) << err;
            EXPECT_TRUE(Prefs::LastProblem().empty());
            EXPECT_TRUE(Aside().empty());
            // Correcting values in memory does not touch the file; it is rewritten only when there
            // is something to save.
            EXPECT_EQ(Read(File()), c.text);
            bool warned = false;
            // One matching line is enough. It shows that a replaced value is logged even though
            // the player gets no message on stderr.
            for (const auto& l : log.Lines()) warned |= l.text.find("the default") != std::string::npos;
            EXPECT_TRUE(warned);
        }
    }
}

TEST_F(PrefsTest, OnlyTheNewestUnreadableFilesAreKept) {
    // Eight older files whose names end in 0 to 7, so that name order is age order. The broken
    // file below becomes the ninth and pushes out the oldest.
    for (int i = 0; i < 8; ++i) std::ofstream(dir / ("settings.json.unreadable.2020010" + std::to_string(i))) << i;
    Write("{");
    Prefs::InitAt(dir.string());
    EXPECT_EQ(Aside().size(), Prefs::KEPT_UNREADABLE);
    EXPECT_FALSE(fs::exists(dir / "settings.json.unreadable.20200100"));
}

// A folder under a plain file cannot be made, even by root.
TEST_F(PrefsTest, AnUnusableFolderIsReportedOnceAndTheSettingsStillWork) {
    std::ofstream(dir / "plain") << "x";
    const fs::path folder = dir / "plain" / "portivo";
    testing::internal::CaptureStderr();
    engine::LogCapture log;
    EXPECT_FALSE(Prefs::InitAt(folder.string()));
    Prefs::SetFloat(Prefs::MUSIC_VOLUME, 0.2f);
    // The first failed write comes after InitAt has already failed; the second follows another
    // change. Neither may add a line, and the values must stay usable in memory.
    EXPECT_FALSE(Prefs::Flush());
    Prefs::SetFloat(Prefs::MUSIC_VOLUME, 0.3f);
    EXPECT_FALSE(Prefs::Flush());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::MUSIC_VOLUME), 0.3f);
    EXPECT_FALSE(Prefs::IsWritable());
    EXPECT_NE(Prefs::LastProblem().find(folder.string()), std::string::npos);
    size_t lines = 0;
    // Each search starts one past the last hit, so every occurrence is counted once.
    for (size_t p = err.find("portivo: "); p != std::string::npos; p = err.find("portivo: ", p + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

TEST_F(PrefsTest, ACommandLineValueWinsForTheRunAndIsNotWritten) {
    ASSERT_TRUE(Prefs::InitAt(dir.string()));
    Prefs::SetFloat(Prefs::UI_SCALE, 1.25f);
    // Set after the player's 1.25, so two values exist for one key: reads give 2.0, the file gets
    // 1.25.
    Prefs::OverrideFloat(Prefs::UI_SCALE, 2.0f);
    Prefs::OverrideBool(Prefs::MUTE, true);
    Prefs::SetFloat(Prefs::MUSIC_VOLUME, 0.5f);
    ASSERT_TRUE(Prefs::Flush());
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::UI_SCALE), 2.0f);
    EXPECT_TRUE(Prefs::GetBool(Prefs::MUTE));
    EXPECT_DOUBLE_EQ(ReadJson()["uiScale"].get<double>(), 1.25);
    // The override of mute was never a player's choice, so the file holds the default.
    EXPECT_EQ(ReadJson()["mute"], false);

    // The player changes it in the game: now it is theirs, and written.
    Prefs::SetBool(Prefs::MUTE, true);
    // The value is true before and after, but setting it ends the override, and from then on it
    // belongs to the file.
    EXPECT_FALSE(Prefs::IsOverridden(Prefs::MUTE));
    Prefs::SetFloat(Prefs::UI_SCALE, 1.5f);
    ASSERT_TRUE(Prefs::Flush());
    EXPECT_EQ(ReadJson()["mute"], true);
    EXPECT_DOUBLE_EQ(ReadJson()["uiScale"].get<double>(), 1.5);
}

TEST_F(PrefsTest, ChangesAreWrittenAMomentAfterTheLastOne) {
    ASSERT_TRUE(Prefs::InitAt(dir.string()));
    std::vector<std::string> changed;
    Prefs::OnPrefChanged += [&](std::string_view k) { changed.emplace_back(k); };
    double t = 10.0;
    // Twenty changes 0.05 apart, the last one 1.0 - 20 * 0.02 = 0.6. Each change starts the delay
    // again, so no tick inside the loop may write.
    for (int i = 1; i <= 20; ++i, t += 0.05) {  // a second of dragging
        Prefs::SetFloat(Prefs::EFFECTS_VOLUME, 1.0f - i * 0.02f);
        Prefs::Tick(t);
        EXPECT_FALSE(fs::exists(File())) << "written while dragging, at tick " << i;
    }
    // The loop leaves t near 11.0, one step after its last tick at 10.95. Half the delay on top of
    // that is still too early, and the full delay is enough.
    Prefs::Tick(t + Prefs::SAVE_DELAY * 0.5);
    EXPECT_FALSE(fs::exists(File()));
    Prefs::Tick(t + Prefs::SAVE_DELAY + 0.01);
    ASSERT_TRUE(fs::exists(File()));
    // Compared as a double on purpose. 0.6f widened to double is about 0.600000024 and would fail,
    // so the file has to hold the short decimal form.
    EXPECT_DOUBLE_EQ(ReadJson()["effectsVolume"].get<double>(), 0.6);
    // One notification for each change; the write itself adds none.
    EXPECT_EQ(changed.size(), 20u);
    // The same value again is no change.
    Prefs::SetFloat(Prefs::EFFECTS_VOLUME, 0.6f);
    EXPECT_EQ(changed.size(), 20u);
    EXPECT_FALSE(Prefs::HasPendingChanges());
}

TEST_F(PrefsTest, PlayerValuesAreClampedOrRefused) {
    ASSERT_TRUE(Prefs::InitAt(dir.string()));
    // Numbers out of range are moved to the nearest limit: 3.0 to 1.0, 0.1 to 0.5 and -5 to 0.
    Prefs::SetFloat(Prefs::MUSIC_VOLUME, 3.0f);
    Prefs::SetFloat(Prefs::UI_SCALE, 0.1f);
    Prefs::SetInt(Prefs::FRAME_CAP, -5);
    // Starts after the three clamped numbers, so the two lines counted at the end belong to the
    // refused strings.
    engine::LogCapture log;
    Prefs::SetString(Prefs::VSYNC, "sometimes");
    Prefs::SetString(Prefs::LANGUAGE, "de/../x");
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::MUSIC_VOLUME), 1.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::UI_SCALE), 0.5f);
    EXPECT_EQ(Prefs::GetInt(Prefs::FRAME_CAP), 0);
    // A refused string has no nearest valid value, so the earlier one stays, here the default.
    EXPECT_EQ(Prefs::GetString(Prefs::VSYNC), "adaptive");
    EXPECT_EQ(Prefs::GetString(Prefs::LANGUAGE), "");
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(LanguageCode, AcceptsTagsOnly) {
    // The accepted forms are an empty string, two or three lowercase letters, or such a code
    // followed by a dash and two capitals. Case matters here, so "pt-br" is refused, and the
    // underscore of system locales is refused too.
    for (const char* ok : {"", "de", "fr", "pt-BR", "fil"}) EXPECT_TRUE(IsLanguageCode(ok)) << ok;
    for (const char* bad : {"d", "DE", "pt-br", "pt_BR", "de-", "english", "../x", "de-DEU"})
        EXPECT_FALSE(IsLanguageCode(bad)) << bad;
}

}  // namespace
