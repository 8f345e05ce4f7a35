#include "framework/save/string_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Orvanta::StringHash;

// Reference walk written out by hand for a few texts; each adds a twist of the rule.
int32_t Manual(std::u16string_view s) {
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < s.size(); i += 2) {
        if (s[i] == 0) break;
        h1 = (h1 * 33u) ^ s[i];
        if (i + 1 == s.size() || s[i + 1] == 0) break;
        h2 = (h2 * 33u) ^ s[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 0x5D588B65u);
}

TEST(StringHash, KnownValues) {
    EXPECT_EQ(StringHash(std::string_view("")), 371857150);
    EXPECT_EQ(StringHash(std::string_view("abc")), 1099313834);
}

TEST(StringHash, WalksPairsOfCodeUnits) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a", u"a"},                          // odd length: only h1 moves
        {"ab", u"ab"},
        {"currency:0", u"currency:0"},
        {"Upgrade Purchase Point:PierCar1_2", u"Upgrade Purchase Point:PierCar1_2"},
        {"caf\xC3\xA9", u"caf\u00E9"},        // one code unit for U+00E9
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"}, // a surrogate pair counts as two units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringHash(std::string_view(c.utf8)), Manual(c.utf16)) << c.utf8;
        EXPECT_EQ(StringHash(std::u16string_view(c.utf16)), Manual(c.utf16)) << c.utf8;
    }
    // Swapping the two lanes changes the result.
    EXPECT_NE(StringHash(std::string_view("ab")), StringHash(std::string_view("ba")));
}

TEST(StringHash, StopsAtTheFirstZeroUnit) {
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(StringHash(std::string_view(withZero)), StringHash(std::string_view("ab")));
    const std::string zeroSecond("abc\0e", 5);  // zero as the second unit of a pair
    EXPECT_EQ(StringHash(std::string_view(zeroSecond)), StringHash(std::string_view("abc")));
}

TEST(StringHash, MalformedUtf8CountsAsReplacementCharacter) {
    EXPECT_EQ(StringHash(std::string_view("a\xFF")), StringHash(std::u16string_view(u"a\uFFFD")));
    EXPECT_EQ(StringHash(std::string_view("a\xC3")), StringHash(std::u16string_view(u"a\uFFFD")));
}

}  // namespace
