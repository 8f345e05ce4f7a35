#pragma once
// Every upgrade of the game. Level content is found by these names ("SeaportProgress{n}",
// "PierWorkers{n}_{p}", "PierCar{n}_{p}", "PierBoat{n}_{p}") and save keys hash them, so a
// name never changes once shipped. Values: level n × 100, + p workers, + 10 + p car, + 20 + p ship.

#include "engine/assets/reflection.h"

#include <optional>
#include <string_view>

namespace Orvanta::Portivo {

enum class UpgradeType : int32_t {
    GameProgress = 0,
    SeaportProgress1 = 100,
    PierWorkers1_1 = 101,
    PierWorkers1_2 = 102,
    PierWorkers1_3 = 103,
    PierWorkers1_4 = 104,
    PierWorkers1_5 = 105,
    PierCar1_1 = 111,
    PierCar1_2 = 112,
    PierCar1_3 = 113,
    PierCar1_4 = 114,
    PierCar1_5 = 115,
    PierBoat1_1 = 121,
    PierBoat1_2 = 122,
    PierBoat1_3 = 123,
    PierBoat1_4 = 124,
    PierBoat1_5 = 125,
    SeaportProgress2 = 200,
    PierWorkers2_1 = 201,
    PierCar2_1 = 211,
    PierBoat2_1 = 221,
};

// The name of a value, empty for a value without one.
std::string_view UpgradeTypeName(UpgradeType type);
// Exact, case-sensitive lookup by name.
std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name);

}  // namespace Orvanta::Portivo

template <>
struct engine::EnumTraits<Orvanta::Portivo::UpgradeType> {
    static constexpr std::pair<std::string_view, int> values[] = {
        {"GameProgress", 0},       {"SeaportProgress1", 100}, {"PierWorkers1_1", 101}, {"PierWorkers1_2", 102},
        {"PierWorkers1_3", 103},   {"PierWorkers1_4", 104},   {"PierWorkers1_5", 105}, {"PierCar1_1", 111},
        {"PierCar1_2", 112},       {"PierCar1_3", 113},       {"PierCar1_4", 114},     {"PierCar1_5", 115},
        {"PierBoat1_1", 121},      {"PierBoat1_2", 122},      {"PierBoat1_3", 123},    {"PierBoat1_4", 124},
        {"PierBoat1_5", 125},      {"SeaportProgress2", 200}, {"PierWorkers2_1", 201}, {"PierCar2_1", 211},
        {"PierBoat2_1", 221},
    };
};
