#pragma once
// The player's settings: a small key/value store kept in settings.json in the config folder
// ($XDG_CONFIG_HOME/portivo/), apart from the save files.
//
//   - Every known key has a type, a default and a range; a value read from the file that is of
//     the wrong type or out of range falls back to its default (logged). Keys the game does not
//     know are kept and written back as they were.
//   - A file that is not JSON, too large, or not a settings file of this game is reported once
//     (log + one stderr line naming the file and the fault), kept aside as
//     settings.json.unreadable.<UTC time> (the last five) and replaced by the defaults.
//   - Command-line values are overrides: they win for this run and are never written, until
//     the player changes that key in the game (Set* drops the override).
//   - Changes are written a moment after the last one (SAVE_DELAY, so dragging a slider writes
//     once), atomically: a temp file, fsync, rename, fsync of the folder. A folder that cannot
//     be written is reported once; the game keeps the settings in memory for the run.
//
// Main thread only.

#include "engine/core/event.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

enum class PrefType { Bool, Int, Float, String };

// One known key: its type, default and accepted range (numbers) or check (strings).
struct PrefDefinition {
    std::string_view key;
    PrefType type = PrefType::Float;
    nlohmann::json defaultValue;  // null: unset by default (GetOptionalInt gives nothing)
    double minValue = 0.0;
    double maxValue = 0.0;
    bool (*isValid)(std::string_view) = nullptr;  // strings
};

// What reading a settings text found.
struct PrefsReadResult {
    enum class Status { Ok, Damaged, Foreign };
    Status status = Status::Ok;
    std::string problem;                               // Damaged / Foreign: what was wrong, for the player
    std::vector<std::string> warnings;                 // Ok: values that fell back to their defaults
    nlohmann::json values = nlohmann::json::object();  // Ok: the checked values, unknown keys too
};

class Prefs {
public:
    static constexpr const char* FILE_NAME = "settings.json";
    static constexpr const char* FORMAT = "portivo-settings";
    static constexpr int VERSION = 1;
    static constexpr size_t MAX_FILE_SIZE = 64 * 1024;
    static constexpr double SAVE_DELAY = 0.75;  // seconds after the last change
    static constexpr size_t KEPT_UNREADABLE = 5;

    // The keys.
    static constexpr std::string_view MUSIC_VOLUME = "musicVolume";      // float 0..1
    static constexpr std::string_view EFFECTS_VOLUME = "effectsVolume";  // float 0..1
    static constexpr std::string_view MUTE = "mute";                     // bool
    static constexpr std::string_view VIBRATION = "vibration";           // bool
    static constexpr std::string_view FULLSCREEN = "fullscreen";         // bool
    static constexpr std::string_view WINDOW_WIDTH = "windowWidth";      // int 64..16384 (points)
    static constexpr std::string_view WINDOW_HEIGHT = "windowHeight";    // int 64..16384
    static constexpr std::string_view WINDOW_X = "windowX";              // int or unset (centred)
    static constexpr std::string_view WINDOW_Y = "windowY";
    static constexpr std::string_view VSYNC = "vsync";         // "off", "on", "adaptive"
    static constexpr std::string_view FRAME_CAP = "frameCap";  // int 0..1000, 0: the display's rate
    static constexpr std::string_view UI_SCALE = "uiScale";    // float 0.5..4
    static constexpr std::string_view LANGUAGE = "language";   // "" (the system's) or "de", "pt-BR"...

    static const std::vector<PrefDefinition>& Definitions();
    static const PrefDefinition* Find(std::string_view key);

    // Reads settings from the config folder once (later calls do nothing). Missing file:
    // defaults. Returns false when the folder cannot be used for writing (already reported).
    static bool Init();
    // Reads settings from FOLDER (tests, the fuzzer): forgets everything held, overrides too.
    static bool InitAt(const std::string& folder);
    static bool IsInitialised();
    // Forgets everything, including the once-only reports (tests).
    static void Reset();

    // Checks a settings text; never throws.
    static PrefsReadResult Parse(std::string_view text);

    // Effective values: the override, else the stored value, else the default. An unknown key
    // or a type mismatch gives FALLBACK.
    static bool GetBool(std::string_view key, bool fallback = false);
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static std::optional<int> GetOptionalInt(std::string_view key);

    // A change by the player: stored, written soon, and the key's override (if any) dropped.
    // Values out of range are clamped (numbers) or refused (strings, logged). Raises
    // OnPrefChanged when the effective value changed.
    static void SetBool(std::string_view key, bool value);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    // The command line's value for this run; not written.
    static void OverrideBool(std::string_view key, bool value);
    static void OverrideInt(std::string_view key, int value);
    static void OverrideFloat(std::string_view key, float value);
    static void OverrideString(std::string_view key, std::string_view value);
    static bool IsOverridden(std::string_view key);

    // Writes a pending change once SAVE_DELAY seconds (on NOW's clock) have passed since the last one.
    static void Tick(double now);
    // Writes now when something changed since the last write. False when writing failed.
    static bool Flush();
    static bool HasPendingChanges();

    static std::string FilePath();
    static std::string FolderPath();
    // False once the folder or a write failed this run.
    static bool IsWritable();
    // The once-only report of this run, empty when there was none (shown to tests and the HUD).
    static const std::string& LastProblem();

    // The key whose effective value changed (set, overridden, or read anew).
    static engine::Event<std::string_view> OnPrefChanged;

private:
    static void Store(std::string_view key, nlohmann::json value);
    static void Override(std::string_view key, nlohmann::json value);
    static const nlohmann::json* Effective(std::string_view key);
    static std::optional<nlohmann::json> Checked(const PrefDefinition& def, const nlohmann::json& value, std::string& why);
};

// The vsync setting as the window's words.
bool IsVSyncName(std::string_view s);
// "" or a language tag of two or three letters with an optional region ("de", "pt-BR").
bool IsLanguageCode(std::string_view s);

}  // namespace Orvanta
