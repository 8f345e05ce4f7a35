/*
 * Parses the command line, answers the options that only print something, and otherwise hands over
 * to RunGame, whose result becomes the exit code. A wrong option or an unusable report path ends
 * with 2 before the game starts.
 */
#include "app/game_app.h"
#include "app/options.h"

#include "engine/platform/application.h"
#include "engine/platform/window.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    portivo::AppOptions options;
    std::string error;
    if (!portivo::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "portivo: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(portivo::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(portivo::VersionText().c_str());
        return 0;
    }
    if (options.printPaths) {
        // The folders this run would use, --data-dir included.
        if (!options.dataDir.empty())
            engine::Application::SetPersistentDataPathOverride(std::filesystem::absolute(options.dataDir).lexically_normal().string());
        // The paths are printed whether or not the assets were found, so the user can see where
        // the search went. The exit code tells the two cases apart: 0 when found, 1 when not.
        const bool found = engine::Application::LocateAssets(options.assetsDir, error);
        std::fputs(engine::DescribePaths().c_str(), stdout);
        if (!found) std::fprintf(stderr, "portivo: %s\n", error.c_str());
        return found ? 0 : 1;
    }
    if (!options.report.empty() && !portivo::CheckReportPath(options.report, error)) {
        std::fprintf(stderr, "portivo: %s\n", error.c_str());
        return 2;
    }
    return portivo::RunGame(options);
}
