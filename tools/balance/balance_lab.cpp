/*
 * Turns the JSON reports of simulated game runs into pace figures, judges these against fixed
 * goals, and writes the result as a JSON summary and an HTML page with SVG charts. Analyse comes
 * first and makes one RunMetrics per report; JudgeGoals takes the whole list of runs, and Summary
 * and RenderHtml take both the runs and the verdicts. A report that can't be read becomes a
 * RunMetrics with its error set. Such a run fails the goals of its profile and is listed with its
 * error, but is kept out of the charts. Times are held in game seconds and turned into minutes for
 * drawing.
 */
#include "tools/balance/balance_lab.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace balance {

namespace {

using json = nlohmann::json;

// A missing column comes back empty, for the length check in AnalyseChecked to compare. An entry
// that isn't a number becomes 0 rather than being dropped, so that later entries keep their index
// and still match their sample times.
std::vector<double> Column(const json& series, const char* name) {
    std::vector<double> out;
    if (!series.contains(name) || !series[name].is_array()) return out;
    for (const json& v : series[name]) out.push_back(v.is_number() ? v.get<double>() : 0.0);
    return out;
}

// Cargo income (the player's and the workers', no bonuses) at time t, linear between samples.
double CargoAt(const Series& s, double t) {
    // Times outside the samples get the first or last total, so the search below only sees a t
    // strictly between two samples.
    if (s.t.empty()) return 0.0;
    auto value = [&](size_t i) { return s.player[i] + s.workers[i]; };
    if (t <= s.t.front()) return value(0);
    if (t >= s.t.back()) return value(s.t.size() - 1);
    // upper_bound gives the first sample later than t, which needs the times in rising order. With
    // totals of 300 at 300 s and 315 at 305 s, t = 302 gives f = 0.4 and a result of 306.
    const size_t i = static_cast<size_t>(std::upper_bound(s.t.begin(), s.t.end(), t) - s.t.begin());
    const double f = (t - s.t[i - 1]) / std::max(1e-9, s.t[i] - s.t[i - 1]);
    return value(i - 1) + f * (value(i) - value(i - 1));
}

// Compares the rate of cargo income before the purchase with the rate after it, and divides the
// price by the rise. Going from 2/s to 2.5/s for a price of 150 gives 300 s. The result is empty
// when the price is not positive, a window doesn't fit or income did not rise.
std::optional<double> Payback(const Series& s, double at, int price) {
    if (price <= 0 || s.t.empty()) return std::nullopt;
    // A purchase early in the run gets a shorter window before it, cut off at time 0. Under one
    // second there is too little to take a rate from.
    const double from = std::max(0.0, at - PAYBACK_WINDOW);
    if (at - from < 1.0 || at + PAYBACK_SETTLE + PAYBACK_WINDOW > s.t.back()) return std::nullopt;
    const double before = (CargoAt(s, at) - CargoAt(s, from)) / (at - from);
    // The stretch of PAYBACK_SETTLE right after the purchase is left out of both rates. The check
    // above made sure that this later window ends within the samples; past them CargoAt would
    // return a flat total and the rate would come out too low.
    const double after = (CargoAt(s, at + PAYBACK_SETTLE + PAYBACK_WINDOW) - CargoAt(s, at + PAYBACK_SETTLE)) / PAYBACK_WINDOW;
    // A rise of zero or less would give an infinite or negative payback, so there is none to
    // report.
    if (after - before <= 1e-6) return std::nullopt;
    return price / (after - before);
}

// Gives "-" for no value, whole seconds below two minutes and minutes with one decimal from there
// on: 90 becomes "90 s" and 150 becomes "2.5 min".
std::string Seconds(const std::optional<double>& s) {
    if (!s) return "-";
    if (*s < 120.0) return fmt::format("{:.0f} s", *s);
    return fmt::format("{:.1f} min", *s / 60.0);
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. The single
// quote is left as it is, so the result fits element text and double-quoted attributes.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Tests the largest unit first: 1500 becomes "1.5k", 25000 becomes "25k" and 2500000 becomes
// "2.5M". The absolute value lets negative amounts shorten in the same way.
std::string Money(double v) {
    if (std::fabs(v) >= 1e6) return fmt::format("{:.1f}M", v / 1e6);
    if (std::fabs(v) >= 1e4) return fmt::format("{:.0f}k", v / 1e3);
    if (std::fabs(v) >= 1e3) return fmt::format("{:.1f}k", v / 1e3);
    return fmt::format("{:.0f}", v);
}

// The charts and the legend both take their colours from here, so a profile looks the same
// throughout the page. Any other profile name is grey.
const char* ProfileColour(const std::string& profile) {
    if (profile == "strong") return "#1f6fb4";
    if (profile == "casual") return "#e07b10";
    return "#666666";
}

// A round step near range / count.
double NiceStep(double range, int count) {
    // The callers step through an axis by this value, so it must be above zero or their loops
    // would not end. An empty range therefore gives 1.
    if (range <= 0) return 1.0;
    const double raw = range / count;
    // The raw step is rounded up to 1, 2, 5 or 10 times its power of ten. A range of 1300 in 5
    // steps gives raw 260 and power 100, so the step is 500. Rounding up means the axis gets no
    // more steps than asked for.
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    return 10.0 * mag;
}

// Maps data values to SVG coordinates inside the margins. xMax and yMax must be above zero, as
// both are divisors.
struct Frame {
    double w = 900, h = 320, left = 64, right = 16, top = 28, bottom = 40;
    double xMax = 1, yMax = 1;
    // Values beyond the range are drawn on the edge instead of outside the chart. With the default
    // sizes the plot is 820 wide, so x = 25 of xMax = 50 lands at 64 + 410 = 474.
    double X(double x) const { return left + (w - left - right) * std::clamp(x / xMax, 0.0, 1.0); }
    // SVG's y axis runs down, so the height is taken off the bottom edge: by default 0 lies at 280
    // and yMax at 28.
    double Y(double y) const { return h - bottom - (h - top - bottom) * std::clamp(y / yMax, 0.0, 1.0); }
};

// The frame, grid, ticks and title of a chart whose x axis is game minutes.
std::string Axes(const Frame& f, const std::string& title, const std::string& yLabel, bool moneyTicks) {
    std::string s = fmt::format(R"(<text x="{}" y="18" class="title">{}</text>)", f.left, Escape(title));
    const double xStep = NiceStep(f.xMax, 10);
    // The small tolerance keeps the last tick when the repeated additions end slightly above xMax.
    for (double x = 0; x <= f.xMax + 1e-9; x += xStep)
        s += fmt::format(R"(<line x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" class="grid"/><text x="{0:.1f}" y="{3:.1f}" class="tick" text-anchor="middle">{4}</text>)",
                         f.X(x), f.top, f.h - f.bottom, f.h - f.bottom + 14, fmt::format("{:g}", x));
    const double yStep = NiceStep(f.yMax, 5);
    for (double y = 0; y <= f.yMax + 1e-9; y += yStep)
        s += fmt::format(R"(<line x1="{0:.1f}" y1="{1:.1f}" x2="{2:.1f}" y2="{1:.1f}" class="grid"/><text x="{3:.1f}" y="{4:.1f}" class="tick" text-anchor="end">{5}</text>)",
                         f.left, f.Y(y), f.w - f.right, f.left - 6, f.Y(y) + 4, moneyTicks ? Money(y) : fmt::format("{:g}", y));
    s += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" class="axis" text-anchor="middle">game minutes</text>)", (f.left + f.w - f.right) / 2, f.h - 6);
    // The text holds a bracket followed by a quote after the rotation, which would end a plain raw
    // string; the ~ in the delimiter prevents that.
    s += fmt::format(R"~(<text x="12" y="{:.1f}" class="axis" transform="rotate(-90 12 {:.1f})" text-anchor="middle">{}</text>)~",
                     (f.top + f.h - f.bottom) / 2, (f.top + f.h - f.bottom) / 2, Escape(yLabel));
    return s;
}

