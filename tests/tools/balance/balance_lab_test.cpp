// The lab's reading of reports: pace figures, payback, the goals' verdicts and the page.

#include "tools/balance/balance_lab.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// A report as the game writes it: purchases (upgrade, level, time, price), cargo income that
// grows by `rate` per second (the rate given per stretch), samples every 5 s up to `end`.
json Report(const std::vector<std::tuple<std::string, int, double, int>>& purchases, double end,
            const std::vector<std::pair<double, double>>& rates = {{0.0, 1.0}}) {
    // All times are game seconds. The purchases are written in the order given, so a test can hand
    // them over unsorted.
    json r;
    r["gameSeconds"] = end;
    r["purchases"] = json::array();
    for (const auto& [name, level, at, price] : purchases)
        r["purchases"].push_back({{"upgrade", name}, {"level", level}, {"gameSeconds", at}, {"price", price}});
    json s = {{"gameSeconds", json::array()}, {"held", json::array()},   {"earned", json::array()}, {"spent", json::array()},
              {"waiting", json::array()},     {"player", json::array()}, {"workers", json::array()}, {"bonus", json::array()}};
    double cargo = 0.0;
    // The tolerance keeps the sample at `end` itself: an end of 200 gives 41 samples, from 0 to
    // 200. If `end` is no multiple of 5, the last sample falls before it.
    for (double t = 0.0; t <= end + 1e-9; t += 5.0) {
        s["gameSeconds"].push_back(t);
        s["held"].push_back(0);
        s["earned"].push_back(cargo);
        s["spent"].push_back(0);
        s["waiting"].push_back(0);
        // The player gets the whole cargo income and the workers none, so their sum equals the
        // earned column.
        s["player"].push_back(cargo);
        s["workers"].push_back(0);
        s["bonus"].push_back(0);
        double rate = 0.0;
        // The last stretch that has begun wins, so `rates` must be listed by rising start time.
        // The rate found at t fills the step after t: with {300, 3.0} the total first grows by 15
        // between 300 s and 305 s.
        for (const auto& [from, r2] : rates)
            if (t >= from) rate = r2;
        cargo += rate * 5.0;
    }
    r["moneySeries"] = s;
    r["moneyConservation"] = {{"holds", true}, {"worstGap", 0}};
    return r;
}

// Each case gives the purchases, the end of the run, then the first purchase, the longest early
// gap and where that gap begins. In the second case the gap from 590 s to 2000 s counts in full,
// 1410 s, because it begins inside the first ten minutes. In the third the purchase at 601 s ends
// the search, so the 1399 s after it are ignored and 80 to 601 s wins with 521 s.
TEST(BalanceLab, ReadsTheEarlyPaceFromThePurchases) {
    const struct {
        const char* name;
        std::vector<std::tuple<std::string, int, double, int>> purchases;
        double end;
        double first, maxGap, gapAt;
    } cases[] = {
        {"steady", {{"A", 1, 40, 10}, {"B", 1, 90, 10}, {"A", 2, 130, 10}}, 200, 40, 70, 130},  // the open gap to the end counts
        {"gap after ten minutes is not judged", {{"A", 1, 50, 10}, {"B", 1, 100, 10}, {"C", 1, 590, 10}, {"D", 1, 2000, 10}}, 2100, 50, 1410, 590},
        {"gap beginning after ten minutes", {{"A", 1, 30, 10}, {"B", 1, 80, 10}, {"C", 1, 601, 10}, {"D", 1, 2000, 10}}, 2100, 30, 521, 80},
        {"order of the list does not matter", {{"B", 1, 90, 10}, {"A", 1, 40, 10}}, 120, 40, 50, 40},
    };
    for (const auto& c : cases) {
        const balance::RunMetrics m = balance::Analyse(Report(c.purchases, c.end), "strong", 1);
        ASSERT_TRUE(m.error.empty()) << c.name << ": " << m.error;
        ASSERT_TRUE(m.firstPurchase) << c.name;
        EXPECT_DOUBLE_EQ(*m.firstPurchase, c.first) << c.name;
        EXPECT_DOUBLE_EQ(m.maxGapFirstTenMinutes, c.maxGap) << c.name;
        EXPECT_DOUBLE_EQ(m.maxGapAt, c.gapAt) << c.name;
    }
}

