// The settings panel on the real game scene, headless: opened from the HUD's gear and the main
// menu's, driven by taps and drags where a player sees its controls; each change is stored,
// reaches the mixer, the window options or the language setting, and is written a moment later.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/batch_step.h"
#include "app/registration.h"
#include "app/settings_apply.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/init/initialiser.h"
#include "framework/localization/localization.h"
#include "framework/prefs/prefs.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/ui/ui_controller.h"
#include "game/flow/game_controller.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_settings.h"
#include "tests/support/world_fixture.h"
#include "tests/support/harbour_boot.h"

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
namespace fs = std::filesystem;

// Drives the settings panel in a fully booted game world with synthetic pointer and key events,
// then checks each change in the stored preferences, in the engine state it should reach, and in
// the text shown. SetUp gives each test its own config and data directories, and boots from a save
// whose first tutorial is finished. Input helpers queue an event and step frames at 1/60 s,
// because the world only advances when a helper steps it. Audio, language and screen scale live in
// engine statics that outlast a test, so a test that changes them puts them back at its end.
class SettingsSceneTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id plus test name keeps runs in parallel processes, and tests within one
        // process, from sharing a directory.
        dir = fs::temp_directory_path() / ("portivo-settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        // The path override and the preferences location must be set before the boot below, which
        // reads the save.
        engine::Application::SetPersistentDataPathOverride((dir / "data").string());
        engine::Application::isHeadless = true;
        Prefs::Reset();
        Prefs::InitAt((dir / "config").string());
        portivo::RegisterAllTypes();
        testing_support::SaveFirstTutorialFinished();
        ASSERT_TRUE(testing_support::BootFromSave());
        ASSERT_TRUE(RunUntil([] { return UIGame::Instance() && UIController::GetPage<UISettings>(); }, 5.0f));
        Seconds(1.0f);
    }
    void TearDown() override {
        // The world goes first, while the input, ads and preferences state its objects may use is
        // still in place. The directory goes last, after Prefs has been reset away from it.
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        AdsManager::ResetForTests();
        Prefs::Reset();
        fs::remove_all(dir);
    }
    // The condition is tested before each frame and once more after the last, so a result produced
    // by the final step still counts. A limit of 5 seconds allows 300 frames.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            StepFrame();
        }
        return done();
    }
    void StepFrame() {
        navigationWait.BeforeFrame(*world);
        world->StepFrames(1, 1.0f / 60.0f);
    }
    // Down and up fall in separate frames, so the key is seen held for one frame and its release
    // is processed before the caller checks anything.
    void PressKey(engine::KeyCode key) {
        engine::Input::KeyDown(key);
        StepFrame();
        engine::Input::KeyUp(key);
        StepFrame();
    }
    void Seconds(float s) {
        // Adding 0.5 rounds to the nearest frame count, so a product just under a whole number
        // does not lose a frame: 0.5 s gives 30.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) StepFrame();
    }
    static engine::Vector2 ScreenPoint(const engine::RectTransform& rect, engine::Vector2 at = {0.5f, 0.5f}) {
        engine::Vector3 corners[4];
        rect.GetWorldCorners(corners);  // bottom-left, top-left, top-right, bottom-right
        // Interpolates between opposite corners, which assumes an unrotated rectangle. With a left
        // edge at 100 and a right edge at 300, an x of 0.3 gives 160.
        return {corners[0].x + (corners[2].x - corners[0].x) * at.x, corners[0].y + (corners[2].y - corners[0].y) * at.y};
    }
    void Tap(const engine::RectTransform& rect) {
        const engine::Vector2 p = ScreenPoint(rect);
        // Press and release are both queued before a single frame, so the tap must be recognised
        // from events arriving together.
        engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, p);
        engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, p);
        StepFrame();
    }
    void Tap(const engine::Component* c) {
        // A fatal assertion here leaves only this helper; the calling test carries on with its
        // next line.
        ASSERT_TRUE(c);
        Tap(*c->gameObject().GetComponent<engine::RectTransform>());
    }
    // A finger that lands on the track at FROM (0 left end, 1 right end) and slides to TO.
    void Drag(const engine::Slider& slider, float from, float to) {
        auto* track = slider.gameObject().transform().Find("Track")->gameObject().GetComponent<engine::RectTransform>();
        engine::Input::PointerDown(1, ScreenPoint(*track, {from, 0.5f}));
        StepFrame();
        // Six equal moves, a frame each, make this a slide and not a jump. From 0.9 to 0.3 the
        // finger passes 0.8, 0.7 and so on down to 0.3.
        for (int i = 1; i <= 6; ++i) {
            engine::Input::PointerMove(1, ScreenPoint(*track, {from + (to - from) * float(i) / 6.0f, 0.5f}));
            StepFrame();
        }
        engine::Input::PointerUp(1, ScreenPoint(*track, {to, 0.5f}));
        StepFrame();
    }
    static UISettings* Panel() { return UIController::GetPage<UISettings>(); }
    static const UISettings::Row& Row(std::string_view key) {
        const UISettings::Row* r = Panel()->FindRow(key);
        EXPECT_TRUE(r) << key;
        return *r;
    }
    nlohmann::json File() const {
        std::ifstream in(dir / "config" / Prefs::FILE_NAME);
        // Parsing with exceptions off turns a missing or broken file into a discarded value, which
        // callers detect with is_object().
        return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    }
    static engine::RectTransform* Find(const char* path) {
        // The first path segment must equal a root's name; the slash in the comparison stops
        // "Canvas" from matching "Canvas2/...". The rest is looked up below that root, and a root
        // without such a child is passed over for the next one.
        for (engine::GameObject* root : engine::World::Current().roots())
            if (std::string_view(path).starts_with(root->name + "/"))
                if (engine::Transform* t = root->transform().Find(std::string_view(path).substr(root->name.size() + 1)))
                    return t->gameObject().GetComponent<engine::RectTransform>();
        return nullptr;
    }

    fs::path dir;
    portivo::NavigationBuildWait navigationWait;
};