// The body is put in as finished markup, so callers must escape the text inside it. The view box
// equals the size in pixels, so the coordinates from Frame are pixels too.
std::string Svg(const std::string& id, const Frame& f, const std::string& body) {
    return fmt::format(R"(<figure class="chart" id="{}"><svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="0 0 {} {}">{}</svg></figure>)",
                       id, f.w, f.h, f.w, f.h, body) + "\n";
}

std::string Legend(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string s = R"(<p class="legend">)";
    for (const auto& [label, colour] : items)
        s += fmt::format(R"(<span><i style="background:{}"></i>{}</span>)", colour, Escape(label));
    return s + "</p>\n";
}

// The set puts the names in alphabetical order, whatever the order of the runs. Runs with an error
// count as well, which lets JudgeGoals fail the goals of a profile whose runs broke down.
std::set<std::string> Profiles(const std::vector<RunMetrics>& runs) {
    std::set<std::string> p;
    for (const RunMetrics& r : runs) p.insert(r.profile);
    return p;
}

double LongestMinutes(const std::vector<RunMetrics>& runs) {
    // Starts at one minute so that the x axis has a length even without runs or samples.
    double m = 1.0;
    for (const RunMetrics& r : runs)
        if (!r.series.t.empty()) m = std::max(m, r.series.t.back() / 60.0);
    return m;
}