// Stage 1 of SeaportProgress1 fills entry 0 and stage 4 fills entry 3, the last. Level 2 is the
// completion time less the end of level 1: 2800 - 2000 = 800 s.
TEST(BalanceLab, PiersAndLevelsComeFromTheirUpgrades) {
    json r = Report({{"SeaportProgress1", 1, 300, 100},
                     {"SeaportProgress1", 2, 600, 250},
                     {"SeaportProgress1", 3, 900, 500},
                     {"SeaportProgress1", 4, 1500, 900},
                     {"GameProgress", 1, 2000, 5000}},
                    3000);
    r["completedGameSeconds"] = 2800.0;
    const balance::RunMetrics m = balance::Analyse(r, "strong", 1);
    ASSERT_EQ(m.piers.size(), 4u);
    EXPECT_DOUBLE_EQ(*m.piers[0], 300);
    EXPECT_DOUBLE_EQ(*m.piers[3], 1500);
    EXPECT_DOUBLE_EQ(*m.levelOne, 2000);
    EXPECT_DOUBLE_EQ(*m.levelTwo, 800) << "level 2 is counted from the end of level 1";

    // Only one stage was bought, so the entries after the first stay empty instead of reading as
    // zero.
    json unfinished = Report({{"SeaportProgress1", 1, 300, 100}}, 3000);
    unfinished["completedGameSeconds"] = 2800.0;  // without level 1 done there is no level 2 time
    const balance::RunMetrics u = balance::Analyse(unfinished, "strong", 1);
    EXPECT_FALSE(u.piers[1]);
    EXPECT_FALSE(u.levelOne);
    EXPECT_FALSE(u.levelTwo);
}

// The rate before the purchase at 300 s is 1/s and after it 3/s, so the price of 200 is divided by
// a rise of 2/s. At 600 s the rate is 3/s on both sides. At 980 s the stretch to measure would run
// past the last sample at 1000 s.
TEST(BalanceLab, PaybackIsThePriceOverTheIncomeItAdded) {
    // Cargo income goes from 1/s to 3/s at the purchase at 300 s: 200 paid back in 100 s.
    const balance::RunMetrics m = balance::Analyse(Report({{"Workers", 1, 300, 200}, {"Car", 1, 600, 50}, {"Boat", 1, 980, 50}}, 1000,
                                                          {{0.0, 1.0}, {300.0, 3.0}}),
                                                   "strong", 1);
    ASSERT_EQ(m.purchases.size(), 3u);
    ASSERT_TRUE(m.purchases[0].payback);
    EXPECT_NEAR(*m.purchases[0].payback, 100.0, 1.0);
    EXPECT_FALSE(m.purchases[1].payback) << "no rise in income: no payback";
    EXPECT_FALSE(m.purchases[2].payback) << "too near the end of the run to measure";
}

// The four inputs are null, an array, an object that lacks the money series, and one whose
// purchases are a number. They fail the check of the report's shape before a figure is read.
TEST(BalanceLab, AReportWithoutTheMoneySeriesIsAnErrorNotACrash) {
    for (const json& bad : {json(), json::array(), json{{"purchases", json::array()}},
                            json{{"purchases", 3}, {"moneySeries", json::object()}, {"moneyConservation", json::object()}}}) {
        const balance::RunMetrics m = balance::Analyse(bad, "casual", 4);
        EXPECT_FALSE(m.error.empty()) << bad.dump();
    }
    // This report has the right shape but a string where a number belongs. The JSON library throws
    // while the purchase is read, and Analyse must turn that into an error text.
    json wrongType = Report({{"A", 1, 10, 1}}, 100);
    wrongType["purchases"][0]["level"] = "one";
    EXPECT_FALSE(balance::Analyse(wrongType, "casual", 4).error.empty());
    // With one sample fewer in a single column, the columns no longer line up by index with the
    // times.
    json ragged = Report({{"A", 1, 10, 1}}, 100);
    ragged["moneySeries"]["held"].erase(0);
    EXPECT_FALSE(balance::Analyse(ragged, "casual", 4).error.empty());
}

