#pragma once
// Texts shown by key. UI texts and world labels may carry a key instead of a fixed text; the
// game installs the lookup (its string tables) and bumps the revision when the language
// changes, and every keyed text picks up its new wording the next time it is laid out.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TextKeys {
public:
    // Returns the text for KEY, or nothing when no table has it (the authored text stays).
    using Lookup = std::function<std::optional<std::string>(std::string_view key)>;

    static void SetLookup(Lookup lookup);  // also bumps the revision
    static std::optional<std::string> Resolve(std::string_view key);
    // Changes whenever keyed texts must be looked up again.
    static uint32_t Revision();
    static void Invalidate();
};

}  // namespace engine
