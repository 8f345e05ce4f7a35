// A soak: hours of game time of headless autoplay in one process, then its report is checked.
//
//   soak_check PORTIVO HOURS WORKDIR
//
// Flat memory: the harbour grows with every purchase (piers, workers, ships, hats), and memory with
// it, so memory is judged where nothing is bought: over every stretch of at least
// MIN_QUIET_S between purchases (from SETTLE_S after the purchase), resident memory may not
// grow by more than MAX_QUIET_GROWTH of its size, in all. Money is conserved: what the wallet held at the start, plus
// everything credited, minus everything spent, is what it holds at the end, no change went around the books, and the
// money spent covers the prices of the stages bought; counted where it moves, what the run began with plus what
// it earned is what is held, spent and waiting in the money stacks. Exit code 0 when all hold; the figures go to stdout.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double SETTLE_S = 10 * 60.0;     // pools, navigation and the allocator settle
constexpr double MIN_QUIET_S = 20 * 60.0;  // shorter stretches say little
constexpr double MIN_QUIET_TOTAL_S = 30 * 60.0;
constexpr double MAX_QUIET_GROWTH = 0.02;
constexpr size_t EDGE_SAMPLES = 5;  // a stretch's start and end are medians of this many

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Sample {
    double t, kb;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: soak_check PORTIVO HOURS WORKDIR\n");
        return 2;
    }
    const std::string game = argv[1];
    const double hours = std::atof(argv[2]);
    const std::filesystem::path work = argv[3];
    if (!(hours > 0)) {
        std::fprintf(stderr, "soak_check: HOURS must be a positive number\n");
        return 2;
    }
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    const std::filesystem::path report = work / "soak.json";
    const std::string command = "\"" + game + "\" --headless --autoplay --clean-start --seed 7 --sim-seconds " +
                                std::to_string(hours * 3600.0) + " --data-dir \"" + (work / "data").string() +
                                "\" --report \"" + report.string() + "\" 2>\"" + (work / "soak.err").string() + "\"";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) {
        std::printf("FAIL: the game exited with %d (see %s)\n", rc, (work / "soak.err").string().c_str());
        return 1;
    }
    std::ifstream in(report);
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    if (r.is_discarded() || !r.contains("memory") || !r.contains("moneyBooks")) {
        std::printf("FAIL: %s is not a report with memory and money figures\n", report.string().c_str());
        return 1;
    }

    bool ok = true;
    const double total = r["gameSeconds"].get<double>();
    std::vector<Sample> samples;
    for (const auto& x : r["memory"]["samples"]) samples.push_back({x[0].get<double>(), x[1].get<double>()});
    std::vector<double> boundaries{0.0};
    for (const auto& p : r["purchases"]) boundaries.push_back(p["gameSeconds"].get<double>());
    // A hat bought in the store is a purchase too: its model and picture are loaded then.
    if (r.contains("store") && r["store"].contains("unlocked"))
        for (const auto& u : r["store"]["unlocked"]) boundaries.push_back(u["gameSeconds"].get<double>());
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.push_back(total);
    double quietSeconds = 0.0, quietGrowthKB = 0.0, endKB = 0.0;
    int stretches = 0;
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const double from = boundaries[i] + SETTLE_S, to = boundaries[i + 1];
        if (to - from < MIN_QUIET_S) continue;
        std::vector<double> kbs;
        for (const Sample& x : samples)
            if (x.t >= from && x.t <= to) kbs.push_back(x.kb);
        if (kbs.size() < 2 * EDGE_SAMPLES) continue;
        const double first = Median({kbs.begin(), kbs.begin() + EDGE_SAMPLES});
        const double last = Median({kbs.end() - EDGE_SAMPLES, kbs.end()});
        quietGrowthKB += last - first;
        quietSeconds += to - from;
        endKB = last;
        ++stretches;
    }
    const double quietGrowth = endKB > 0 ? quietGrowthKB / endKB : 0.0;
    std::printf(
        "%.1f game hours in %.1f s: resident %.0f KB at the start, %.0f KB at the end, peak %d KB; "
        "%.0f quiet minutes in %d stretches, where it grew by %+.0f KB (%+.2f %%)\n",
        total / 3600.0, wall, samples.empty() ? 0.0 : samples.front().kb, samples.empty() ? 0.0 : samples.back().kb,
        r["memory"]["hwmKB"].get<int>(), quietSeconds / 60.0, stretches, quietGrowthKB, quietGrowth * 100.0);
    if (quietSeconds < MIN_QUIET_TOTAL_S) {
        std::printf("FAIL: fewer than %.0f minutes without purchases to judge memory by\n", MIN_QUIET_TOTAL_S / 60.0);
        ok = false;
    } else if (quietGrowth > MAX_QUIET_GROWTH) {
        std::printf("FAIL: resident memory grew by more than %.0f %% while nothing was bought\n",
                    MAX_QUIET_GROWTH * 100.0);
        ok = false;
    }

    const auto& m = r["moneyBooks"];
    const long long atStart = m["atStart"], credited = m["credited"], spent = m["spent"], held = m["held"];
    const long long unbooked = m["unbookedChanges"], purchases = m["purchasesValue"];
    std::printf(
        "money: %lld at start + %lld credited - %lld spent = %lld, held %lld; %lld in stages bought (%zu purchases)\n",
        atStart, credited, spent, atStart + credited - spent, held, purchases, r["purchases"].size());
    if (atStart + credited - spent != held || !m["balanced"].get<bool>()) {
        std::printf("FAIL: the money does not add up\n");
        ok = false;
    }
    if (unbooked != 0) {
        std::printf("FAIL: %lld changes of the wallet went around its books\n", unbooked);
        ok = false;
    }
    if (spent < purchases) {
        std::printf("FAIL: the stages bought cost more than was spent\n");
        ok = false;
    }

    // Conservation by where money moved: begun with + earned = held + spent + waiting in the
    // stacks, at every sample of the series, and the series ends on the summary's figures.
    if (!r.contains("moneyConservation") || !r.contains("moneySeries")) {
        std::printf("FAIL: the report has no money conservation or money series\n");
        return 1;
    }
    const auto& c = r["moneyConservation"];
    const auto& series = r["moneySeries"];
    const long long cAtStart = c["atStart"], cEarned = c["earned"], cHeld = c["held"], cSpent = c["spent"], cWaiting = c["waiting"];
    std::printf("conservation: %lld at start + %lld earned = %lld held + %lld spent + %lld waiting; worst gap %lld\n", cAtStart,
                cEarned, cHeld, cSpent, cWaiting, c["worstGap"].get<long long>());
    if (!c["holds"].get<bool>() || cAtStart + cEarned != cHeld + cSpent + cWaiting) {
        std::printf("FAIL: money appeared or vanished on the way\n");
        ok = false;
    }
    const size_t n = series["gameSeconds"].size();
    for (const char* column : {"held", "earned", "spent", "waiting", "player", "workers", "bonus"})
        if (series[column].size() != n) {
            std::printf("FAIL: the money series' column %s has %zu samples, not %zu\n", column, series[column].size(), n);
            return 1;
        }
    if (n < 2 || series["earned"][n - 1].get<long long>() != cEarned || series["held"][n - 1].get<long long>() != cHeld) {
        std::printf("FAIL: the money series does not end on the summary's figures\n");
        ok = false;
    }
    for (size_t i = 1; i < n; ++i)
        if (series["earned"][i].get<long long>() < series["earned"][i - 1].get<long long>() ||
            series["player"][i].get<long long>() + series["workers"][i].get<long long>() + series["bonus"][i].get<long long>() !=
                series["earned"][i].get<long long>()) {
            std::printf("FAIL: the money series' earnings fall or do not add up by source at %.1f s\n",
                        series["gameSeconds"][i].get<double>());
            ok = false;
            break;
        }
    return ok ? 0 : 1;
}
