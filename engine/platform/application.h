#pragma once
// Where the game keeps its files. XDG base directories, never the working directory:
//   persistentDataPath  $XDG_DATA_HOME/portivo/   (save files; --data-dir overrides)
//   configPath          $XDG_CONFIG_HOME/portivo/ (preferences)
//   logPath             $XDG_STATE_HOME/portivo/  (log file)
//   cachePath           $XDG_CACHE_HOME/portivo/  (what can be made again: baked fonts, shader programs)
// Each path ends with '/'. Folders are created on first use by the caller that writes.

#include <string>

namespace engine {

class Application {
public:
    static std::string persistentDataPath();
    static std::string configPath();
    static std::string logPath();
    static std::string cachePath();

    // --data-dir: replaces persistentDataPath for this run (and for tests). Empty restores the default.
    static void SetPersistentDataPathOverride(const std::string& dir);

    // Creates DIR and its parents; false with a logged error when that fails.
    static bool EnsureDirectory(const std::string& dir);

    // The game's data folder (scenes, templates, sprites ...), the first of:
    //   1. --assets-dir DIR (LocateAssets' argument)   2. $PORTIVO_ASSETS
    //   3. ../share/portivo beside the binary (an installed game)
    //   4. the source tree's assets/, only for a program run from its build folder
    // A place named by the player (1, 2) is used or refused, never skipped.
    static std::string assetsPath();
    static void SetAssetsPathOverride(const std::string& dir);
    // Finds the data folder once at start and keeps it for the run; false with one message
    // naming every place tried and why each failed.
    static bool LocateAssets(const std::string& commandLineDir, std::string& error);
    // --assets-dir for the tools: the override, after checking DIR is a data folder; false with a
    // message on stderr when it is not.
    static bool UseAssetsFolder(const std::string& dir);

    static bool isHeadless;   // no window and no GL in this run
    static bool isQuitting;   // set once a quit was requested
    // Asks the frame loop to end after this frame; the game saves on the way out as on any quit.
    static void RequestQuit() { isQuitting = true; }
};

// Screen settings the game asks for; the window and its frame pacer read them each frame.
struct ScreenSettings {
    static constexpr int NEVER_SLEEP = -1;
    static int sleepTimeout;        // NEVER_SLEEP keeps the screen awake (screen saver off)
    static int vSyncCount;          // 0: no vertical sync, 1: every refresh
    static int targetFrameRate;     // frames per second the pacer aims for; <= 0 means no cap
    static int currentRefreshRate;  // of the display, set by the window (60 when unknown)
};

}  // namespace engine
