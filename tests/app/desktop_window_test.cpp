// The window's own keys and where F12 screenshots go, without a display.
#include "app/desktop_window.h"

#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace portivo {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder under the temporary directory and points the persistent data
// path into it. Tests change XDG_PICTURES_DIR for the whole process, so its first value is kept
// and put back afterwards.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied at once, because a later setenv may invalidate the pointer from getenv. An unset
        // variable leaves savedPictures without a value, which TearDown tells apart from one set
        // to an empty text.
        if (const char* v = std::getenv("XDG_PICTURES_DIR")) savedPictures = v;
        // The process id keeps test programs that run side by side apart; remove_all clears what
        // an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("portivo-desktop-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride((dir / "data").string() + "/");
    }
    void TearDown() override {
        if (savedPictures)
            setenv("XDG_PICTURES_DIR", savedPictures->c_str(), 1);
        else
            unsetenv("XDG_PICTURES_DIR");
        engine::Application::SetPersistentDataPathOverride("");
        fs::remove_all(dir);
    }
    static SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    std::optional<std::string> savedPictures;
    fs::path dir;
};

TEST_F(DesktopWindowTest, ScreenshotsGoToThePicturesFolderOrElseTheDataFolder) {
    const std::string data = engine::Application::persistentDataPath();
    struct Case {
        const char* pictures;  // null: unset
        std::string expected;
    } cases[] = {
        {nullptr, data},
        {"/home/ann/Pictures", "/home/ann/Pictures/portivo/"},
        {"/home/ann/Pictures/", "/home/ann/Pictures/portivo/"},
        {"Pictures", data},  // not absolute: ignored, as the base directories are
        {"", data},
    };
    // The variable changes between calls, so ScreenshotFolder must read it afresh each time: an
    // answer kept from the first case would fail the second.
    for (const Case& c : cases) {
        if (c.pictures)
            setenv("XDG_PICTURES_DIR", c.pictures, 1);
        else
            unsetenv("XDG_PICTURES_DIR");
        EXPECT_EQ(DesktopWindow::ScreenshotFolder(), c.expected) << (c.pictures ? c.pictures : "(unset)");
    }
}

TEST_F(DesktopWindowTest, AScreenshotNeverOverwritesAnEarlierOne) {
    const std::string folder = dir.string() + "/";
    // One fixed time for both calls, so only the file found on disk can make the second name
    // differ.
    const std::time_t now = 1798000000;
    const std::string first = DesktopWindow::NextScreenshotPath(folder, now);
    EXPECT_EQ(first.rfind(folder + "portivo-", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".png");
    std::ofstream(first) << "x";
    const std::string second = DesktopWindow::NextScreenshotPath(folder, now);
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "-2.png");
}

TEST_F(DesktopWindowTest, AFailedScreenshotSaysWhyAndWritesNothing) {
    engine::Renderer renderer;  // never started: it has no picture to give
    std::string errorKey, where;

    // A file where the folder should be.
    std::ofstream(dir / "blocked") << "x";
    // Nothing can be created below a regular file, so this fails at the folder step, and where
    // holds the folder rather than a file name.
    setenv("XDG_PICTURES_DIR", (dir / "blocked").c_str(), 1);
    EXPECT_EQ(DesktopWindow::SaveScreenshot(renderer, errorKey, where), "");
    EXPECT_EQ(errorKey, "notice.screenshot_no_folder");
    EXPECT_EQ(where, (dir / "blocked").string() + "/portivo/");

    // This folder can be made, so the failure moves on to the picture and where now names the
    // file. Only the start is compared, as the rest depends on the time.
    setenv("XDG_PICTURES_DIR", (dir / "pictures").c_str(), 1);
    EXPECT_EQ(DesktopWindow::SaveScreenshot(renderer, errorKey, where), "");
    EXPECT_EQ(errorKey, "notice.screenshot_not_written");
    EXPECT_EQ(where.rfind((dir / "pictures" / "portivo" / "portivo-").string(), 0), 0u) << where;
    EXPECT_TRUE(fs::is_directory(dir / "pictures" / "portivo")) << "the folder is made for the next try";
    EXPECT_TRUE(fs::is_empty(dir / "pictures" / "portivo"));

    DesktopWindow desktop;  // the F12 road: logged and shown, never a crash
    SDL_Event f12 = Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12);
    engine::Window window;
    // OnEvent only marks the screenshot as pending; AfterDraw tries to take it. The mark must go
    // even when that fails, or later frames would try again.
    ASSERT_TRUE(desktop.OnEvent(f12, window));
    ASSERT_TRUE(desktop.screenshotPending());
    desktop.AfterDraw(renderer);
    EXPECT_FALSE(desktop.screenshotPending());
}

TEST_F(DesktopWindowTest, OnlyTheWindowsOwnKeysAreKeptFromTheGame) {
    engine::Window window;  // never opened: fullscreen changes nothing
    DesktopWindow desktop;
    struct Case {
        const char* what;
        SDL_Event event;
        bool windowKey;
    } cases[] = {
        {"F11", Key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11), true},
        {"F11 released", Key(SDL_KEYUP, SDL_SCANCODE_F11, SDLK_F11), true},
        {"Alt+Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), true},
        {"Alt+keypad Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT), true},
        {"Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), false},
        {"Ctrl+F12 (a debug page)", Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL), false},
        {"W", Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w), false},
        {"Esc", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), false},
    };
    // One object takes all the events in turn, so a screenshot wrongly asked for by Ctrl+F12 would
    // still be pending at the check below.
    for (const Case& c : cases) EXPECT_EQ(desktop.OnEvent(c.event, window), c.windowKey) << c.what;
    EXPECT_FALSE(desktop.screenshotPending());
}