TEST_F(SettingsSceneTest, TheControlsChangeTheStoredValuesAndApplyThem) {
    engine::RectTransform* gear = Find("Canvas/Game Page/Settings Button");
    ASSERT_TRUE(gear);
    Tap(*gear);
    ASSERT_TRUE(UISettings::IsOpen());
    Seconds(0.5f);

    Drag(*Row(Prefs::MUSIC_VOLUME).slider, 0.9f, 0.3f);
    EXPECT_NEAR(Prefs::GetFloat(Prefs::MUSIC_VOLUME), 0.3f, 0.05f);
    EXPECT_NEAR(engine::Audio::BusVolume(engine::AudioBus::Music), 0.3f, 0.05f);
    // The label is compared with the stored value, not with 0.3, since the drag is only accurate
    // to 0.05. A stored 0.31 must read "31%".
    EXPECT_EQ(Row(Prefs::MUSIC_VOLUME).value->text(),
              std::to_string(int(std::lround(Prefs::GetFloat(Prefs::MUSIC_VOLUME) * 100))) + "%");
    // The drag took eight frames, about 0.13 s, so this looks before the delayed write is due. It
    // also needs the boot and the opening of the panel to have written nothing.
    EXPECT_FALSE(fs::exists(dir / "config" / Prefs::FILE_NAME)) << "written while the finger was still on the slider";
    Drag(*Row(Prefs::EFFECTS_VOLUME).slider, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::EFFECTS_VOLUME), 0.0f);
    EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Sfx), 0.0f);

    Tap(Row(Prefs::MUTE).toggle);
    EXPECT_TRUE(Prefs::GetBool(Prefs::MUTE));
    EXPECT_TRUE(engine::Audio::IsMuted());
    EXPECT_EQ(Row(Prefs::MUTE).value->text(), "ON");
    Tap(Row(Prefs::VIBRATION).toggle);
    // The fallback is true, so a missing key would fail here; passing means that false was really
    // stored.
    EXPECT_FALSE(Prefs::GetBool(Prefs::VIBRATION, true));
    Tap(Row(Prefs::VSYNC).toggle);
    EXPECT_EQ(Prefs::GetString(Prefs::VSYNC), "off");
    Tap(Row(Prefs::FRAME_CAP).next);
    EXPECT_EQ(Prefs::GetInt(Prefs::FRAME_CAP), 30);
    Tap(Row(Prefs::UI_SCALE).next);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::UI_SCALE), 1.25f);
    EXPECT_EQ(Row(Prefs::UI_SCALE).value->text(), "125%");
    // Two steps back from 1.25 pass through 1.0 and end at 0.75.
    Tap(Row(Prefs::UI_SCALE).previous);
    Tap(Row(Prefs::UI_SCALE).previous);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Prefs::UI_SCALE), 0.75f);

    // System, English, Deutsch: the panel speaks German at once.
    Tap(Row(Prefs::LANGUAGE).next);
    Tap(Row(Prefs::LANGUAGE).next);
    EXPECT_EQ(Prefs::GetString(Prefs::LANGUAGE), "de");
    EXPECT_EQ(Localization::CurrentLanguage(), "de");
    EXPECT_EQ(Row(Prefs::LANGUAGE).value->text(), "Deutsch");
    EXPECT_EQ(Panel()->titleText->text(), "EINSTELLUNGEN");
    // Mute was not touched since it read "ON", so this shows that existing rows are retranslated
    // in place. The language change comes after the English checks for the same reason.
    EXPECT_EQ(Row(Prefs::MUTE).value->text(), "AN");

    Seconds(1.0f);  // a moment after the last change
    const nlohmann::json file = File();
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["mute"], true);
    EXPECT_EQ(file["vibration"], false);
    EXPECT_EQ(file["vsync"], "off");
    EXPECT_EQ(file["frameCap"], 30);
    EXPECT_DOUBLE_EQ(file["uiScale"].get<double>(), 0.75);
    EXPECT_EQ(file["language"], "de");
    EXPECT_NEAR(file["musicVolume"].get<double>(), 0.3, 0.05);

    Tap(Panel()->gameObject().transform().Find("Frame/Panel/Close")->gameObject().GetComponent<engine::RectTransform>());
    EXPECT_FALSE(UISettings::IsOpen());
    // The panel counts as closed at once, but its canvas is only expected to be off after this
    // wait.
    Seconds(0.5f);
    EXPECT_FALSE(Panel()->canvas()->enabled());
    engine::Audio::SetMuted(false);
    Localization::SetLanguage("en");
}