// The member pointer picks which column of the series to draw, so the same code serves money
// earned and money held.
std::string MoneyChart(const std::vector<RunMetrics>& runs, const std::string& id, const std::string& title,
                       std::vector<double> Series::*column) {
    Frame f;
    f.xMax = LongestMinutes(runs);
    f.yMax = 1.0;
    for (const RunMetrics& r : runs)
        for (double v : r.series.*column) f.yMax = std::max(f.yMax, v);
    // Raises the top to a whole number of tick steps: 1300 has a step of 500 and becomes 1500.
    // Both calls see the old yMax, as the assignment comes last.
    f.yMax = std::ceil(f.yMax / NiceStep(f.yMax, 5)) * NiceStep(f.yMax, 5);
    std::string body = Axes(f, title, "money", true);
    for (const RunMetrics& r : runs) {
        const std::vector<double>& v = r.series.*column;
        if (v.empty()) continue;
        std::string points;
        // One index serves both the times and the values. That holds because AnalyseChecked
        // refuses a report whose columns differ in length.
        for (size_t i = 0; i < v.size(); ++i) points += fmt::format("{:.1f},{:.1f} ", f.X(r.series.t[i] / 60.0), f.Y(v[i]));
        body += fmt::format(R"(<polyline class="run" points="{}" stroke="{}"><title>{} seed {}</title></polyline>)", points,
                            ProfileColour(r.profile), r.profile, r.seed);
    }
    return Svg(id, f, body);
}

// One row per upgrade with a dot per stage bought, and under them the gaps between purchases
// (red where over a minute), for one run.
std::string TimelineChart(const RunMetrics& r) {
    // The names are gathered in order of first purchase, so the upgrade bought earliest has the
    // top row.
    std::vector<std::string> names;
    for (const Purchase& p : r.purchases)
        if (std::find(names.begin(), names.end(), p.upgrade) == names.end()) names.push_back(p.upgrade);
    Frame f;
    f.left = 130;
    f.top = 28;
    // The height follows the content: 16 for each upgrade, 16 more for the row of gaps, and 48 for
    // the axis below. Three upgrades give 28 + 64 + 48 = 140.
    f.h = f.top + 16.0 * static_cast<double>(names.size() + 1) + 48;
    f.xMax = std::max(1.0, r.gameSeconds / 60.0);
    std::string body = fmt::format(R"(<text x="{}" y="18" class="title">{} seed {}: purchases per upgrade, and the gaps between them</text>)",
                                   f.left, Escape(r.profile), r.seed);
    const double xStep = NiceStep(f.xMax, 10);
    const double bottom = f.h - f.bottom;
    for (double x = 0; x <= f.xMax + 1e-9; x += xStep)
        body += fmt::format(R"(<line x1="{0:.1f}" y1="{1}" x2="{0:.1f}" y2="{2}" class="grid"/><text x="{0:.1f}" y="{3}" class="tick" text-anchor="middle">{4:g}</text>)",
                            f.X(x), f.top, bottom, bottom + 14, x);
    body += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" class="axis" text-anchor="middle">game minutes</text>)", (f.left + f.w) / 2, f.h - 6);
    for (size_t row = 0; row < names.size(); ++row) {
        const double y = f.top + 16.0 * static_cast<double>(row) + 10;
        body += fmt::format(R"(<text x="{}" y="{:.1f}" class="tick" text-anchor="end">{}</text>)", f.left - 6, y + 4, Escape(names[row]));
        for (const Purchase& p : r.purchases)
            if (p.upgrade == names[row])
                body += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="4" fill="{}"><title>{} stage {} at {} for {}</title></circle>)",
                                    f.X(p.at / 60.0), y, ProfileColour(r.profile), Escape(p.upgrade), p.level, Seconds(p.at), p.price);
    }
    const double gy = f.top + 16.0 * static_cast<double>(names.size()) + 6;
    body += fmt::format(R"(<text x="{}" y="{:.1f}" class="tick" text-anchor="end">gaps</text>)", f.left - 6, gy + 10);
    // The first bar runs from the start of the game to the first purchase, a wait that GapChart
    // and the early-gap figure leave out. The time after the last purchase gets no bar.
    double prev = 0.0;
    for (const Purchase& p : r.purchases) {
        const double gap = p.at - prev;
        // One unit is taken off the width to part neighbouring bars, and the minimum of 0.5 keeps
        // a bar visible when two purchases fall close together. A gap of exactly 60 s still has
        // the blue fill.
        body += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="12" fill="{}"><title>{} without a purchase before {} stage {}</title></rect>)",
                            f.X(prev / 60.0), gy, std::max(0.5, f.X(p.at / 60.0) - f.X(prev / 60.0) - 1.0),
                            gap > 60.0 ? "#d62728" : "#9ecae1", Seconds(gap), Escape(p.upgrade), p.level);
        prev = p.at;
    }
    return Svg(fmt::format("timeline-{}-{}", r.profile, r.seed), f, body);
}

