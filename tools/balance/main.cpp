// portivo-balance: runs headless autoplay for seeds x bot profiles in parallel processes, reads
// their reports and writes the pace report (balance.html) and its summary (balance.json).
//
//   portivo-balance --game build/release/app/portivo --out lab --seeds 8 --minutes 90

#include "tools/balance/balance_lab.h"

#include <fmt/format.h>

#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string game;
    std::string out = "balance-lab";
    // Empty means the option is not passed on, so the game picks its own folder.
    std::string assetsDir;
    // Stays empty until Parse fills it, either from --seed-list or with 1 to N.
    std::vector<uint32_t> seeds;
    std::vector<std::string> profiles{"strong", "casual"};
    double minutes = 90.0;
    // 0 stands for "not given"; Parse replaces it with the core count, so it is at least 1
    // afterwards.
    int jobs = 0;
    bool reuse = false;  // --report-only: read the reports of an earlier run of the lab
};

const char* USAGE =
    "Usage: portivo-balance --game PORTIVO [options]\n"
    "  --game FILE        the game binary (portivo)\n"
    "  --out DIR          where the runs, balance.html and balance.json go (default balance-lab)\n"
    "  --seeds N          seeds 1 to N (default 8)\n"
    "  --seed-list A,B    these seeds instead\n"
    "  --profiles P,Q     bot profiles (default strong,casual)\n"
    "  --minutes M        game minutes per run at most; a run also ends when the last harbour is\n"
    "                     complete (default 90)\n"
    "  -j N               runs at a time (default: one per core)\n"
    "  --assets-dir DIR   the game's assets folder (to try changed data)\n"
    "  --report-only      read the reports already in --out instead of running the game\n";

// Empty parts are dropped, so "1,,2," gives "1" and "2", and "," gives an empty list. Callers have
// to handle the empty list themselves.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

// Accepts a whole decimal number within lo to hi, both included. On failure out is left untouched,
// so a caller's default survives.
bool ParseCount(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The empty string needs its own test: strtol returns 0 for it with *end already at the
    // terminator. A non-zero *end catches trailing text such as "12x".
    if (s.empty() || *end || errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Fills o from the arguments and checks every value before anything is run. Returns false with
// error set at the first bad argument; --help prints the usage and ends the process here.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
    long seedCount = 8;
    bool seedList = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves the loop index past it. It is
        // taken whatever it looks like, so "--out --seeds" makes "--seeds" the folder name.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (a == "--game") {
            if (!value(o.game)) return false;
        } else if (a == "--out") {
            if (!value(o.out)) return false;
        } else if (a == "--assets-dir") {
            if (!value(o.assetsDir)) return false;
        } else if (a == "--report-only") {
            o.reuse = true;
        } else if (a == "--seeds") {
            if (!value(v)) return false;
            if (!ParseCount(v, 1, 1000, seedCount)) {
                error = fmt::format("--seeds: \"{}\" is not a count from 1 to 1000", v);
                return false;
            }
        } else if (a == "--seed-list") {
            if (!value(v)) return false;
            // A repeated --seed-list replaces the earlier one instead of adding to it.
            o.seeds.clear();
            for (const std::string& s : Split(v)) {
                // The upper bound is the largest uint32_t, so the cast below loses nothing.
                if (!ParseCount(s, 0, 4294967295L, n)) {
                    error = fmt::format("--seed-list: \"{}\" is not a seed", s);
                    return false;
                }
                o.seeds.push_back(static_cast<uint32_t>(n));
            }
            // A list with no seeds in it, such as ",", does not count as given, and the seeds 1 to
            // N are used instead.
            seedList = !o.seeds.empty();
        } else if (a == "--profiles") {
            if (!value(v)) return false;
            o.profiles = Split(v);
            for (const std::string& p : o.profiles)
                if (p != "strong" && p != "casual") {
                    error = fmt::format("--profiles: \"{}\" is not strong or casual", p);
                    return false;
                }
            if (o.profiles.empty()) {
                error = "--profiles: no profile named";
                return false;
            }
        } else if (a == "--minutes") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.minutes = std::strtod(v.c_str(), &end);
            // The range is written as a negated "inside" test so that NaN, which strtod accepts
            // and which fails every comparison, is rejected too.
            if (v.empty() || *end || !(o.minutes > 0 && o.minutes <= 24 * 60)) {
                error = fmt::format("--minutes: \"{}\" is not a number of minutes up to a day", v);
                return false;
            }
        } else if (a == "-j") {
            if (!value(v)) return false;
            if (!ParseCount(v, 1, 1024, n)) {
                error = fmt::format("-j: \"{}\" is not a count of processes", v);
                return false;
            }
            o.jobs = static_cast<int>(n);
        } else {
            error = fmt::format("unknown option \"{}\" (try --help)", a);
            return false;
        }
    }
    // Reading earlier reports starts no process, so only a real run needs the binary.
    if (o.game.empty() && !o.reuse) {
        error = "--game: name the portivo binary";
        return false;
    }
    // Decided after the loop so that --seed-list wins over --seeds in whichever order they are
    // given.
    if (!seedList)
        for (long s = 1; s <= seedCount; ++s) o.seeds.push_back(static_cast<uint32_t>(s));
    // hardware_concurrency may return 0 when the count is unknown; without the floor of 1 the
    // launch loop in main could never start a run.
    if (o.jobs <= 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return true;
}

