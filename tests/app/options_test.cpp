/*
 * Passes argument lists, without a program name, straight to ParseOptions and checks what comes
 * back. An accepted list fills the AppOptions it was given; a refused one returns false and leaves
 * a message in the error text. A value may follow a space or an equals sign, and the two forms
 * differ in whether it may look like an option. The report path check and the version text are
 * tested apart from parsing, the former against real folders made for the test.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using portivo::AppOptions;
using portivo::ParseOptions;

namespace {

TEST(Options, ReadsEveryFlagOfABatchRun) {
    AppOptions o;
    std::string error;
    // ASSERT rather than EXPECT: after a failed parse the checks below would mean little, and
    // seed.value() would throw if no seed was set.
    ASSERT_TRUE(ParseOptions({"--headless", "--frames", "120", "--seed", "42", "--data-dir", "/tmp/x", "--autoplay",
                              "--sim-seconds", "600", "--report", "r.json", "--assets-dir", "/tmp/a", "--bot-profile", "strong",
                              "--stop-on-complete"},
                             o, error))
        << error;
    EXPECT_EQ(o.window.mode, engine::WindowMode::Headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed.value(), 42u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_TRUE(o.autoplay);
    EXPECT_DOUBLE_EQ(o.simSeconds, 600.0);
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_EQ(o.botProfile, "strong");
    EXPECT_TRUE(o.stopOnComplete);
    // An untouched object shows the default, so the strong profile above can only have come from
    // the flag.
    const AppOptions defaults;
    EXPECT_EQ(defaults.botProfile, "casual");

    const struct {
        const char* word;
        engine::LogLevel level;
    } levels[] = {{"error", engine::LogLevel::Error}, {"warn", engine::LogLevel::Warning},
                  {"info", engine::LogLevel::Info}, {"debug", engine::LogLevel::Debug}};
    for (const auto& l : levels) {
        AppOptions logged;
        ASSERT_TRUE(ParseOptions({"--log-level", l.word}, logged, error)) << error;
        EXPECT_EQ(logged.logLevel, l.level) << l.word;
    }

    const struct {
        const char* name;
        int page;
    } pages[] = {{"game", 1}, {"complete", 2}, {"gameover", 3}, {"menu", 4}, {"store", 5}};
    for (const auto& p : pages) {
        AppOptions shown;
        ASSERT_TRUE(ParseOptions({"--show-page", p.name}, shown, error)) << error;
        EXPECT_EQ(shown.showPage, p.page) << p.name;
    }
}

TEST(Options, WrongFlagsGiveAOneLineMessageNamingThem) {
    struct Case {
        // The seed 99999999999 is made of digits only but lies above 4294967295, the largest
        // unsigned 32-bit number, so it must be refused and not wrapped.
        std::vector<std::string> args;
        // Text the message must contain: the flag in some cases, the bad value in others. For two
        // flags that exclude each other it is the one given later, so --window and --fullscreen
        // each get a turn.
        std::string mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-3"}, "--frames"},
        {{"--seed", "99999999999"}, "--seed"},
        {{"--sim-seconds", "soon"}, "--sim-seconds"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--assets-dir", ""}, "--assets-dir"},
        {{"--assets-dir"}, "--assets-dir"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot"},
        {{"--show-page", "shop"}, "shop"},
        {{"--show-page"}, "--show-page"},
        {{"--bot-profile", "expert"}, "expert"},
        {{"--bot-profile"}, "--bot-profile"},
        {{"--log-level", "verbose"}, "verbose"},
        {{"--log-level"}, "--log-level"},
        // Seconds are plain decimals: no infinite, undefined or hexadecimal run length.
        {{"--sim-seconds", "inf"}, "inf"},
        {{"--sim-seconds", "nan"}, "nan"},
        {{"--sim-seconds", "0x10"}, "0x10"},
        {{"--sim-seconds=1e999"}, "1e999"},
        // A flag without a value refuses one given with "=".
        {{"--mute=yes"}, "--mute"},
        {{"--frames="}, "--frames"},
        // Pairs that used to let the last one win in silence.
        {{"--headless", "--offscreen"}, "--offscreen"},
        {{"--window", "800x600", "--fullscreen"}, "--fullscreen"},
        {{"--fullscreen", "--window=800x600"}, "--window"},
        // An option where a value belongs: "--data-dir --help" once made a folder "--help".
        {{"--data-dir", "--help"}, "--help"},
        {{"--report", "--headless"}, "--report"},
        {{"--record", "--autoplay"}, "--record"},
    };
    for (const auto& c : cases) {
        AppOptions o;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Options, TakesValuesAfterAnEqualsSignAsAfterASpace) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--frames=120", "--seed=7", "--sim-seconds=2.5", "--data-dir=/tmp/x=y",
                              "--report=r.json", "--ui-scale=1.5", "--language=pt-BR"},
                             o, error))
        << error;
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed.value(), 7u);
    EXPECT_DOUBLE_EQ(o.simSeconds, 2.5);
    EXPECT_EQ(o.dataDir, "/tmp/x=y");  // only the first "=" splits
    EXPECT_EQ(o.report, "r.json");
    EXPECT_FLOAT_EQ(o.window.uiScale, 1.5f);
    EXPECT_EQ(o.language, "pt-BR");
    // The name is recorded without its value, so a lookup works the same for both ways of writing
    // the flag.
    EXPECT_TRUE(o.flagsGiven.count("--ui-scale"));

    // After "=", a name that looks like an option is what the player asked for.
    AppOptions odd;
    // After a space such a value is refused, as --data-dir --help is in the test above, because
    // the real value may have been forgotten. The equals sign leaves no such doubt.
    ASSERT_TRUE(ParseOptions({"--data-dir=--saves"}, odd, error)) << error;
    EXPECT_EQ(odd.dataDir, "--saves");
}

TEST(Options, AReportThatCouldNotBeWrittenIsRefusedBeforeTheRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("portivo-report-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    fs::create_directories(dir / "locked");
    // Read and search rights stay, so the folder can still be looked into; only writing is taken
    // away.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // root writes into a read-only folder all the same
    struct Case {
        fs::path path;
        bool writable;
        const char* mentions;
    } cases[] = {
        {dir / "r.json", true, ""},
        {dir / "missing" / "r.json", false, "does not exist"},
        {dir / "folder", false, "is a folder"},
        {dir / "locked" / "r.json", root, "not writable"},
    };
    // The first case passes although r.json does not exist yet: its folder is what must be there.
    // For root the locked case passes too, and then no message is looked for.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(portivo::CheckReportPath(c.path.string(), error), c.writable) << c.path;
        if (!c.writable) {
            EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        }
    }
    // Write access comes back first, as without it remove_all could not delete anything inside the
    // folder. EXPECT does not end the test, so a failed case above still reaches this clean-up.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    fs::remove_all(dir);
}

// Only the wording is fixed here; the version and revision themselves are left open, so a new
// build does not break the test.
TEST(Options, VersionNamesTheRevision) {
    const std::string v = portivo::VersionText();
    EXPECT_TRUE(v.starts_with("portivo ")) << v;
    EXPECT_NE(v.find("revision "), std::string::npos) << v;
}

}  // namespace
