/*
 * Resolves the folders the game reads and writes, and holds the defaults of the static screen and
 * run flags. The data and assets paths check an override string first and otherwise work the
 * answer out from the environment at each call, so a later override takes effect at once.
 * Resolving a path creates nothing; EnsureDirectory does that.
 */
#include "engine/platform/application.h"

#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// Empty means no override; a set value already ends with a slash.
std::string dataOverride;
std::string assetsOverride;

std::string WithSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

std::string XdgDir(const char* variable, const char* fallbackUnderHome) {
    const char* v = std::getenv(variable);
    // A relative value is ignored and the fallback under HOME is used.
    if (v && v[0] == '/') return WithSlash(v) + "portivo/";
    const char* home = std::getenv("HOME");
    // Without a HOME the files go under /tmp, so the result is still absolute.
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

void Application::SetPersistentDataPathOverride(const std::string& dir) {
    dataOverride = dir.empty() ? std::string() : WithSlash(dir);
}

bool Application::EnsureDirectory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    if (ec) {
        Log::ErrorF("[Application]: Cannot create folder {}: {}", dir, ec.message());
        return false;
    }
    return true;
}

std::string Application::assetsPath() {
    if (!assetsOverride.empty()) return assetsOverride;
    if (const char* env = std::getenv("PORTIVO_ASSETS"); env && env[0]) return WithSlash(env);
#ifdef PORTIVO_ASSETS_DIR
    if (std::filesystem::exists(PORTIVO_ASSETS_DIR)) return WithSlash(PORTIVO_ASSETS_DIR);
#endif
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the binary's folder, so /opt/game/bin/run finds /opt/game/assets. The data
        // subfolder must exist too, which keeps an unrelated assets folder from matching. The root
        // itself is not tried.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / "assets" / "data")) return WithSlash((dir / "assets").string());
        }
    }
    return "assets/";
}

bool Application::UseAssetsFolder(const std::string& dir) {
    std::error_code ec;
    // With the error code a path that cannot be read counts as no folder and does not throw.
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "portivo: --assets-dir: %s is not a folder\n", dir.c_str());
        return false;
    }
    SetAssetsPathOverride(dir);
    return true;
}

void Application::SetAssetsPathOverride(const std::string& dir) {
    assetsOverride = dir.empty() ? std::string() : WithSlash(dir);
}

}  // namespace engine