// Every gap between purchases, where it begins and how long it lasts, all runs.
std::string GapChart(const std::vector<RunMetrics>& runs) {
    Frame f;
    f.xMax = LongestMinutes(runs);
    // Starting at 60 keeps the one-minute line inside the chart even if all gaps are shorter.
    f.yMax = 60.0;
    for (const RunMetrics& r : runs)
        for (size_t i = 1; i < r.purchases.size(); ++i) f.yMax = std::max(f.yMax, r.purchases[i].at - r.purchases[i - 1].at);
    f.yMax = std::ceil(f.yMax / NiceStep(f.yMax, 5)) * NiceStep(f.yMax, 5);
    std::string body = Axes(f, "Gaps between purchases (seconds), by when they begin; the line is one minute", "seconds", false);
    body += fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" class="goal"/>)", f.left, f.Y(60), f.w - f.right, f.Y(60));
    // The band shades the early window, in which a gap must begin to be judged. In runs shorter
    // than the window, X stops it at the right edge.
    body += fmt::format(R"(<rect x="{}" y="{}" width="{:.1f}" height="{:.1f}" class="band"/>)", f.left, f.top, f.X(EARLY_WINDOW / 60.0) - f.left,
                        f.h - f.top - f.bottom);
    for (const RunMetrics& r : runs)
        for (size_t i = 1; i < r.purchases.size(); ++i) {
            // Purchases are sorted by time in AnalyseChecked, so the difference is not negative.
            const double gap = r.purchases[i].at - r.purchases[i - 1].at;
            body += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="3" fill="{}" opacity="0.7"><title>{} seed {}: {} before {}</title></circle>)",
                                f.X(r.purchases[i - 1].at / 60.0), f.Y(gap), ProfileColour(r.profile), r.profile, r.seed, Seconds(gap),
                                Escape(r.purchases[i].upgrade));
        }
    return Svg("gaps", f, body);
}

// When each pier and each level came, one dot per run, with the goals' bands.
std::string MilestoneChart(const std::vector<RunMetrics>& runs) {
    struct Row {
        std::string label;
        // A negative start means that the row has no goal band.
        double bandFrom = -1, bandTo = -1;
    };
    std::vector<Row> rows;
    for (int p = 2; p <= FIRST_LEVEL_PIERS; ++p) rows.push_back({fmt::format("pier {}", p)});
    // At this point the last row is the last pier. These bands, in minutes, repeat the limits that
    // JudgeGoals holds in seconds (1200 to 1800 and 1500 to 2400), so a change to one must be made
    // in the other.
    rows.back().bandFrom = 20;
    rows.back().bandTo = 30;
    rows.push_back({"level 1 done", 25, 40});
    // Has no band because its goal is a duration counted from the end of level 1, while this chart
    // shows time since the start of the run.
    rows.push_back({"level 2 done", -1, -1});
    Frame f;
    f.left = 110;
    f.h = f.top + 22.0 * static_cast<double>(rows.size()) + 48;
    f.xMax = LongestMinutes(runs);
    std::string body = fmt::format(R"(<text x="{}" y="18" class="title">Time to each pier and each level (shaded: the strong profile's goal)</text>)", f.left);
    const double xStep = NiceStep(f.xMax, 10);
    for (double x = 0; x <= f.xMax + 1e-9; x += xStep)
        body += fmt::format(R"(<line x1="{0:.1f}" y1="{1}" x2="{0:.1f}" y2="{2}" class="grid"/><text x="{0:.1f}" y="{3}" class="tick" text-anchor="middle">{4:g}</text>)",
                            f.X(x), f.top, f.h - f.bottom, f.h - f.bottom + 14, x);
    body += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" class="axis" text-anchor="middle">game minutes</text>)", (f.left + f.w) / 2, f.h - 6);
    for (size_t i = 0; i < rows.size(); ++i) {
        const double y = f.top + 22.0 * static_cast<double>(i) + 12;
        body += fmt::format(R"(<text x="{}" y="{:.1f}" class="tick" text-anchor="end">{}</text>)", f.left - 6, y + 4, rows[i].label);
        if (rows[i].bandFrom >= 0)
            body += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="16" class="band"/>)", f.X(rows[i].bandFrom), y - 8,
                                f.X(rows[i].bandTo) - f.X(rows[i].bandFrom));
        for (const RunMetrics& r : runs) {
            std::optional<double> at;
            // The rows follow the order in which they were added. With five piers, rows 0 to 3
            // read the same entry of `piers`, row 4 is level 1, and row 5 adds the two levels to
            // get back to run time: 2000 s and 800 s give a dot at 2800 s.
            if (i + 1 < static_cast<size_t>(FIRST_LEVEL_PIERS)) at = r.piers.size() > i ? r.piers[i] : std::nullopt;
            else if (i + 1 == static_cast<size_t>(FIRST_LEVEL_PIERS)) at = r.levelOne;
            else if (r.levelOne && r.levelTwo) at = *r.levelOne + *r.levelTwo;
            if (!at) continue;
            body += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="4" fill="{}" opacity="0.75"><title>{} seed {}: {}</title></circle>)",
                                f.X(*at / 60.0), y, ProfileColour(r.profile), r.profile, r.seed, Seconds(*at));
        }
    }
    return Svg("milestones", f, body);
}

