/*
 * Keeps the process-wide table of navigation areas, which path queries read for costs and other
 * code for names. Lookups go through EnsureLoaded, which reads the JSON file on first use; the
 * file is checked into a separate table that replaces the live one only when all of it is valid,
 * and on failure the built-in table goes in instead. Replacing the table or setting a cost raises
 * a change counter, which lets holders of copied costs notice that they are stale.
 */
#include "engine/nav/nav_areas.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine::nav {

namespace {

// Numbers left out here, 3 and 5 to 15, keep an empty name, which marks them as unused, and a cost
// of 1.
std::array<NavAreaInfo, MAX_AREAS> BuiltIn() {
    std::array<NavAreaInfo, MAX_AREAS> t{};
    t[0] = {"Walkable", 1.0f};
    t[1] = {"Not Walkable", 1.0f};
    t[2] = {"Jump", 2.0f};
    t[4] = {"Jetpack", 1.0f};
    return t;
}

// Main-thread data; the build worker never reads it (builds carry area numbers only).
std::array<NavAreaInfo, MAX_AREAS>& Areas() {
    static std::array<NavAreaInfo, MAX_AREAS> table = BuiltIn();
    return table;
}

// Starts at 1, so a cache that begins at 0 sees a change on its first check.
unsigned& Changes() {
    static unsigned changes = 1;
    return changes;
}

bool& Loaded() {
    static bool loaded = false;
    return loaded;
}

// This replaces whatever table was live, including one from an earlier successful load and costs
// set at run time, so the counter goes up on failure too.
bool Fail(const std::string& path, const std::string& why) {
    Log::ErrorF("[Navigation]: {}: {}; using the built-in areas", path, why);
    Areas() = BuiltIn();
    ++Changes();
    return false;
}

}  // namespace

bool NavAreas::LoadFromFile(const std::string& path) {
    // Set before reading, so a missing or broken file is tried and logged once, not again at each
    // lookup.
    Loaded() = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot open the file");

    // The last argument turns off exceptions: a syntax error gives a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return Fail(path, "not valid JSON");
    if (!doc.is_object() || !doc.contains("areas") || !doc["areas"].is_array())
        return Fail(path, "expected an object with an array \"areas\"");

    std::array<NavAreaInfo, MAX_AREAS> table{};
    const auto& areas = doc["areas"];
    for (size_t i = 0; i < areas.size(); ++i) {
        const auto& a = areas[i];
        const std::string where = "/areas/" + std::to_string(i);
        if (!a.is_object()) return Fail(path, where + " is not an object");
        if (!a.contains("id") || !a["id"].is_number_integer()) return Fail(path, where + "/id must be an integer");
        if (!a.contains("name") || !a["name"].is_string()) return Fail(path, where + "/name must be a string");
        // Read wide: 4294967296 must not wrap into area 0.
        const long long wide = a["id"].get<long long>();
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // is tested in its own type: 15 passes, 16 and -1 are refused.
        if (a["id"].is_number_unsigned() ? a["id"].get<unsigned long long>() >= static_cast<unsigned long long>(MAX_AREAS)
                                         : (wide < 0 || wide >= MAX_AREAS))
            return Fail(path, where + "/id " + a["id"].dump() + " is outside 0.." + std::to_string(MAX_AREAS - 1));
        const int id = static_cast<int>(wide);
        std::string name = a["name"].get<std::string>();
        if (name.empty()) return Fail(path, where + "/name is empty");
        // A filled name doubles as the mark that the number is taken, which is why an empty name
        // is refused just before.
        if (!table[id].name.empty()) return Fail(path, where + "/id " + std::to_string(id) + " is listed twice");
        float cost = 1.0f;
        if (a.contains("cost")) {
            if (!a["cost"].is_number()) return Fail(path, where + "/cost must be a number");
            const double wideCost = a["cost"].get<double>();
            // Tested as a double, before narrowing to float. Below 1, the straight-line distance
            // could overestimate the remaining cost and the search might miss the cheapest path.
            if (!(wideCost >= 1.0 && wideCost <= 1e9)) return Fail(path, where + "/cost must be from 1 to 1e9");
            cost = static_cast<float>(wideCost);
        }
        table[id] = {std::move(name), cost};
    }
    // The mesh build gives area 1 a fixed role by number, so a file may not leave either of these
    // two out.
    if (table[WALKABLE_AREA].name.empty() || table[NOT_WALKABLE_AREA].name.empty())
        return Fail(path, "areas 0 and 1 must be named");
    Areas() = std::move(table);
    ++Changes();
    return true;
}

void NavAreas::EnsureLoaded() {
    if (Loaded()) return;
    LoadFromFile(Application::assetsPath() + "data/navigation.json");
}

// Marking the table as loaded keeps the next lookup from replacing it with the file.
void NavAreas::ResetToBuiltIn() {
    Areas() = BuiltIn();
    ++Changes();
    Loaded() = true;
}

int NavAreas::GetAreaFromName(std::string_view name) {
    EnsureLoaded();
    const auto& t = Areas();
    for (int i = 0; i < MAX_AREAS; ++i)
        if (!t[i].name.empty() && t[i].name == name) return i;
    return -1;
}

float NavAreas::GetAreaCost(int area) {
    EnsureLoaded();
    if (area < 0 || area >= MAX_AREAS) return 1.0f;
    return Areas()[area].cost;
}

// Costs below 1 are raised to 1, so 0.5 is stored as 1; a number out of range or a cost that is
// not finite is ignored. The counter rises even when the value stays the same.
void NavAreas::SetAreaCost(int area, float cost) {
    EnsureLoaded();
    if (area < 0 || area >= MAX_AREAS || !std::isfinite(cost)) return;
    Areas()[area].cost = cost < 1.0f ? 1.0f : cost;
    ++Changes();
}

// Reading the version does not load the file; the first lookup that does will raise it.
unsigned NavAreas::Version() { return Changes(); }

std::string NavAreas::GetAreaName(int area) {
    EnsureLoaded();
    if (area < 0 || area >= MAX_AREAS) return {};
    return Areas()[area].name;
}

// This is the live table, not a snapshot: later cost changes and reloads show through the
// reference.
const std::array<NavAreaInfo, MAX_AREAS>& NavAreas::Table() {
    EnsureLoaded();
    return Areas();
}

}  // namespace engine::nav