// The arguments are focus, minimised and, optionally, paused; 0 means no cap. Minimised beats
// focus, and lost focus beats paused.
TEST_F(DesktopWindowTest, AWindowThePlayerLeftRunsSlowly) {
    EXPECT_EQ(DesktopWindow::AwayFrameCap(true, false), 0);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(false, false), DesktopWindow::UNFOCUSED_FPS);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(true, true), DesktopWindow::MINIMISED_FPS);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(true, false, true), DesktopWindow::PAUSED_FPS);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(false, false, true), DesktopWindow::UNFOCUSED_FPS) << "away wins";
    EXPECT_LE(DesktopWindow::UNFOCUSED_FPS, 10);
}

TEST_F(DesktopWindowTest, AStillGameIsDrawnOnlyWhenSomethingOnItCanHaveChanged) {
    DesktopWindow w;
    // The times below must keep rising, which bounds these constants: 1.0 + SETTLE * 1.1 comes
    // before 1.5 + SETTLE only while SETTLE is under 5.
    constexpr double SETTLE = DesktopWindow::STILL_SETTLE_SECONDS, REDRAW = DesktopWindow::STILL_REDRAW_SECONDS;
    // A timeline: (seconds, still, animating, an event just before, drawn?).
    struct Step {
        double at;
        bool still, animating, event, drawn;
        const char* what;
    } steps[] = {
        {0.0, false, false, false, true, "in play every frame is drawn"},
        {1.0, true, false, false, true, "the game stops: the overlay comes up"},
        {1.0 + SETTLE * 0.9, true, false, false, true, "still settling"},
        {1.0 + SETTLE * 1.1, true, false, false, false, "settled: the same picture"},
        {1.5 + SETTLE, true, true, false, true, "an interface animation runs"},
        {1.6 + SETTLE, true, false, false, false, "it ended"},
        {2.0 + SETTLE, true, false, true, true, "a key or the pointer"},
        {2.0 + SETTLE * 1.9, true, false, false, true, "settling after it"},
        {2.0 + SETTLE * 2.1, true, false, false, false, "settled again"},
        {2.0 + SETTLE * 1.9 + REDRAW * 1.01, true, false, false, true, "a slow redraw so a notice still fades"},
        {2.0 + SETTLE * 1.9 + REDRAW * 1.02, true, false, false, false, "and not again at once"},
        {10.0, false, false, false, true, "back in play"},
        {10.1, true, false, false, true, "stopping again settles anew"},
    };
    // The object carries its state from step to step, so their order matters. The event just
    // before 2.0 + SETTLE keeps frames drawn for one more SETTLE: the step at 1.9 is inside, the
    // one at 2.1 outside. The slow redraw counts from the last drawn frame, so it is due 1.01
    // REDRAW after it, but not again a hundredth of REDRAW later. An animation starts no settling:
    // once it ends, the next frame is skipped.
    for (const Step& s : steps) {
        if (s.event) w.NoteEvent(s.at - 0.01);
        // ShouldDraw also has to remember the frames it allows, since nothing else here tells the
        // object that one was drawn; call it once per frame.
        EXPECT_EQ(w.ShouldDraw(s.still, s.animating, s.at), s.drawn) << s.what << " at " << s.at;
    }
}

TEST_F(DesktopWindowTest, AtRestASlowRendererIsHeldToAShareOfACore) {
    struct Case {
        const char* what;
        double cpuPerFrame;   // processor seconds a drawn frame takes
        int cap;
        double sinceEvent;    // seconds since the last event
        // Half a core's worth of frames, within limits: 0.5 / 0.025 gives 20. At 0.003 it would be
        // 166, so the chosen 60 stays; at 0.2 it is 2.5, so the floor applies.
        int expect;
    } cases[] = {
        {"cheap frames are never slowed", 0.003, 60, 10, 60},
        {"a software renderer at rest", 0.025, 60, 10, 20},   // 0.5 core / 25 ms
        {"a very slow one stops at the floor", 0.2, 60, 10, DesktopWindow::REST_MIN_FPS},
        {"while the player plays: the chosen cap", 0.025, 60, 1, 60},
        {"an explicit lower cap stays", 0.025, 15, 10, 15},
        {"uncapped gets a cap at rest", 0.025, 0, 10, 20},
    };
    for (const Case& c : cases) {
        DesktopWindow w;
        // With the present at 100, a case of 10 puts the last event at 90, which counts as rest; a
        // case of 1 puts it at 99, which does not.
        w.NoteEvent(100.0 - c.sinceEvent);
        EXPECT_EQ(w.RestCap(c.cap, 100.0), c.cap) << c.what << ": too few frames measured yet";
        // 14 of the 40 frames cost 1.3 times as much. A plain mean would be about 27.6 ms and give
        // 18 frames a second, so the expected 20 needs a measure that the slower frames do not
        // pull up.
        for (int i = 0; i < 40; ++i) w.AddFrameCost(c.cpuPerFrame * (i % 3 == 0 ? 1.3 : 1.0));   // a few slower ones
        EXPECT_EQ(w.RestCap(c.cap, 100.0), c.expect) << c.what;
    }
}

}  // namespace
}  // namespace portivo