// Each run's income split by source, as a bar of shares.
std::string IncomeChart(const std::vector<RunMetrics>& runs) {
    Frame f;
    f.left = 110;
    f.h = f.top + 20.0 * static_cast<double>(runs.size()) + 20;
    std::string body = fmt::format(R"(<text x="{}" y="18" class="title">Income by source: the player's cargo, the workers' cargo, bonuses</text>)", f.left);
    // RenderHtml repeats these colours in the legend above the chart, so the two lists must be
    // changed together.
    const char* colours[] = {"#2ca02c", "#8c6bb1", "#d62728"};
    for (size_t i = 0; i < runs.size(); ++i) {
        const RunMetrics& r = runs[i];
        const double y = f.top + 20.0 * static_cast<double>(i);
        const double parts[] = {double(r.incomePlayer), double(r.incomeWorkers), double(r.incomeBonus)};
        // The minimum of 1 avoids a division by zero for a run without income, whose bars then
        // have no width.
        const double total = std::max(1.0, parts[0] + parts[1] + parts[2]);
        body += fmt::format(R"(<text x="{}" y="{:.1f}" class="tick" text-anchor="end">{} seed {}</text>)", f.left - 6, y + 12, r.profile, r.seed);
        double x = f.left;
        const char* names[] = {"player", "workers", "bonuses"};
        for (int k = 0; k < 3; ++k) {
            const double w = (f.w - f.left - f.right) * parts[k] / total;
            body += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="15" fill="{}"><title>{}: {} ({:.0f} %)</title></rect>)", x, y, w,
                                colours[k], names[k], Money(parts[k]), 100.0 * parts[k] / total);
            // The share is printed only where the bar has room for it. The full bar is 774 wide,
            // so parts of about 5 % or less go without a label and keep just their tooltip.
            if (w > 40)
                body += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" class="inbar">{:.0f} %</text>)", x + 4, y + 11, 100.0 * parts[k] / total);
            x += w;
        }
    }
    return Svg("income", f, body);
}

// Takes a copy because it sorts. For an even count it returns the upper of the two middle values,
// not their mean: 10, 20, 30, 40 gives 30.
std::optional<double> Median(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds to one decimal, so 83.26 becomes 83.3, and writes a missing value as null.
nlohmann::ordered_json Optional(const std::optional<double>& v) {
    return v ? nlohmann::ordered_json(std::round(*v * 10.0) / 10.0) : nlohmann::ordered_json(nullptr);
}

// Declared ahead so that Analyse, which lies outside the unnamed namespace, can call it before its
// definition.
RunMetrics AnalyseChecked(const json& report, const std::string& profile, uint32_t seed);

}  // namespace

// Catches what the JSON library throws when a field has the wrong type, such as a level given as
// text. The answer is a fresh RunMetrics, so no half-read figures get out with the error. Other
// exceptions pass through.
RunMetrics Analyse(const json& report, const std::string& profile, uint32_t seed) {
    try {
        return AnalyseChecked(report, profile, seed);
    } catch (const json::exception& e) {
        RunMetrics m;
        m.profile = profile;
        m.seed = seed;
        m.error = std::string("the report is damaged: ") + e.what();
        return m;
    }
}

namespace {

RunMetrics AnalyseChecked(const json& report, const std::string& profile, uint32_t seed) {
    RunMetrics m;
    m.profile = profile;
    m.seed = seed;
    // The shape is checked first because operator[] on a const JSON object requires the key to
    // exist.
    if (!report.is_object() || !report.contains("moneySeries") || !report.contains("purchases") ||
        !report["purchases"].is_array() || !report.contains("moneyConservation")) {
        m.error = "the report has no money series, purchases or conservation figures";
        return m;
    }
    m.gameSeconds = report.value("gameSeconds", 0.0);
    const json& s = report["moneySeries"];
    // The list is positional and must follow the order of the fields in Series. A swapped pair
    // would still compile, as the columns share one type.
    m.series = {Column(s, "gameSeconds"), Column(s, "held"),   Column(s, "earned"),  Column(s, "spent"),
                Column(s, "waiting"),     Column(s, "player"), Column(s, "workers"), Column(s, "bonus")};
    const size_t n = m.series.t.size();
    for (auto* c : {&m.series.held, &m.series.earned, &m.series.spent, &m.series.waiting, &m.series.player, &m.series.workers,
                    &m.series.bonus})
        if (c->size() != n) {
            m.error = "the money series' columns differ in length";
            return m;
        }
    // The income columns are running totals, so the last sample holds the income of the whole run.
    // An empty series has no last sample and is skipped.
    if (n > 0) {
        m.incomePlayer = static_cast<long long>(m.series.player.back());
        m.incomeWorkers = static_cast<long long>(m.series.workers.back());
        m.incomeBonus = static_cast<long long>(m.series.bonus.back());
    }
    const json& c = report["moneyConservation"];
    // A report that doesn't say whether the money adds up counts as not conserved.
    m.conserved = c.value("holds", false);
    m.conservationGap = c.value("worstGap", 0LL);

    for (const json& p : report["purchases"])
        m.purchases.push_back({p.value("upgrade", ""), p.value("level", 0), p.value("gameSeconds", 0.0), p.value("price", 0), std::nullopt});
    // The first purchase, the gaps, the pier times and the charts below rely on this time order.
    // The stable sort keeps purchases made at the same moment in the order of the report.
    std::stable_sort(m.purchases.begin(), m.purchases.end(), [](const Purchase& a, const Purchase& b) { return a.at < b.at; });
    for (Purchase& p : m.purchases) p.payback = Payback(m.series, p.at, p.price);
    if (!m.purchases.empty()) m.firstPurchase = m.purchases.front().at;

    // Gaps that begin in the early window, the last one open to the end of the run.
    for (size_t i = 0; i < m.purchases.size(); ++i) {
        const double from = m.purchases[i].at;
        // The list is sorted, so no later gap can begin inside the window either. A gap that
        // begins inside it is measured in full, even where it ends long after.
        if (from >= EARLY_WINDOW) break;
        const double to = i + 1 < m.purchases.size() ? m.purchases[i + 1].at : m.gameSeconds;
        // The strict comparison keeps the earliest of several equally long gaps.
        if (to - from > m.maxGapFirstTenMinutes) {
            m.maxGapFirstTenMinutes = to - from;
            m.maxGapAt = from;
        }
    }
    // There is no entry for the first pier: stage n of SeaportProgress1 sits at index n - 1 and is
    // shown as pier n + 1. Piers that were not opened stay empty.
    m.piers.assign(FIRST_LEVEL_PIERS - 1, std::nullopt);
    for (const Purchase& p : m.purchases) {
        // The check on the level keeps the index within the list. The first purchase in time wins
        // if a stage appears twice.
        if (p.upgrade == "SeaportProgress1" && p.level >= 1 && p.level < FIRST_LEVEL_PIERS && !m.piers[p.level - 1]) m.piers[p.level - 1] = p.at;
        if (p.upgrade == "GameProgress" && p.level == 1 && !m.levelOne) m.levelOne = p.at;
    }
    // Level 2 is a duration, so it needs the end of level 1 to count from. A completion time that
    // isn't a number throws here, and Analyse reports the file as damaged.
    if (m.levelOne && report.contains("completedGameSeconds")) m.levelTwo = report["completedGameSeconds"].get<double>() - *m.levelOne;
    return m;
}

}  // namespace

