#include "framework/currency/currencies_helper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using Orvanta::CurrenciesHelper;

namespace {

TEST(MoneyFormat, Table) {
    struct Case {
        int value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {-5, "-5"},
        {-1500, "-1500"},          // below 1000: plain, whatever the size of a negative
        {1000, "1K"},
        {1050, "1.05K"},
        {1100, "1.1K"},
        {1500, "1.5K"},
        {12000, "12K"},
        {12345, "12.3K"},
        {10000, "10K"},
        {99999, "100K"},           // 99.999 with one decimal is 100.0: separator and zero dropped
        {123456, "123K"},
        {123999, "123K"},          // three digits are truncated, not rounded
        {999999, "999K"},
        {1234567, "1.23M"},
        {2000000000, "2B"},
        {2147483647, "2.15B"},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrenciesHelper::Format(c.value), c.text) << c.value;
}

// The decimal separator is the current locale's; trailing zeros go with it.
TEST(MoneyFormat, UsesTheLocaleSeparator) {
    std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a comma separator installed";
    EXPECT_EQ(CurrenciesHelper::Format(1050), "1,05K");
    EXPECT_EQ(CurrenciesHelper::Format(12000), "12K");
    EXPECT_EQ(CurrenciesHelper::Format(1000), "1K");
    EXPECT_EQ(CurrenciesHelper::Format(12345), "12,3K");
    std::setlocale(LC_NUMERIC, old.c_str());
}

}  // namespace
