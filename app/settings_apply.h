#pragma once
// Between the player's settings and the window: the stored values fill in what the command
// line left unsaid (and the command line's values become this run's overrides, never written),
// and a change made in the game reaches the window and the frame pacer at once.

#include "engine/platform/window.h"

#include <set>
#include <string>
#include <string_view>

namespace portivo {

struct AppOptions;

engine::VSyncMode VSyncFromName(std::string_view name);
const char* VSyncName(engine::VSyncMode mode);

// Reads the settings (once) and merges them into WINDOW, from OPTIONS.window. The command line's
// window flags, --mute and --language become this run's overrides. Window size, position, fullscreen, vsync and the frame
// cap come from the settings only in a window: batch runs (offscreen, headless) keep the command line's.
void MergeSettings(const AppOptions& options, engine::WindowOptions& window);

class SettingsApplier {
public:
    SettingsApplier(engine::Window& window, engine::WindowOptions& options);
    ~SettingsApplier();
    SettingsApplier(const SettingsApplier&) = delete;
    SettingsApplier& operator=(const SettingsApplier&) = delete;

    // Once per frame: a fullscreen toggled outside the settings (a key) becomes the setting, and
    // after the first frames the window's size and place are noted, so only the player's own
    // moves are written at quit.
    void AfterFrame(int frame);
    // At quit: the window's size and place when the player changed them in this run.
    void RememberWindow();

    void OnPrefChanged(std::string_view key);

private:
    engine::Window& window;
    engine::WindowOptions& options;
    bool noted = false;
    int startW = 0, startH = 0, startX = 0, startY = 0;
};

}  // namespace portivo