// A goal passes only if each run of its profile gives a value within the limits. A run that has no
// value, or ended in an error, fails it. The check of the money comes last and covers the runs of
// all profiles.
std::vector<GoalResult> JudgeGoals(const std::vector<RunMetrics>& runs) {
    struct Goal {
        const char* id;
        const char* profile;
        const char* text;
        std::optional<double> (*value)(const RunMetrics&);
        double from, to;  // [Units: s] the value must lie in [from, to]
    };
    static const Goal goals[] = {
        {"first_purchase", "strong", "first upgrade within 75 s of a clean start", [](const RunMetrics& r) { return r.firstPurchase; }, 0, 75},
        {"early_gaps", "strong", "no gap between purchases over 60 s in the first 10 minutes",
         [](const RunMetrics& r) -> std::optional<double> {
             // Without a purchase no gap was measured, and the untouched figure must not pass as a
             // run without gaps.
             if (!r.firstPurchase) return std::nullopt;
             return r.maxGapFirstTenMinutes;
         },
         0, 60},
        {"five_piers", "strong", "all five piers of level 1 open between 20 and 30 minutes",
         [](const RunMetrics& r) { return r.piers.empty() ? std::nullopt : r.piers.back(); }, 1200, 1800},
        {"level_one", "strong", "level 1 finished between 25 and 40 minutes", [](const RunMetrics& r) { return r.levelOne; }, 1500, 2400},
        {"level_two", "strong", "level 2 finished between 10 and 20 minutes after it starts", [](const RunMetrics& r) { return r.levelTwo; },
         600, 1200},
        {"casual_level_one", "casual", "level 1 finished within 60 minutes", [](const RunMetrics& r) { return r.levelOne; }, 0, 3600},
    };
    std::vector<GoalResult> out;
    const std::set<std::string> profiles = Profiles(runs);
    for (const Goal& g : goals) {
        // A goal whose profile was not run is left out of the results, so it neither passes nor
        // fails.
        if (!profiles.count(g.profile)) continue;
        GoalResult res{g.id, g.profile, g.text, true, ""};
        for (const RunMetrics& r : runs) {
            if (r.profile != g.profile) continue;
            const std::optional<double> v = r.error.empty() ? g.value(r) : std::nullopt;
            // Both limits belong to the range: a first purchase at exactly 75 s still passes.
            const bool ok = v && *v >= g.from && *v <= g.to;
            res.pass = res.pass && ok;
            // Collects one entry per seed, such as "seed 1: 50 s, seed 2: 80 s (fails)".
            res.detail += fmt::format("{}seed {}: {}{}", res.detail.empty() ? "" : ", ", r.seed, Seconds(v), ok ? "" : " (fails)");
        }
        out.push_back(res);
    }
    GoalResult conserved{"money_conserved", "all", "money conserved: begun with + earned = held + spent + waiting in stacks", true, ""};
    for (const RunMetrics& r : runs) {
        const bool ok = r.error.empty() && r.conserved;
        conserved.pass = conserved.pass && ok;
        // Only the runs that fail are named here, with either the amount missing or the error
        // text. If the detail is still empty after the loop, all runs were in order.
        if (!ok)
            conserved.detail += fmt::format("{}{} seed {}: {}", conserved.detail.empty() ? "" : ", ", r.profile, r.seed,
                                            r.error.empty() ? fmt::format("off by {}", r.conservationGap) : r.error);
    }
    if (conserved.detail.empty()) conserved.detail = fmt::format("holds in all {} runs", runs.size());
    out.push_back(conserved);
    return out;
}

