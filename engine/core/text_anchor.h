#pragma once
// Where text and layout children sit in their box; shared by world text and the UI.

#include "engine/core/enum_traits.h"

#include <string_view>

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumTraits<TextAnchor> {
    static constexpr std::string_view names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                                 "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

}  // namespace engine
