// Kills a running, autosaving game at random moments and checks what the next start loads.
//
//   crash_consistency PORTIVO WORKDIR [KILLS] [CHAINS] [SEED]
//
// Each chain is a data folder played by one short headless autoplay run after the other; every
// run is killed with SIGKILL at a random moment (start-up, play, or in the middle of a write),
// and the folder is then loaded as the game loads it. The game is told to save every few frames
// and to journal each write of its save file (see ApplySaveTestKnobs in app/game_app.cpp): the
// digest of the bytes when the write starts, and again when it is done. The loaded state must be
//   - one that was saved: the state the run started from, or one whose write had started;
//   - never older than the last write that was done;
//   - never a fresh game when a save existed, and loaded without an error.
// Exit code 0 when every kill passes; the figures go to stdout.

#include "framework/save/save_codec.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_writer.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Most kills fall in play, at a random moment after the run's first write began; some fall in
// start-up, before the game has written anything.
constexpr double PLAY_KILL_WINDOW_S = 0.4;
constexpr double STARTUP_KILL_SHARE = 0.15;
constexpr double STARTUP_KILL_WINDOW_S = 0.25;
constexpr double FIRST_WRITE_TIMEOUT_S = 20.0;
constexpr const char* AUTOSAVE_SECONDS = "0.05";  // every third frame

struct Totals {
    int kills = 0;
    int failures = 0;
    int midWrite = 0;        // killed between the start and the end of a write
    int beforeAnyWrite = 0;  // killed before the run wrote anything
    int betweenWrites = 0;
    int exitedEarly = 0;
    long long writesStarted = 0;
    long long writesDone = 0;
};

std::mutex loadMutex;  // the save controller is one per process
std::mutex printMutex;

struct Journal {
    std::vector<std::string> started;  // digests, in order
    int lastDone = -1;                 // index into started of the last finished write
    std::string lastKind;              // "write", "done", "fail" or "" (nothing written)
    long long done = 0;
};

Journal ReadJournal(const fs::path& path) {
    Journal j;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, digest;
        words >> kind >> name >> digest;
        if (name != Orvanta::SaveController::SAVE_FILE_NAME) continue;
        if (kind == "write")
            j.started.push_back(digest);
        else if (kind == "done") {
            j.lastDone = static_cast<int>(j.started.size()) - 1;
            ++j.done;
        }
        j.lastKind = kind;
    }
    return j;
}

struct Loaded {
    bool fresh = true;
    int errors = 0;
    std::string digest;
    std::string firstError;
};