// A run that meets every goal of the strong profile, and ways to miss each.
json GoodStrongRun() {
    // The twenty small purchases run from 50 s to 810 s, 40 s apart, which meets the
    // first-purchase and gap goals. The wait from 810 s to 1500 s begins after the early window
    // and is not judged. The last pier at 1500 s, level 1 at 2000 s and level 2 after 900 s more
    // lie inside their ranges.
    std::vector<std::tuple<std::string, int, double, int>> p;
    for (int i = 0; i < 20; ++i) p.push_back({"PierWorkers1_1", i + 1, 50.0 + 40.0 * i, 10});
    p.push_back({"SeaportProgress1", 4, 1500, 100});
    p.push_back({"GameProgress", 1, 2000, 100});
    json r = Report(p, 3000);
    r["completedGameSeconds"] = 2000.0 + 900.0;
    return r;
}

// One seed that misses a goal must fail that goal for its whole profile, while the other goals
// keep passing.
TEST(BalanceLab, GoalsPassOnlyWhenEverySeedMeetsThem) {
    std::vector<balance::RunMetrics> runs{balance::Analyse(GoodStrongRun(), "strong", 1), balance::Analyse(GoodStrongRun(), "strong", 2)};
    for (const balance::GoalResult& g : balance::JudgeGoals(runs)) EXPECT_TRUE(g.pass) << g.id << ": " << g.detail;

    json late = GoodStrongRun();
    // 80 s is past the limit of 75 s yet still before the second purchase at 90 s, so the order
    // and the gaps stay within their goals and only one verdict changes.
    late["purchases"][0]["gameSeconds"] = 80.0;  // first purchase after 75 s
    runs[1] = balance::Analyse(late, "strong", 2);
    for (const balance::GoalResult& g : balance::JudgeGoals(runs))
        EXPECT_EQ(g.pass, g.id != "first_purchase") << g.id << ": " << g.detail;

    json lost = GoodStrongRun();
    lost["moneyConservation"] = {{"holds", false}, {"worstGap", 7}};
    runs[1] = balance::Analyse(lost, "strong", 2);
    // This stands for a run that gave no report. Its casual profile also brings the casual goal
    // into the judging, which is left out while only strong runs are present.
    balance::RunMetrics failed;
    failed.profile = "casual";
    failed.seed = 3;
    failed.error = "the game failed";
    runs.push_back(failed);
    for (const balance::GoalResult& g : balance::JudgeGoals(runs)) {
        if (g.id == "money_conserved") {
            EXPECT_FALSE(g.pass);
            EXPECT_NE(g.detail.find("off by 7"), std::string::npos) << g.detail;
            EXPECT_NE(g.detail.find("the game failed"), std::string::npos) << g.detail;
        }
        if (g.id == "casual_level_one") {
            EXPECT_FALSE(g.pass) << "a failed run passes no goal";
        }
    }
}

TEST(BalanceLab, ThePageIsSelfContainedAndTheSummarySaysWhatFailed) {
    // The casual run buys nothing, so the charts and tables must also cope with a run that has no
    // purchases.
    std::vector<balance::RunMetrics> runs{balance::Analyse(GoodStrongRun(), "strong", 1), balance::Analyse(Report({}, 600), "casual", 1)};
    const auto goals = balance::JudgeGoals(runs);
    const std::string html = balance::RenderHtml(runs, goals, "a <test> & more");
    for (const char* id : {"money-earned", "money-held", "goals", "milestones", "gaps", "timeline-strong-1", "income", "payback"})
        EXPECT_NE(html.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find(" src="), std::string::npos) << "nothing is loaded from outside";
    EXPECT_EQ(html.find("<link"), std::string::npos) << "nothing is loaded from outside";
    EXPECT_NE(html.find("a &lt;test&gt; &amp; more"), std::string::npos);

    // The summary keeps the order of the runs, so entry 1 is the casual one. A level not reached
    // is written as null, not as zero.
    const auto summary = balance::Summary(runs, goals);
    EXPECT_FALSE(summary["allPass"].get<bool>()) << "the casual run never finishes level 1";
    EXPECT_EQ(summary["runs"].size(), 2u);
    EXPECT_TRUE(summary["runs"][1]["levelOneSeconds"].is_null());
}

}  // namespace
