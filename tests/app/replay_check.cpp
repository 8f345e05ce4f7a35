// Record and replay end to end, through the real program: the bot plays GAME_SECONDS through
// the input path while the run is recorded; the replay is played back on one core and again
// with every core busy, each with --verify (every checkpoint's state hash). Both replays must
// leave the same save and store bytes and the same report as the recorded run, and the
// recorded run must be the game an unrecorded run plays (recording changes nothing).
//
// Then the refusals: a replay of another version, of other assets, cut short, or whose
// checkpoint the game does not reach is refused or fails --verify with a message naming why.
//
//   replay_check PORTIVO ASSETS WORKDIR GAME_SECONDS
//
// Exit code 0 when all holds; the replay's size and speed go to stdout.

#include "app/replay_file.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

int failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "replay_check: %s\n", what.c_str());
    ++failures;
}

double Run(const std::string& cmd) {
    std::printf("$ %s\n", cmd.c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) Fail("exit status " + std::to_string(WEXITSTATUS(rc)) + " from: " + cmd);
    return wall;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The report without what depends on the machine (memory, start-up time) or on who played (the
// bot's own count).
nlohmann::json Report(const fs::path& p) {
    std::ifstream in(p);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        Fail("unreadable report " + p.string());
        return {};
    }
    j.erase("memory");
    j.erase("startup");
    j.erase("botProfile");
    if (j.contains("store")) j["store"].erase("boughtByBot");
    return j;
}

void Same(const fs::path& a, const fs::path& b, const char* what) {
    if (!fs::exists(a)) Fail(std::string("no ") + what + " at " + a.string());
    else if (Bytes(a) != Bytes(b)) Fail(std::string(what) + " differ: " + a.string() + " and " + b.string());
}

// Every core but one spins while the replay runs on the last one too.
std::vector<pid_t> BusyCores() {
    std::vector<pid_t> pids;
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            volatile unsigned long x = 0;
            for (;;) x = x + 1;
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

// Runs CMD and checks it exits with `status` and says `says` on stderr.
void Expect(const std::string& cmd, int status, const std::string& says, const fs::path& dir) {
    const std::string err = (dir / "stderr.txt").string();
    std::printf("$ %s\n", cmd.c_str());
    std::fflush(stdout);
    const int rc = std::system((cmd + " >/dev/null 2>" + err).c_str());
    const std::string text = Bytes(err);
    if (WEXITSTATUS(rc) != status || text.find(says) == std::string::npos)
        Fail("expected exit " + std::to_string(status) + " and \"" + says + "\" from: " + cmd + "\ngot exit " +
             std::to_string(WEXITSTATUS(rc)) + ": " + text);
}

void Refusals(const std::string& game, const fs::path& assets, const fs::path& dir, const std::string& file) {
    portivo::Replay replay;
    std::string error;
    if (!portivo::ReadReplayFile(file, replay, error) || replay.checkpoints.size() < 3) {
        Fail("the recorded replay is unreadable or has under three checkpoints: " + error);
        return;
    }
    auto variant = [&](const char* name, auto edit) {
        portivo::Replay r = replay;
        edit(r);
        const std::string path = (dir / name).string();
        if (!portivo::WriteReplayFile(path, r, error)) Fail(error);
        return path;
    };
    const std::string play = game + " --headless --replay ";
    const auto& drift = replay.checkpoints[2];
    Expect(play + variant("drift.ptvr", [](portivo::Replay& r) { r.checkpoints[2].stateHash ^= 1; }) + " --verify", 1,
           "diverged at frame " + std::to_string(drift.frame), dir);
    Expect(play + variant("old.ptvr", [](portivo::Replay& r) { r.gameVersion = "portivo 0.0.1"; }), 1,
           "was recorded by portivo 0.0.1", dir);
    {
        const std::string bytes = Bytes(file);
        std::ofstream(dir / "cut.ptvr", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        Expect(play + (dir / "cut.ptvr").string(), 1, "cut short", dir);
    }
    // The same game on other data: one number in one data file changed.
    const fs::path other = dir / "other-assets";
    fs::copy(assets, other, fs::copy_options::recursive);
    std::ofstream(other / "scenes" / "boot.json", std::ios::app) << "\n";
    Expect(play + file + " --assets-dir " + other.string(), 1, "recorded with other game data", dir);
    Expect(game + " --headless --verify", 2, "use it with --replay", dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: replay_check PORTIVO ASSETS WORKDIR GAME_SECONDS\n");
        return 2;
    }
    const std::string game = argv[1];
    const fs::path assets = argv[2];
    const fs::path dir = argv[3];
    const std::string seconds = argv[4];
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "run.ptvr").string();
    auto data = [&](const char* name) { return (dir / name).string(); };

    const std::string common = " --headless --seed 7 --sim-seconds " + seconds;
    const double recordWall = Run(game + " --autoplay" + common + " --data-dir " + data("recorded") + " --record " + file +
                                  " --report " + data("recorded.json"));
    Run(game + " --autoplay" + common + " --data-dir " + data("plain") + " --report " + data("plain.json"));
    const double oneCoreWall = Run("taskset -c 0 " + game + " --headless --replay " + file + " --verify --data-dir " +
                                   data("one-core") + " --report " + data("one-core.json"));
    {
        const std::vector<pid_t> busy = BusyCores();
        Run(game + " --headless --replay " + file + " --verify --data-dir " + data("busy") + " --report " + data("busy.json"));
        for (pid_t p : busy) ::kill(p, SIGKILL);
        for (pid_t p : busy) ::waitpid(p, nullptr, 0);
    }

    for (const char* run : {"plain", "one-core", "busy"}) {
        for (const char* f : {"save", "StoreData.dat"}) Same(dir / "recorded" / f, dir / run / f, f);
        if (Report(dir / "recorded.json") != Report(dir / (std::string(run) + ".json")))
            Fail(std::string("the report of the ") + run + " run differs from the recorded run's");
    }

    Refusals(game, assets, dir, file);

    const double gameSeconds = std::stod(seconds);
    const auto size = fs::exists(file) ? fs::file_size(file) : 0;
    std::printf("replay: %.0f game s, %ju bytes (%.1f KB per game minute); recorded in %.2f s, replayed on one core in %.2f s "
                "(%.0f game s per wall s)\n",
                gameSeconds, static_cast<uintmax_t>(size), size / 1024.0 / (gameSeconds / 60.0), recordWall, oneCoreWall,
                gameSeconds / std::max(oneCoreWall, 1e-3));
    if (failures == 0) fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
