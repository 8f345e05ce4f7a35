/*
 * Sorts the keys of a pile's three curves by time after loading; stable_sort leaves keys of equal
 * time in their authored order.
 */
#include "game/cargo/resource_database.h"

#include "game/cargo/resource_pile_data.h"

#include <algorithm>

namespace Orvanta::Portivo {

namespace {
void SortKeys(AnimationCurve& c) {
    std::stable_sort(c.keys.begin(), c.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}
}  // namespace

void ResourcePileData::OnLoaded() {
    SortKeys(tensionCurve);
    SortKeys(yCurve);
    SortKeys(springCurve);
}

}  // namespace Orvanta::Portivo
