#pragma once
// The portivo command line.

#include "engine/core/log.h"
#include "engine/platform/window.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace portivo {

struct AppOptions {
    engine::WindowOptions window;
    int frames = -1;              // --frames N: stop after N frames (-1: run until quit)
    std::optional<uint32_t> seed; // --seed N
    std::string dataDir;          // --data-dir DIR
    std::string assetsDir;        // --assets-dir DIR: the game's assets folder (default: the build's)
    std::string screenshot;       // --screenshot FILE.png: the last frame
    std::string report;           // --report FILE: JSON state at exit
    bool autoplay = false;        // --autoplay: a bot plays
    double simSeconds = -1;       // --sim-seconds S: stop after S seconds of game time
    std::string botProfile = "casual";  // --bot-profile casual|strong: how the autoplay bot plays
    bool stopOnComplete = false;  // --stop-on-complete: quit once the last harbour is complete
    bool stopOnChest = false;     // --stop-on-chest: quit once the first treasure chest is opened
    bool stopOnHat = false;       // --stop-on-hat: quit once the autoplay bot has bought a hat (with
                                  // --stop-on-chest: once both have happened)
    double adSeconds = -1;        // --ad-seconds S: length of a rewarded video's advert (-1: the scene's)
    bool cleanStart = false;      // --clean-start: ignore the save file
    std::string language;         // --language CODE: the interface language for this run (en, de, ru ...)
    bool mute = false;            // --mute: no sound this run (the setting is left as it is)
    engine::LogLevel logLevel = engine::LogLevel::Info;  // --log-level: the least severe lines kept
    std::set<std::string> flagsGiven;  // the options named on the command line (settings they override)
    int showPage = 0;             // --show-page NAME: a page opened at start (UIController's debug entry)
    std::string bootScene = "scenes/boot.json";
    std::string record;           // --record FILE: write a replay of this run
    std::string replay;           // --replay FILE: play a replay back instead of the player
    bool verify = false;          // --verify: with --replay, exit 1 unless every checkpoint matches
    bool help = false, version = false, printPaths = false;
};

// Parses argv (without the program name). On a wrong flag or value returns false with a
// one-line message naming it in `error`.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);

// --report FILE: false with a message when FILE could not be written at the end of the run
// (its folder is missing or read-only, or it is a folder), so a long run is refused at once.
bool CheckReportPath(const std::string& path, std::string& error);

std::string UsageText();
std::string VersionText();

}  // namespace portivo
