#pragma once
// The seventeen cargo kinds. Pile saves store the numbers, and pool names are built from the
// names, so neither may change.

#include "engine/core/enum_traits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Orvanta::Portivo {

enum class ResourceType : int32_t {
    Box = 0,
    IceCream = 1,
    Clock = 2,
    Kivi = 3,
    Apple = 4,
    Banana = 5,
    Cherry = 6,
    Fish = 7,
    GiftBox = 8,
    Grape = 9,
    Lemon = 10,
    Orange = 11,
    Pizza = 12,
    Pumpkin = 13,
    Shoe = 14,
    Tomato = 15,
    Orvanta = 16,
};

inline constexpr int RESOURCE_TYPE_COUNT = 17;

inline constexpr std::array<std::string_view, RESOURCE_TYPE_COUNT> RESOURCE_TYPE_NAMES = {
    "Box",   "IceCream", "Clock", "Kivi",  "Apple",   "Banana", "Cherry", "Fish",   "GiftBox",
    "Grape", "Lemon",    "Orange", "Pizza", "Pumpkin", "Shoe",   "Tomato", "Orvanta",
};

// The value's name; empty for a number outside the enumeration (files may hold any int32).
constexpr std::string_view ToString(ResourceType type) {
    const auto v = static_cast<int32_t>(type);
    return (v >= 0 && v < RESOURCE_TYPE_COUNT) ? RESOURCE_TYPE_NAMES[static_cast<size_t>(v)] : std::string_view{};
}

constexpr std::optional<ResourceType> ResourceTypeFromName(std::string_view name) {
    for (int i = 0; i < RESOURCE_TYPE_COUNT; ++i) {
        if (RESOURCE_TYPE_NAMES[static_cast<size_t>(i)] == name) return static_cast<ResourceType>(i);
    }
    return std::nullopt;
}

}  // namespace Orvanta::Portivo

template <>
struct engine::EnumTraits<Orvanta::Portivo::ResourceType> {
    static constexpr const auto& names = Orvanta::Portivo::RESOURCE_TYPE_NAMES;
};