// Uses the ordered JSON type so that the keys come out in the order they are set here.
nlohmann::ordered_json Summary(const std::vector<RunMetrics>& runs, const std::vector<GoalResult>& goals) {
    nlohmann::ordered_json s;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RunMetrics& r : runs) {
        nlohmann::ordered_json j;
        j["profile"] = r.profile;
        j["seed"] = r.seed;
        // A failed run is listed with its profile, seed and error only, so a reader of the summary
        // must not expect the other keys in each entry.
        if (!r.error.empty()) {
            j["error"] = r.error;
            list.push_back(j);
            continue;
        }
        j["gameSeconds"] = r.gameSeconds;
        j["firstPurchaseSeconds"] = Optional(r.firstPurchase);
        j["maxGapFirstTenMinutesSeconds"] = std::round(r.maxGapFirstTenMinutes * 10.0) / 10.0;
        nlohmann::ordered_json piers = nlohmann::ordered_json::array();
        for (const auto& p : r.piers) piers.push_back(Optional(p));
        j["pierOpenSeconds"] = piers;
        j["levelOneSeconds"] = Optional(r.levelOne);
        j["levelTwoSeconds"] = Optional(r.levelTwo);
        j["income"] = {{"player", r.incomePlayer}, {"workers", r.incomeWorkers}, {"bonus", r.incomeBonus}};
        j["moneyConserved"] = r.conserved;
        nlohmann::ordered_json purchases = nlohmann::ordered_json::array();
        for (const Purchase& p : r.purchases)
            purchases.push_back({{"upgrade", p.upgrade}, {"level", p.level}, {"gameSeconds", p.at}, {"price", p.price}, {"paybackSeconds", Optional(p.payback)}});
        j["purchases"] = purchases;
        list.push_back(j);
    }
    s["runs"] = list;
    nlohmann::ordered_json g = nlohmann::ordered_json::array();
    // Covers only the goals that were judged; an empty list counts as passed.
    bool all = true;
    for (const GoalResult& r : goals) {
        g.push_back({{"id", r.id}, {"profile", r.profile}, {"goal", r.text}, {"pass", r.pass}, {"detail", r.detail}});
        all = all && r.pass;
    }
    s["goals"] = g;
    s["allPass"] = all;
    return s;
}

