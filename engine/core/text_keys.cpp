/*
 * Holds the one installed text lookup and a revision counter that each new lookup advances.
 */
#include "engine/core/text_keys.h"

namespace engine {
namespace {
TextKeys::Lookup& CurrentLookup() {
    static TextKeys::Lookup lookup;
    return lookup;
}
uint32_t revision = 1;
}  // namespace

void TextKeys::SetLookup(Lookup lookup) {
    CurrentLookup() = std::move(lookup);
    Invalidate();
}

std::optional<std::string> TextKeys::Resolve(std::string_view key) {
    const Lookup& l = CurrentLookup();
    // Without a lookup or a key there is no result; calling an empty std::function would throw.
    if (!l || key.empty()) return std::nullopt;
    return l(key);
}

uint32_t TextKeys::Revision() { return revision; }
void TextKeys::Invalidate() { ++revision; }

}  // namespace engine
