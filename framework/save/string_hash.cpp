/*
 * Turns text into a 32-bit key by hashing its UTF-16 code units. UTF-8 input is first widened or
 * decoded to UTF-16 and then handed to the UTF-16 overload, so both overloads agree on the same
 * text. Nothing is kept between calls.
 */
#include "framework/save/string_hash.h"

#include <string>

namespace Orvanta {
namespace {

// Decodes UTF-8 into UTF-16 code units; each malformed sequence becomes one U+FFFD.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else {
            size_t need = 0;
            uint32_t min = 0;
            if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1F; min = 0x80; }
            else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0F; min = 0x800; }
            else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07; min = 0x10000; }
            // Stray continuation bytes and leads from 0xF8 up leave need at 0 and fail here, as
            // does a sequence cut off by the end of the text.
            bool ok = need > 0 && i + need < s.size();
            for (size_t k = 1; ok && k <= need; ++k) {
                const auto b = static_cast<unsigned char>(s[i + k]);
                if ((b & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (b & 0x3F);
            }
            // Overlong forms, values past U+10FFFF and encoded surrogates are refused: C0 80
            // decodes to 0, below min 0x80.
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) len = need + 1;
            else cp = 0xFFFD;
        }
        // U+1F600 leaves 0xF600, giving the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

}  // namespace

int32_t StringHash(std::u16string_view text) {
    // Unsigned, so overflow wraps. For "ab", h1 becomes 177573 ^ 97 = 177604 and h2 becomes 177573
    // ^ 98 = 177607.
    uint32_t h1 = 5381;
    uint32_t h2 = 5381;
    for (size_t i = 0; i < text.size(); i += 2) {
        const char16_t c0 = text[i];
        if (c0 == 0) break;
        h1 = (h1 * 33u) ^ c0;
        if (i + 1 >= text.size()) break;
        const char16_t c1 = text[i + 1];
        if (c1 == 0) break;
        h2 = (h2 * 33u) ^ c1;
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

int32_t StringHash(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII bytes equal their UTF-16 units, so widening replaces decoding.
    if (ascii) {
        std::u16string units(utf8.begin(), utf8.end());
        return StringHash(std::u16string_view(units));
    }
    return StringHash(std::u16string_view(ToUtf16(utf8)));
}

}  // namespace Orvanta
