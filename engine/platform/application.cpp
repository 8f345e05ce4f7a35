/*
 * Decides which folders the game reads and writes, and holds the run's quit, headless and screen
 * settings. The per-user folders are worked out from the environment on each call unless an
 * override is set. The data folder comes from an ordered list of places, each checked for the
 * subfolders the game needs; LocateAssets or UseAssetsFolder stores a good one as an override, and
 * assetsPath then returns it without searching. The overrides are file-local strings with no lock
 * around them.
 */
#include "engine/platform/application.h"

#include "engine/core/log.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// Empty means no override. The setters add the final slash, so the getters can return these
// unchanged.
std::string dataOverride;
std::string assetsOverride;

// An empty string stays empty; adding a slash would turn it into the filesystem root.
std::string WithSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

// Only an absolute value of the variable counts; an empty or relative one falls back to HOME. With
// XDG_CONFIG_HOME=/srv/c the result is /srv/c/portivo/; with it unset and HOME=/home/u it is
// /home/u/.config/portivo/.
std::string XdgDir(const char* variable, const char* fallbackUnderHome) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return WithSlash(v) + "portivo/";
    const char* home = std::getenv("HOME");
    std::string base = (home && home[0]) ? std::string(home) : std::string("/tmp");
    return WithSlash(base) + fallbackUnderHome + "/portivo/";
}

}  // namespace

int ScreenSettings::sleepTimeout = 0;
int ScreenSettings::vSyncCount = 1;
int ScreenSettings::targetFrameRate = -1;
int ScreenSettings::currentRefreshRate = 60;

bool Application::isHeadless = false;
bool Application::isQuitting = false;

std::string Application::persistentDataPath() {
    if (!dataOverride.empty()) return dataOverride;
    return XdgDir("XDG_DATA_HOME", ".local/share");
}

std::string Application::configPath() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::string Application::logPath() { return XdgDir("XDG_STATE_HOME", ".local/state"); }

std::string Application::cachePath() { return XdgDir("XDG_CACHE_HOME", ".cache"); }

void Application::SetPersistentDataPathOverride(const std::string& dir) {
    dataOverride = dir.empty() ? std::string() : WithSlash(dir);
}

bool Application::EnsureDirectory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false when the folder already exists, so failure is read
    // from the error code alone.
    if (ec) {
        Log::ErrorF("[Application]: Cannot create folder {}: {}", dir, ec.message());
        return false;
    }
    return true;
}

namespace {

// Why DIR is not a data folder, or empty when it is one.
std::string DataFolderProblem(const std::string& dir) {
    // The error_code overloads keep these checks from throwing; a path that cannot be examined
    // simply counts as absent.
    std::error_code ec;
    const std::filesystem::path p(dir);
    if (!std::filesystem::exists(p, ec)) return "no such folder";
    if (!std::filesystem::is_directory(p, ec)) return "not a folder";
    for (const char* sub : {"data", "scenes"}) {
        const std::filesystem::path s = p / sub;
        if (!std::filesystem::is_directory(s, ec)) return fmt::format("no {}/ folder in it", sub);
        // Listing a folder needs read permission and opening files inside it needs execute
        // permission, so both are asked for.
        if (::access(s.c_str(), R_OK | X_OK) != 0) return fmt::format("{}/ cannot be read: {}", sub, std::strerror(errno));
    }
    return {};
}

struct Place {
    std::string label;
    std::string dir;
    bool named;   // the player chose it: used or refused, never skipped
};

// Asks the kernel for the running binary, so neither argv[0] nor the working directory matters.
// Empty when the link cannot be read.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// The order is the priority: both callers walk the list from the front and stop at the first place
// that settles the matter.
std::vector<Place> Places(const std::string& commandLineDir) {
    std::vector<Place> places;
    if (!commandLineDir.empty()) places.push_back({"--assets-dir", commandLineDir, true});
    if (const char* env = std::getenv("PORTIVO_ASSETS"); env && env[0]) places.push_back({"$PORTIVO_ASSETS", env, true});
    const std::filesystem::path exeDir = ExecutableFolder();
#ifdef PORTIVO_DATA_FROM_BIN
    if (!exeDir.empty())
        places.push_back({"beside the program", (exeDir / PORTIVO_DATA_FROM_BIN).lexically_normal().string(), false});
#endif
#if defined(PORTIVO_ASSETS_DIR) && defined(PORTIVO_BUILD_DIR)
    // An installed copy never reads the developer's source tree, even on the machine that built it.
    const std::string build = std::filesystem::path(PORTIVO_BUILD_DIR).lexically_normal().string() + "/";
    // The trailing slash on build keeps /src/build2 from matching /src/build; the second test
    // accepts a program lying directly in the build folder.
    if (exeDir.string().rfind(build, 0) == 0 || exeDir.string() + "/" == build)
        places.push_back({"the build's source tree", PORTIVO_ASSETS_DIR, false});
#endif
    return places;
}

}  // namespace

std::string Application::assetsPath() {
    if (!assetsOverride.empty()) return assetsOverride;
    for (const Place& place : Places({})) {
        // A named place is returned even when it fails the check, so a mistyped folder shows up as
        // an error and is not quietly replaced by another.
        if (place.named || DataFolderProblem(place.dir).empty()) return WithSlash(place.dir);
    }
    return "assets/";
}

bool Application::LocateAssets(const std::string& commandLineDir, std::string& error) {
    std::string tried;
    for (const Place& place : Places(commandLineDir)) {
        const std::string problem = DataFolderProblem(place.dir);
        if (problem.empty()) {
            SetAssetsPathOverride(place.dir);
            return true;
        }
        tried += fmt::format("\n  {} {}: {}", place.label, place.dir, problem);
        // A bad named place ends the search, so the message lists nothing of lower priority.
        if (place.named) break;
    }
    if (tried.empty()) tried = "\n  (no place to look: the program's own folder is unknown)";
    error = "cannot find the game's data folder (scenes, templates, sprites); tried:" + tried +
            "\nReinstall the game, or name the folder with --assets-dir DIR or $PORTIVO_ASSETS.";
    return false;
}

// On failure an override set earlier stays in force.
bool Application::UseAssetsFolder(const std::string& dir) {
    const std::string problem = DataFolderProblem(dir);
    if (!problem.empty()) {
        std::fprintf(stderr, "portivo: --assets-dir %s: %s\n", dir.c_str(), problem.c_str());
        return false;
    }
    SetAssetsPathOverride(dir);
    return true;
}

void Application::SetAssetsPathOverride(const std::string& dir) {
    assetsOverride = dir.empty() ? std::string() : WithSlash(dir);
}

}  // namespace engine
