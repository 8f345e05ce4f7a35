#pragma once
// Navigation areas: number, name and path cost. Numbers 0..15 (a polygon's area travels as one bit
// of Detour's 16-bit polygon flags, so an area mask is 1 << area). Area 1 is never walkable: geometry
// with it is rasterised as solid but no polygon is made from it.
//
// The names and costs come from assets/data/navigation.json; a missing or broken file logs an error
// naming the file and leaves the built-in table: 0 "Walkable", 1 "Not Walkable", 2 "Jump",
// 4 "Jetpack".

#include <array>
#include <string>
#include <string_view>

namespace engine::nav {

inline constexpr int MAX_AREAS = 16;
inline constexpr int WALKABLE_AREA = 0;
inline constexpr int NOT_WALKABLE_AREA = 1;
inline constexpr int ALL_AREAS = -1;   // area mask with every bit set

struct NavAreaInfo {
    std::string name;   // empty: the number is not in use
    float cost = 1.0f;  // [Limit: >= 1] multiplies the length of a path through the area
};

class NavAreas {
public:
    // Reads FILE (JSON: {"areas": [{"id": 0, "name": "Walkable", "cost": 1}, ...]}). On any error
    // the built-in table is kept and false is returned after logging the file and the reason.
    static bool LoadFromFile(const std::string& path);
    // The table from assets/data/navigation.json, read once on first use.
    static void EnsureLoaded();
    static void ResetToBuiltIn();

    // -1 when no area has this exact name.
    static int GetAreaFromName(std::string_view name);
    static float GetAreaCost(int area);     // 1 for a number out of range
    static void SetAreaCost(int area, float cost);
    static std::string GetAreaName(int area);
    static const std::array<NavAreaInfo, MAX_AREAS>& Table();
    // Changes whenever a cost or the table changes, so that cached query filters can refresh.
    static unsigned Version();
};

}  // namespace engine::nav
