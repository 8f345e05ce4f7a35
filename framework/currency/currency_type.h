#pragma once
// The currency kinds. Money is the only one. `Currency::Type` names this same enumeration.

#include "engine/assets/reflection.h"

namespace Orvanta {

enum class CurrencyType : int32_t { Money = 0 };

}  // namespace Orvanta

template <>
struct engine::EnumTraits<Orvanta::CurrencyType> {
    static constexpr std::string_view names[] = {"Money"};
};