std::string RenderHtml(const std::vector<RunMetrics>& runs, const std::vector<GoalResult>& goals, const std::string& title) {
    // The charts draw just the runs that were read without an error. The legend, the goals and the
    // table of runs still use the full list, so a failed seed stays visible on the page.
    std::vector<RunMetrics> ok;
    for (const RunMetrics& r : runs)
        if (r.error.empty()) ok.push_back(r);
    // The styles are written into the page and the charts are inline SVG, so the page is one file
    // with nothing to load. The class names here are the ones the chart functions put in their
    // markup.
    std::string h = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>)" + Escape(title) + R"(</title>
<style>
body{font:14px/1.4 sans-serif;margin:16px;color:#222;max-width:960px}
h1{font-size:20px}h2{font-size:16px;margin-top:28px}
table{border-collapse:collapse;font-size:12px}td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}th{background:#f0f0f0}
td.l,th.l{text-align:left}.pass{color:#127a12;font-weight:bold}.fail{color:#c41010;font-weight:bold}
figure{margin:8px 0}svg{background:#fff;border:1px solid #ddd}
.title{font-size:13px;font-weight:bold}.tick{font-size:10px;fill:#444}.axis{font-size:11px;fill:#444}.inbar{font-size:10px;fill:#fff}
.grid{stroke:#e6e6e6}.goal{stroke:#d62728;stroke-dasharray:4 3}.band{fill:#2ca02c;opacity:0.12}
.run{fill:none;stroke-width:1.4;opacity:0.75}
.legend span{margin-right:14px}.legend i{display:inline-block;width:12px;height:12px;margin-right:4px;vertical-align:-1px}
</style></head><body>
)";
    h += "<h1>" + Escape(title) + "</h1>\n";
    std::vector<std::pair<std::string, std::string>> legend;
    for (const std::string& p : Profiles(runs)) {
        int count = 0;
        for (const RunMetrics& r : runs) count += r.profile == p;
        legend.push_back({fmt::format("{} ({} seeds)", p, count), ProfileColour(p)});
    }
    h += Legend(legend);
    h += "<h2>Money over time</h2>\n";
    h += MoneyChart(ok, "money-earned", "Money earned (cargo and bonuses), one line per run", &Series::earned);
    h += MoneyChart(ok, "money-held", "Money held in the wallet, one line per run", &Series::held);

    h += "<h2>Pace goals</h2>\n<table id=\"goals\"><tr><th class=l>profile</th><th class=l>goal</th><th>result</th><th class=l>per seed</th></tr>\n";
    for (const GoalResult& g : goals)
        h += fmt::format("<tr><td class=l>{}</td><td class=l>{}</td><td class=\"{}\">{}</td><td class=l>{}</td></tr>\n", g.profile, Escape(g.text),
                         g.pass ? "pass" : "fail", g.pass ? "pass" : "FAIL", Escape(g.detail));
    h += "</table>\n";

    h += "<h2>Time to each pier and each level</h2>\n" + MilestoneChart(ok);
    h += "<table id=\"runs\"><tr><th class=l>run</th><th>game time</th><th>first purchase</th><th>longest early gap</th>";
    for (int p = 2; p <= FIRST_LEVEL_PIERS; ++p) h += fmt::format("<th>pier {}</th>", p);
    h += "<th>level 1</th><th>level 2 (after level 1)</th><th>money</th></tr>\n";
    for (const RunMetrics& r : runs) {
        if (!r.error.empty()) {
            h += fmt::format("<tr><td class=l>{} seed {}</td><td class=\"l fail\" colspan=9>{}</td></tr>\n", r.profile, r.seed, Escape(r.error));
            continue;
        }
        h += fmt::format("<tr><td class=l>{} seed {}</td><td>{}</td><td>{}</td><td>{}</td>", r.profile, r.seed, Seconds(r.gameSeconds),
                         Seconds(r.firstPurchase), Seconds(r.maxGapFirstTenMinutes));
        // Yields as many cells as the header has pier columns, because AnalyseChecked sizes the
        // list from the same constant.
        for (const auto& p : r.piers) h += "<td>" + Seconds(p) + "</td>";
        h += fmt::format("<td>{}</td><td>{}</td><td class=\"{}\">{}</td></tr>\n", Seconds(r.levelOne), Seconds(r.levelTwo), r.conserved ? "pass" : "fail",
                         r.conserved ? "conserved" : fmt::format("off by {}", r.conservationGap));
    }
    h += "</table>\n";

    h += "<h2>Purchases and the gaps between them</h2>\n" + GapChart(ok);
    std::set<std::string> shown;
    for (const RunMetrics& r : ok)
        if (shown.insert(r.profile).second) h += TimelineChart(r);

    h += "<h2>Income by source</h2>\n";
    h += Legend({{"player's cargo", "#2ca02c"}, {"workers' cargo", "#8c6bb1"}, {"bonuses (seagull, chests, starting gift)", "#d62728"}});
    h += IncomeChart(ok);

    // Payback of each stage: the median over the seeds of each profile.
    h += "<h2>Payback time of every upgrade stage</h2>\n<p>The price over the cargo income it added (the rate over the minute after "
         "it, less the rate over the minute before); a dash where the income did not rise.</p>\n";
    const std::set<std::string> profileSet = Profiles(ok);
    const std::vector<std::string> profiles(profileSet.begin(), profileSet.end());
    // Keeps the stages in the order they are first met, going through the runs one by one, whereas
    // the maps sort by name. `prices` also serves to tell whether a stage is already listed, and
    // holds the price of the last run that bought it.
    std::vector<std::pair<std::string, int>> stages;
    std::map<std::pair<std::string, int>, int> prices;
    std::map<std::tuple<std::string, std::string, int>, std::vector<double>> paybacks, times;
    for (const RunMetrics& r : ok)
        for (const Purchase& p : r.purchases) {
            const auto key = std::make_pair(p.upgrade, p.level);
            if (!prices.count(key)) stages.push_back(key);
            prices[key] = p.price;
            times[{r.profile, p.upgrade, p.level}].push_back(p.at);
            if (p.payback) paybacks[{r.profile, p.upgrade, p.level}].push_back(*p.payback);
        }
    h += "<table id=\"payback\"><tr><th class=l>upgrade</th><th>stage</th><th>price</th>";
    for (const std::string& p : profiles) h += fmt::format("<th>{}: bought at</th><th>{}: payback</th>", p, p);
    h += "</tr>\n";
    for (const auto& key : stages) {
        h += fmt::format("<tr><td class=l>{}</td><td>{}</td><td>{}</td>", Escape(key.first), key.second, prices[key]);
        // A stage that this profile did not buy, or that has no payback, gets an empty list from
        // operator[]. Median then returns no value and the cell shows a dash.
        for (const std::string& p : profiles)
            h += fmt::format("<td>{}</td><td>{}</td>", Seconds(Median(times[{p, key.first, key.second}])),
                             Seconds(Median(paybacks[{p, key.first, key.second}])));
        h += "</tr>\n";
    }
    h += "</table>\n</body></html>\n";
    return h;
}

}  // namespace balance