// Loads the folder exactly as the game does at start, and digests the loaded container the
// way the game encodes it for a write.
Loaded LoadAsTheGameDoes(const fs::path& dir) {
    std::lock_guard lock(loadMutex);
    Loaded r;
    engine::LogCapture log;
    engine::Application::SetPersistentDataPathOverride(dir.string());
    Orvanta::SaveController::Reset();
    Orvanta::SaveController::Initialise(false);
    Orvanta::GlobalSave* save = Orvanta::SaveController::GetGlobalSave();
    r.fresh = save->saveObjectsList.empty();
    save->Flush();
    r.digest = Orvanta::SaveWriter::DigestText(Orvanta::Encode(*save));
    for (const auto& l : log.Lines())
        if (l.level == engine::LogLevel::Error) {
            if (r.errors++ == 0) r.firstError = l.text;
        }
    Orvanta::SaveController::Reset();
    engine::Application::SetPersistentDataPathOverride("");
    return r;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& errFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Until the journal shows a write, the process has ended, or the time-out.
void WaitForFirstWrite(const fs::path& journal, pid_t pid) {
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < FIRST_WRITE_TIMEOUT_S) {
        std::error_code ec;
        if (fs::file_size(journal, ec) > 0 && !ec) return;
        siginfo_t info{};  // peeks only: the caller reaps the process
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Fail(Totals& t, int chain, int run, const std::string& why) {
    ++t.failures;
    std::lock_guard lock(printMutex);
    std::printf("FAIL chain %d run %d: %s\n", chain, run, why.c_str());
}

void RunChain(const std::string& game, const fs::path& root, int chain, int kills, uint32_t seed, Totals& t) {
    const fs::path dir = root / ("chain-" + std::to_string(chain));
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::mt19937 rng(seed + static_cast<uint32_t>(chain) * 7919u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::optional<std::string> previous;  // digest of the state loaded after the last kill
    bool previousFresh = true;

    for (int run = 0; run < kills; ++run) {
        const fs::path journal = dir / "journal.txt";
        fs::remove(journal);
        std::vector<std::string> args{game,         "--headless",  "--autoplay", "--sim-seconds",      "100000",
                                      "--data-dir", data.string(), "--seed",     std::to_string(rng())};
        if (run == 0) args.push_back("--clean-start");
        const pid_t pid =
            Spawn(args,
                  {std::string("PORTIVO_AUTOSAVE_SECONDS=") + AUTOSAVE_SECONDS,
                   "PORTIVO_SAVE_JOURNAL=" + journal.string(), "XDG_STATE_HOME=" + (dir / "state").string()},
                  dir / "run.err");
        if (pid < 0) {
            Fail(t, chain, run, "cannot start " + game);
            return;
        }
        if (unit(rng) < STARTUP_KILL_SHARE) {
            std::this_thread::sleep_for(std::chrono::duration<double>(unit(rng) * STARTUP_KILL_WINDOW_S));
        } else {
            WaitForFirstWrite(journal, pid);
            std::this_thread::sleep_for(std::chrono::duration<double>(unit(rng) * PLAY_KILL_WINDOW_S));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++t.kills;
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            ++t.exitedEarly;
            Fail(t, chain, run, "the game ended before it was killed (see " + (dir / "run.err").string() + ")");
        }

        const Journal j = ReadJournal(journal);
        t.writesStarted += static_cast<long long>(j.started.size());
        t.writesDone += j.done;
        if (j.lastKind == "write")
            ++t.midWrite;
        else if (j.lastKind.empty())
            ++t.beforeAnyWrite;
        else
            ++t.betweenWrites;

        const Loaded loaded = LoadAsTheGameDoes(data);
        if (loaded.errors > 0) Fail(t, chain, run, "loading logged an error: " + loaded.firstError);
        const bool saveExisted = !previousFresh || j.lastDone >= 0;
        if (loaded.fresh && saveExisted) Fail(t, chain, run, "a fresh game was loaded although a save existed");

        // Which states may be on disk now: the newest finished write or anything started after
        // it; with nothing finished in this run, also the state the run started from.
        bool allowed = false;
        for (size_t i = static_cast<size_t>(std::max(j.lastDone, 0)); i < j.started.size(); ++i)
            if (j.started[i] == loaded.digest) allowed = true;
        if (j.lastDone < 0 && (previous ? *previous == loaded.digest : loaded.fresh)) allowed = true;
        if (!allowed) {
            std::ostringstream why;
            why << "loaded state " << loaded.digest << " is not one that was saved since the last finished write ("
                << j.started.size() << " writes started, last done #" << j.lastDone << ")";
            Fail(t, chain, run, why.str());
        }
        previous = loaded.digest;
        previousFresh = loaded.fresh;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_consistency PORTIVO WORKDIR [KILLS] [CHAINS] [SEED]\n");
        return 2;
    }
    const std::string game = argv[1];
    const fs::path root = argv[2];
    const int kills = argc > 3 ? std::atoi(argv[3]) : 200;
    const int chains = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;
    const uint32_t seed = argc > 5 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 1u;
    engine::Log::SetConsoleEnabled(false);
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);

    const auto start = Clock::now();
    std::vector<Totals> totals(static_cast<size_t>(chains));
    std::vector<std::thread> threads;
    for (int c = 0; c < chains; ++c) {
        const int share = kills / chains + (c < kills % chains ? 1 : 0);
        threads.emplace_back(RunChain, game, root, c, share, seed, std::ref(totals[static_cast<size_t>(c)]));
    }
    for (auto& th : threads) th.join();
    Totals all;
    for (const Totals& t : totals) {
        all.kills += t.kills;
        all.failures += t.failures;
        all.midWrite += t.midWrite;
        all.beforeAnyWrite += t.beforeAnyWrite;
        all.betweenWrites += t.betweenWrites;
        all.exitedEarly += t.exitedEarly;
        all.writesStarted += t.writesStarted;
        all.writesDone += t.writesDone;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "%d kills in %.1f s (seed %u): %d in the middle of a write, %d between writes, %d before the first write; "
        "%lld writes started, %lld done; %d failures\n",
        all.kills, seconds, seed, all.midWrite, all.betweenWrites, all.beforeAnyWrite, all.writesStarted,
        all.writesDone, all.failures);
    // The harness proves nothing if the kills never meet a write.
    if (all.midWrite < all.kills / 10) {
        std::printf("FAIL: only %d of %d kills landed in the middle of a write\n", all.midWrite, all.kills);
        return 1;
    }
    return all.failures == 0 && all.kills == kills ? 0 : 1;
}
