/*
 * Shortens an amount by dividing it by 1000 until it is below 1000, counting the steps to pick the
 * suffix. The size of what remains decides the number of decimals, and trailing zeros are then cut
 * with the language's separator in mind.
 */
#include "framework/currency/currencies_helper.h"

#include "framework/localization/localization.h"

#include <fmt/format.h>

#include <clocale>
#include <cmath>
#include <string_view>

namespace Orvanta {

namespace {

bool EndsWithZero(const std::string& s) { return !s.empty() && s.back() == '0'; }

std::string_view LocaleSeparator() {
    // The view points into text owned elsewhere, so it is used at once and not kept.
    if (Localization::IsInitialized()) return Localization::DecimalSeparator();
    const lconv* lc = std::localeconv();
    if (lc && lc->decimal_point && lc->decimal_point[0]) return lc->decimal_point;
    return ".";
}

// fmt always writes '.', so the locale's separator is put in afterwards.
std::string Fixed(float v, int decimals, std::string_view sep) {
    std::string s = decimals == 1 ? fmt::format("{:.1f}", v) : fmt::format("{:.2f}", v);
    if (sep != ".") {
        auto dot = s.find('.');
        if (dot != std::string::npos) s.replace(dot, 1, sep);
    }
    return s;
}

// Drops a trailing zero and the separator before it ("12.0" -> "12").
void DropZeroAndSeparator(std::string& s, std::string_view sep) {
    s.pop_back();
    // The separator may be longer than one byte, so its whole length is compared and cut.
    if (s.size() >= sep.size() && std::string_view(s).substr(s.size() - sep.size()) == sep) s.resize(s.size() - sep.size());
}

}  // namespace

std::string CurrenciesHelper::Format(int value) {
    float v = static_cast<float>(value);
    int k = 0;
    if (value >= 1000) {
        // 1234567 becomes 1234.567, then 1.234567 with k at 2, which ends as "1.23M".
        do {
            v /= 1000.0f;
            ++k;
        } while (v >= 1000.0f);
    }
    if (k == 0) return fmt::format("{}", value);

    const std::string_view sep = LocaleSeparator();
    std::string text;
    if (v >= 100.0f) {
        // Truncated, not rounded: 123.9 thousand shows as 123K.
        text = fmt::format("{}", static_cast<long long>(std::floor(v)));
    } else if (v >= 10.0f) {
        // The branch is chosen before rounding: 99960 gives 99.96, printed as "100.0" and cut to
        // "100K".
        text = Fixed(v, 1, sep);
        if (EndsWithZero(text)) DropZeroAndSeparator(text, sep);
    } else {
        text = Fixed(v, 2, sep);
        // "1.50" loses one zero, "2.00" loses both and the separator, and "1.05" stays whole.
        if (EndsWithZero(text)) {
            text.pop_back();
            if (EndsWithZero(text)) DropZeroAndSeparator(text, sep);
        }
    }
    if (k < DIGITS_COUNT) text += DIGITS[k];
    return text;
}

}  // namespace Orvanta
