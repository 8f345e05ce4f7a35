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

// Every test starts with an empty scratch folder and the persistent data path set inside it.
// TearDown gives back the process-wide state the tests change: the XDG_PICTURES_DIR variable and
// the data path override.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the pointer from getenv may go stale once setenv or unsetenv
        // runs. An unset variable leaves savedPictures empty, which TearDown tells apart from a
        // variable set to "".
        if (const char* v = std::getenv("XDG_PICTURES_DIR")) savedPictures = v;
        // The process id keeps test processes that run side by side out of each other's folders;
        // the remove_all that follows clears leftovers of an earlier process with the same id.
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
    // Events are built by hand and given straight to OnEvent, so no SDL queue or video is needed.
    // The zeroed start leaves every field not set here, such as repeat, at 0.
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
    // Read after SetUp has set the override, so the fallback expected below lies in the scratch
    // folder.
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
    // The variable outlives a turn of the loop, so each case sets or unsets it itself. With or
    // without a trailing slash, the Pictures cases must give the same folder, ending in exactly
    // one slash.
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
    // Both calls get the same time, so only the file made in between can change the second name.
    const std::time_t now = 1798000000;
    const std::string first = DesktopWindow::NextScreenshotPath(folder, now);
    EXPECT_EQ(first.rfind(folder + "portivo-", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".png");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // next name is chosen. If the first name is X.png, the second must be X-2.png.
    std::ofstream(first) << "x";
    const std::string second = DesktopWindow::NextScreenshotPath(folder, now);
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "-2.png");
}

TEST_F(DesktopWindowTest, AFailedScreenshotSaysWhyAndWritesNothing) {
    engine::Renderer renderer;  // never started: it has no picture to give
    std::string errorKey, where;

    // A file where the folder should be.
    std::ofstream(dir / "blocked") << "x";
    // A folder cannot be made below a regular file, so this fails before any picture is written,
    // and where names the folder rather than a file.
    setenv("XDG_PICTURES_DIR", (dir / "blocked").c_str(), 1);
    EXPECT_EQ(DesktopWindow::SaveScreenshot(renderer, errorKey, where), "");
    EXPECT_EQ(errorKey, "notice.screenshot_no_folder");
    EXPECT_EQ(where, (dir / "blocked").string() + "/portivo/");

    // This folder can be made, so the failure moves on to the writing step and where holds a file
    // path. Its name depends on the current time, hence the check of the prefix alone.
    setenv("XDG_PICTURES_DIR", (dir / "pictures").c_str(), 1);
    EXPECT_EQ(DesktopWindow::SaveScreenshot(renderer, errorKey, where), "");
    EXPECT_EQ(errorKey, "notice.screenshot_not_written");
    EXPECT_EQ(where.rfind((dir / "pictures" / "portivo" / "portivo-").string(), 0), 0u) << where;
    EXPECT_TRUE(fs::is_directory(dir / "pictures" / "portivo")) << "the folder is made for the next try";
    EXPECT_TRUE(fs::is_empty(dir / "pictures" / "portivo"));

    DesktopWindow desktop;  // the F12 road: logged and shown, never a crash
    SDL_Event f12 = Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12);
    engine::Window window;
    // The key press only marks a screenshot as pending; AfterDraw makes the attempt and clears the
    // mark even when it fails.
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
    // All cases go through one desktop object, so the check after the loop covers the whole table:
    // Ctrl+F12 must neither be kept nor leave a screenshot pending.
    for (const Case& c : cases) EXPECT_EQ(desktop.OnEvent(c.event, window), c.windowKey) << c.what;
    EXPECT_FALSE(desktop.screenshotPending());
}

// The arguments tell whether the window is focused, minimised and paused, in that order. Minimised
// counts even with focus, and a paused game without focus gets the unfocused cap.
TEST_F(DesktopWindowTest, AWindowThePlayerLeftRunsSlowly) {
    EXPECT_EQ(DesktopWindow::AwayFrameCap(true, false), 0);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(false, false), DesktopWindow::UNFOCUSED_FPS);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(true, true), DesktopWindow::MINIMISED_FPS);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(true, false, true), DesktopWindow::PAUSED_FPS);
    EXPECT_EQ(DesktopWindow::AwayFrameCap(false, false, true), DesktopWindow::UNFOCUSED_FPS) << "away wins";
    EXPECT_LE(DesktopWindow::UNFOCUSED_FPS, 10);
}

}  // namespace
}  // namespace portivo
