/*
 * Checks how stored settings, the command line and the running window fit together. The fixture
 * writes a settings file and loads it into Prefs, which is shared by the whole process and
 * therefore reset around each test. MergeSettings then combines the stored values with parsed
 * options, and SettingsApplier carries later changes in Prefs on to the window options.
 */
#include "app/options.h"
#include "app/settings_apply.h"

#include "engine/platform/window.h"
#include "framework/prefs/prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using Orvanta::Prefs;
namespace fs = std::filesystem;

namespace {

class SettingsApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::Reset();
        dir = fs::temp_directory_path() / ("portivo-settings-apply-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / Prefs::FILE_NAME) << R"({"format": "portivo-settings", "version": 1, "uiScale": 1.5,
            "fullscreen": true, "vsync": "off", "frameCap": 45, "windowWidth": 1000, "windowHeight": 600,
            "windowX": 20, "windowY": 40, "mute": false})";
        Prefs::InitAt(dir.string());
    }
    void TearDown() override {
        Prefs::Reset();
        fs::remove_all(dir);
    }
    fs::path dir;
};

// A flag replaces only its own setting, except that --window also drops the stored position: with
// 800x500, x becomes CENTERED although the file says 20.
TEST_F(SettingsApplyTest, StoredValuesFillWhatTheCommandLineLeftOut) {
    struct Case {
        std::vector<std::string> args;
        float uiScale;
        bool fullscreen;
        engine::VSyncMode vsync;
        int fpsCap, width, x;
        bool mute;
    };
    using engine::VSyncMode;
    const Case cases[] = {
        {{}, 1.5f, true, VSyncMode::Off, 45, 1000, 20, false},
        {{"--ui-scale", "2", "--mute"}, 2.0f, true, VSyncMode::Off, 45, 1000, 20, true},
        {{"--vsync", "on", "--fps-cap", "0", "--window", "800x500"},
         1.5f,
         true,
         VSyncMode::On,
         0,
         800,
         engine::WindowOptions::CENTERED,
         false},
        {{"--fullscreen"}, 1.5f, true, VSyncMode::Off, 45, 1000, 20, false},
        // Batch runs keep the window the command line describes; the interface scale still applies.
        {{"--offscreen"}, 1.5f, false, VSyncMode::Adaptive, 0, 1280, engine::WindowOptions::CENTERED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no flags") : c.args[0]);
        // The --mute case leaves MUTE true in Prefs, so the file is loaded again before each case
        // to bring back its false.
        Prefs::InitAt(dir.string());
        portivo::AppOptions o;
        std::string error;
        ASSERT_TRUE(portivo::ParseOptions(c.args, o, error)) << error;
        engine::WindowOptions w = o.window;
        portivo::MergeSettings(o, w);
        EXPECT_FLOAT_EQ(w.uiScale, c.uiScale);
        EXPECT_EQ(w.fullscreen, c.fullscreen);
        EXPECT_EQ(w.vsync, c.vsync);
        EXPECT_EQ(w.fpsCap, c.fpsCap);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.x, c.x);
        EXPECT_EQ(Prefs::GetBool(Prefs::MUTE), c.mute);
        // What the command line said is this run's only.
        EXPECT_FALSE(Prefs::HasPendingChanges());
    }
}

TEST_F(SettingsApplyTest, AChangeInTheGameReachesTheWindowAndThePacer) {
    engine::WindowOptions w;
    w.mode = engine::WindowMode::Headless;
    const portivo::AppOptions none;
    portivo::MergeSettings(none, w);
    engine::Window window;
    ASSERT_TRUE(window.Create(w));
    // Nothing calls the applier directly: while it lives, each Prefs setter below changes w or the
    // window. Both are declared before it and so outlive it.
    portivo::SettingsApplier applier(window, w);

    // The values set from here on differ from the stored ones (45 to 30, 1.5 to 2, off to on, true
    // to false), so each is a real change.
    Prefs::SetInt(Prefs::FRAME_CAP, 30);
    EXPECT_EQ(w.fpsCap, 30);
    EXPECT_EQ(engine::FramePacer::ChooseCap(w, window.vsync(), 60), 30);
    Prefs::SetFloat(Prefs::UI_SCALE, 2.0f);
    EXPECT_FLOAT_EQ(engine::Screen::uiScale, 2.0f);
    Prefs::SetString(Prefs::VSYNC, "on");
    EXPECT_EQ(w.vsync, engine::VSyncMode::On);
    Prefs::SetBool(Prefs::FULLSCREEN, false);
    EXPECT_FALSE(w.fullscreen);
    // Screen::uiScale is static and would stay at 2 for later tests in this process.
    window.SetUserUIScale(1.0f);
}

}  // namespace
