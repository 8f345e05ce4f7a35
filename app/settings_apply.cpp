/*
 * Carries values between the stored preferences, the command line and the window. MergeSettings
 * settles the start values in one pass, and from then on a SettingsApplier passes preference
 * changes to the window and its options through OnPrefChanged. AfterFrame and RememberWindow work
 * the other way and bring the window's own changes back into the preferences. RememberWindow
 * depends on AfterFrame having noted a starting size and place.
 */
#include "app/settings_apply.h"

#include "app/options.h"

#include "engine/core/log.h"
#include "framework/prefs/prefs.h"

namespace portivo {

using Orvanta::Prefs;

// Any other name, the empty one included, becomes Adaptive, so an unknown stored value still gives
// a valid mode.
engine::VSyncMode VSyncFromName(std::string_view name) {
    if (name == "off") return engine::VSyncMode::Off;
    if (name == "on") return engine::VSyncMode::On;
    return engine::VSyncMode::Adaptive;
}

const char* VSyncName(engine::VSyncMode mode) {
    switch (mode) {
        case engine::VSyncMode::Off:
            return "off";
        case engine::VSyncMode::On:
            return "on";
        case engine::VSyncMode::Adaptive:
            return "adaptive";
    }
    return "adaptive";
}

void MergeSettings(const AppOptions& o, engine::WindowOptions& w) {
    Prefs::Init();
    auto has = [&](const char* flag) { return o.flagsGiven.count(flag) > 0; };
    if (o.mute) Prefs::OverrideBool(Prefs::MUTE, true);
    if (!o.language.empty()) Prefs::OverrideString(Prefs::LANGUAGE, o.language);
    // Unlike the window settings below, the scale is read from the preferences in every window
    // mode.
    if (has("--ui-scale"))
        Prefs::OverrideFloat(Prefs::UI_SCALE, w.uiScale);
    else
        w.uiScale = Prefs::GetFloat(Prefs::UI_SCALE, w.uiScale);

    const bool windowed = w.mode == engine::WindowMode::Windowed;
    if (has("--fullscreen"))
        Prefs::OverrideBool(Prefs::FULLSCREEN, true);
    else if (windowed)
        w.fullscreen = Prefs::GetBool(Prefs::FULLSCREEN);
    if (has("--vsync"))
        Prefs::OverrideString(Prefs::VSYNC, VSyncName(w.vsync));
    else if (windowed)
        w.vsync = VSyncFromName(Prefs::GetString(Prefs::VSYNC));
    if (has("--fps-cap"))
        Prefs::OverrideInt(Prefs::FRAME_CAP, w.fpsCap);
    else if (windowed)
        w.fpsCap = Prefs::GetInt(Prefs::FRAME_CAP);
    if (has("--window")) {
        Prefs::OverrideInt(Prefs::WINDOW_WIDTH, w.width);
        Prefs::OverrideInt(Prefs::WINDOW_HEIGHT, w.height);
    } else if (windowed) {
        w.width = Prefs::GetInt(Prefs::WINDOW_WIDTH, w.width);
        w.height = Prefs::GetInt(Prefs::WINDOW_HEIGHT, w.height);
        // Both coordinates must be stored; with only one of them the position in w stays as it
        // was.
        if (auto x = Prefs::GetOptionalInt(Prefs::WINDOW_X), y = Prefs::GetOptionalInt(Prefs::WINDOW_Y); x && y) {
            w.x = *x;
            w.y = *y;
        }
    }
}

// The subscription holds this object's address, so the destructor must remove it. Window and
// options are kept as references and have to outlive the applier.
SettingsApplier::SettingsApplier(engine::Window& win, engine::WindowOptions& opts) : window(win), options(opts) {
    Prefs::OnPrefChanged += engine::Bind(this, &SettingsApplier::OnPrefChanged);
}

SettingsApplier::~SettingsApplier() { Prefs::OnPrefChanged -= engine::Bind(this, &SettingsApplier::OnPrefChanged); }

void SettingsApplier::OnPrefChanged(std::string_view key) {
    if (key == Prefs::FULLSCREEN) {
        const bool on = Prefs::GetBool(Prefs::FULLSCREEN);
        options.fullscreen = on;
        // Skips the call when the window is already in that state, as it is when AfterFrame stores
        // what the window has just done.
        if (window.fullscreen() != on) window.SetFullscreen(on);
    } else if (key == Prefs::VSYNC) {
        options.vsync = VSyncFromName(Prefs::GetString(Prefs::VSYNC));
        if (options.mode == engine::WindowMode::Windowed) window.SetVSync(options.vsync);
    } else if (key == Prefs::FRAME_CAP) {
        // The loop asks the pacer for its cap from these options every frame.
        options.fpsCap = Prefs::GetInt(Prefs::FRAME_CAP);
    } else if (key == Prefs::UI_SCALE) {
        options.uiScale = Prefs::GetFloat(Prefs::UI_SCALE, 1.0f);
        window.SetUserUIScale(options.uiScale);
    }
}

void SettingsApplier::AfterFrame(int frame) {
    if (options.mode != engine::WindowMode::Windowed) return;
    if (window.fullscreen() != Prefs::GetBool(Prefs::FULLSCREEN)) Prefs::SetBool(Prefs::FULLSCREEN, window.fullscreen());
    // The window manager places and sizes a new window in its first frames; that is not the player.
    if (!noted && frame >= 30 && !window.fullscreen()) {
        // Noted once. A run that stays in full screen until frame 500 takes its reference from the
        // first windowed frame after that.
        noted = true;
        startW = window.width();
        startH = window.height();
        window.GetPosition(startX, startY);
    }
}

// A run that ends before the reference is noted saves nothing. Size and place are compared
// separately: going from 1280x720 to 1280x800 writes both width and height, but leaves the stored
// position alone if the window did not move.
void SettingsApplier::RememberWindow() {
    if (!noted || options.mode != engine::WindowMode::Windowed || window.fullscreen()) return;
    if (window.width() != startW || window.height() != startH) {
        Prefs::SetInt(Prefs::WINDOW_WIDTH, window.width());
        Prefs::SetInt(Prefs::WINDOW_HEIGHT, window.height());
    }
    int x = 0, y = 0;
    window.GetPosition(x, y);
    if (x != startX || y != startY) {
        Prefs::SetInt(Prefs::WINDOW_X, x);
        Prefs::SetInt(Prefs::WINDOW_Y, y);
    }
}

}  // namespace portivo
