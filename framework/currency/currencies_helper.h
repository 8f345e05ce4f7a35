#pragma once
// The game's one money format: short amounts with a thousands suffix
// (1500 -> "1.5K", 12000 -> "12K", 123456 -> "123K", 1234567 -> "1.23M").

#include <string>

namespace Orvanta {

class CurrenciesHelper {
public:
    static constexpr const char* DIGITS[] = {"", "K", "M", "B", "T", "Qa"};
    static constexpr int DIGITS_COUNT = 6;

    // Below 1000 (negatives too) the plain integer. Otherwise the value scaled by 1000s in
    // single precision: three or more digits truncated, else one or two decimals with
    // trailing zeros dropped. The decimal separator is the current language's once
    // localisation is up (1,5K in German), the C locale's before.
    static std::string Format(int value);
};

}  // namespace Orvanta