TEST_F(SettingsSceneTest, TheWindowAndThePacerFollowThePanel) {
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Headless;
    engine::Window window;
    ASSERT_TRUE(window.Create(options));
    // The applier works on this window and these options, and the checks below read its changes
    // back from both the local options and the engine's screen state.
    portivo::SettingsApplier applier(window, options);
    UISettings::Open();
    Seconds(0.5f);
    Tap(Row(Prefs::FRAME_CAP).next);
    // The first step selects 30, as in the test above; the second is expected to reach 60.
    Tap(Row(Prefs::FRAME_CAP).next);
    EXPECT_EQ(engine::FramePacer::ChooseCap(options, window.vsync(), 60), 60);
    Tap(Row(Prefs::UI_SCALE).next);
    EXPECT_FLOAT_EQ(engine::Screen::uiScale, 1.25f);
    Tap(Row(Prefs::VSYNC).toggle);
    EXPECT_EQ(options.vsync, engine::VSyncMode::Off);
    window.SetUserUIScale(1.0f);
}

TEST_F(SettingsSceneTest, KeysWalkThePanelStepItsSlidersAndBackClosesIt) {
    UIController::ShowPage<UIMainMenu>(false);
    Seconds(1.0f);
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    // Searched below the menu page, because the game page has a button of the same name.
    engine::Transform* gear = menu->gameObject().transform().Find("Settings Button");
    ASSERT_TRUE(gear);
    Tap(*gear->gameObject().GetComponent<engine::RectTransform>());
    ASSERT_TRUE(UISettings::IsOpen());
    Seconds(0.5f);
    EXPECT_EQ(engine::FocusNavigator::ActiveScope(), Panel()->gameObject().GetComponent<engine::FocusScope>())
        << "the panel over the menu has the keys";

    // The first key shows the highlight where it is (the music slider); the next ones step it.
    for (int i = 0; i < 4; ++i) PressKey(engine::KeyCode::LeftArrow);
    EXPECT_EQ(engine::FocusNavigator::Focused(), Row(Prefs::MUSIC_VOLUME).slider);
    EXPECT_NEAR(Prefs::GetFloat(Prefs::MUSIC_VOLUME), 0.7f, 1e-3f);
    EXPECT_EQ(Row(Prefs::MUSIC_VOLUME).value->text(), "70%");
    PressKey(engine::KeyCode::DownArrow);
    EXPECT_EQ(engine::FocusNavigator::Focused(), Row(Prefs::EFFECTS_VOLUME).slider);
    PressKey(engine::KeyCode::DownArrow);
    EXPECT_EQ(engine::FocusNavigator::Focused(), Row(Prefs::MUTE).toggle);
    // Return acts on whatever has focus, so the focus check just before it matters: on another row
    // this key would not switch mute.
    PressKey(engine::KeyCode::Return);
    EXPECT_TRUE(Prefs::GetBool(Prefs::MUTE));
    PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(UISettings::IsOpen());
    EXPECT_TRUE(menu->IsPageDisplayed()) << "back on the menu it was opened from";
    engine::Audio::SetMuted(false);
}

}  // namespace
