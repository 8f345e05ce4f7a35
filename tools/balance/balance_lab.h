#pragma once
// The balancing lab's reading of autoplay reports: the pace figures of each run (first
// purchase, gaps, piers, levels, payback of every stage, income by source, money conservation),
// the pace goals judged over all seeds of a profile, and the self-contained HTML page and JSON
// summary that show them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace balance {

struct Purchase {
    std::string upgrade;
    int level = 0;
    double at = 0.0;  // [Units: s] of game time
    int price = 0;
    std::optional<double> payback;  // [Units: s] price over the cargo income it added
};

struct Series {
    std::vector<double> t, held, earned, spent, waiting, player, workers, bonus;
};

struct RunMetrics {
    std::string profile;
    uint32_t seed = 0;
    std::string error;  // the run failed or its report is unreadable; the rest is empty
    double gameSeconds = 0.0;
    std::vector<Purchase> purchases;
    std::optional<double> firstPurchase;
    double maxGapFirstTenMinutes = 0.0;
    double maxGapAt = 0.0;  // where that gap begins
    std::vector<std::optional<double>> piers;  // opening time of piers 2.. of the first harbour
    std::optional<double> levelOne;            // first harbour finished (the next one bought)
    std::optional<double> levelTwo;            // the last harbour complete, counted from levelOne
    long long incomePlayer = 0, incomeWorkers = 0, incomeBonus = 0;
    bool conserved = false;
    long long conservationGap = 0;
    Series series;
};

constexpr int FIRST_LEVEL_PIERS = 5;
constexpr double EARLY_WINDOW = 600.0;   // [Units: s] gaps are judged over the first ten minutes
constexpr double PAYBACK_WINDOW = 60.0;  // [Units: s] income rate measured over this long
constexpr double PAYBACK_SETTLE = 30.0;  // [Units: s] after a purchase before its effect is measured

// Reads one report (as written by portivo --report). A report without the money series or the
// purchases gives a run with `error` set.
RunMetrics Analyse(const nlohmann::json& report, const std::string& profile, uint32_t seed);

struct GoalResult {
    std::string id, profile, text;
    bool pass = false;
    std::string detail;  // the figures it was judged by, per seed
};

// The pace goals for the profiles present in runs: for "strong", the early pace, the piers and
// both levels; for "casual", the first level within the hour; for every run, conserved money.
std::vector<GoalResult> JudgeGoals(const std::vector<RunMetrics>& runs);

nlohmann::ordered_json Summary(const std::vector<RunMetrics>& runs, const std::vector<GoalResult>& goals);
std::string RenderHtml(const std::vector<RunMetrics>& runs, const std::vector<GoalResult>& goals, const std::string& title);

}  // namespace balance