// One game process and where it leaves its files.
struct Run {
    std::string profile;
    uint32_t seed = 0;
    fs::path dir;
    pid_t pid = -1;
    // Raw status from waitpid, to be read with the W* macros, or -1 if the process could not be
    // started. It stays 0 with --report-only, so those runs are judged by their report alone.
    int status = 0;
};

// Launches one run without waiting for it and returns its pid, or -1 if the spawn failed. The
// caller must reap the process.
pid_t Start(const Options& o, Run& r) {
    std::error_code ec;
    // Clears what an earlier run left here, so that an old report is not read as the result of
    // this one.
    fs::remove_all(r.dir, ec);
    fs::create_directories(r.dir / "data", ec);
    // Minutes become seconds of game time here: the default 90 is passed as "5400".
    std::vector<std::string> args{o.game,
                                  "--headless",
                                  "--autoplay",
                                  "--clean-start",
                                  "--mute",
                                  "--bot-profile",
                                  r.profile,
                                  "--seed",
                                  std::to_string(r.seed),
                                  "--sim-seconds",
                                  fmt::format("{:g}", o.minutes * 60.0),
                                  "--stop-on-complete",
                                  "--data-dir",
                                  (r.dir / "data").string(),
                                  "--report",
                                  (r.dir / "report.json").string()};
    if (!o.assetsDir.empty()) {
        args.push_back("--assets-dir");
        args.push_back(o.assetsDir);
    }
    // These pointers lead into the strings of args, so args must be complete before this point and
    // must outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (r.dir / "game.log").string();
    // Order matters: stdout is first opened on the log, then stderr is made a copy of it, so both
    // streams end up in the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so a bare name means a file in the current folder, the
    // same reading as the access check in main.
    const int rc = posix_spawn(&pid, o.game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

// Exits with 2 for a bad command line and 1 for a failure later on. Failed runs do not stop the
// others, and both output files are still written before the exit code is decided.
int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "portivo-balance: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec) {
        std::fprintf(stderr, "portivo-balance: cannot make %s: %s\n", o.out.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<Run> runs;
    // The folder name is the only link between a run and its report, for example
    // lab/runs/strong-3. --report-only therefore finds a report only for the same --out, profile
    // and seed.
    for (const std::string& p : o.profiles)
        for (uint32_t s : o.seeds) runs.push_back({p, s, fs::path(o.out) / "runs" / fmt::format("{}-{}", p, s)});

    const auto start = std::chrono::steady_clock::now();
    if (!o.reuse) {
        if (::access(o.game.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "portivo-balance: %s is not a program that can be run\n", o.game.c_str());
            return 1;
        }
        // Holds pointers into runs, which must not grow or be reordered while processes are live.
        std::map<pid_t, Run*> live;
        size_t next = 0;
        while (next < runs.size() || !live.empty()) {
            // Tops up to the allowed number of processes; each one reaped below frees a place for
            // the next.
            while (next < runs.size() && static_cast<int>(live.size()) < o.jobs) {
                Run& r = runs[next++];
                r.pid = Start(o, r);
                if (r.pid < 0) {
                    std::fprintf(stderr, "portivo-balance: cannot start %s\n", o.game.c_str());
                    // No process exists to give a status, so a non-zero one is stored to have the
                    // run reported as failed below.
                    r.status = -1;
                    continue;
                }
                live[r.pid] = &r;
            }
            // Reached when the last starts all failed: nothing is left to wait for, and the outer
            // condition then ends the loop.
            if (live.empty()) continue;
            int status = 0;
            const pid_t done = ::waitpid(-1, &status, 0);
            if (done < 0) break;
            auto it = live.find(done);
            if (it == live.end()) continue;
            it->second->status = status;
            // The finished count is the runs begun less those still live without this one: with 5
            // begun and 4 live, this is number 2. Runs that could not start count as finished.
            std::fprintf(stderr, "portivo-balance: %s seed %u done (%zu of %zu)\n", it->second->profile.c_str(), it->second->seed,
                         runs.size() - (runs.size() - next) - (live.size() - 1), runs.size());
            live.erase(it);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<balance::RunMetrics> metrics;
    for (const Run& r : runs) {
        balance::RunMetrics m;
        std::ifstream in(r.dir / "report.json");
        // Exceptions are turned off, so malformed JSON comes back as a discarded value and costs
        // only this run, not the whole report.
        const nlohmann::json report = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
        // Tested before the report, so a game that wrote one and then crashed or returned an error
        // still counts as failed.
        if (r.status != 0 && (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)) {
            m.profile = r.profile;
            m.seed = r.seed;
            m.error = fmt::format("the game failed ({}; see {})",
                                  WIFSIGNALED(r.status) ? fmt::format("signal {}", WTERMSIG(r.status))
                                                        : fmt::format("exit code {}", WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1),
                                  (r.dir / "game.log").string());
        } else if (!in || report.is_discarded()) {
            m.profile = r.profile;
            m.seed = r.seed;
            m.error = fmt::format("no readable report at {}", (r.dir / "report.json").string());
        } else {
            m = balance::Analyse(report, r.profile, r.seed);
        }
        metrics.push_back(std::move(m));
    }
    const std::vector<balance::GoalResult> goals = balance::JudgeGoals(metrics);
    nlohmann::ordered_json summary = balance::Summary(metrics, goals);
    summary["settings"] = {{"seeds", o.seeds}, {"profiles", o.profiles}, {"minutes", o.minutes}, {"jobs", o.jobs}};
    // Left out with --report-only, where the time would cover no game runs. Rounded to tenths:
    // 12.34 becomes 12.3.
    if (!o.reuse) summary["wallSeconds"] = std::round(wall * 10.0) / 10.0;
    const std::string title = fmt::format("Portivo pace: {} seeds x {}, up to {:g} game minutes", o.seeds.size(),
                                          fmt::format("{}", fmt::join(o.profiles, ", ")), o.minutes);
    const fs::path html = fs::path(o.out) / "balance.html", json = fs::path(o.out) / "balance.json";
    std::ofstream h(html), j(json);
    h << balance::RenderHtml(metrics, goals, title);
    j << summary.dump(2) << "\n";
    // Closing flushes the buffers, so a write that fails only then, as on a full disk, still shows
    // in the check below.
    h.close();
    j.close();
    if (!h || !j) {
        std::fprintf(stderr, "portivo-balance: cannot write %s or %s\n", html.c_str(), json.c_str());
        return 1;
    }
    for (const balance::GoalResult& g : goals)
        std::printf("%-4s %-7s %s: %s\n", g.pass ? "pass" : "FAIL", g.profile.c_str(), g.text.c_str(), g.detail.c_str());
    if (!o.reuse) std::printf("%zu runs in %.1f s wall on %d processes\n", runs.size(), wall, o.jobs);
    std::printf("wrote %s and %s\n", html.c_str(), json.c_str());
    // Failed runs or unbalanced money are faults of the game; missed pace goals are not.
    for (const balance::RunMetrics& m : metrics)
        if (!m.error.empty() || !m.conserved) return 1;
    return 0;
}
