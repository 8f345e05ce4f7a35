#pragma once
// The string hash that turns key texts into save keys. Stored keys depend on it, so it must
// give the same value on every run and device: two interleaved djb2-style lanes over the
// text's UTF-16 code units, stopping at the end or at the first code unit 0.

#include <cstdint>
#include <string_view>

namespace Orvanta {

int32_t StringHash(std::u16string_view text);
// UTF-8 text, hashed over its UTF-16 form (invalid bytes count as U+FFFD, as .NET decodes them).
int32_t StringHash(std::string_view utf8);

}  // namespace Orvanta
