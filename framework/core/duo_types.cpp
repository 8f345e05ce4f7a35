#include "framework/core/duo_types.h"

#include "engine/core/random.h"

#include <algorithm>
#include <climits>

namespace Orvanta {

float DuoFloat::RandomBetween() const { return engine::Random::Range(firstValue, secondValue); }

int DuoInt::RandomBetween() const {
    int low = std::min(firstValue, secondValue);
    int high = std::max(firstValue, secondValue);
    // Range excludes its upper end; INT_MAX cannot be bumped, so it is simply never drawn.
    return engine::Random::Range(low, high == INT_MAX ? high : high + 1);
}

engine::Vector3 DuoVector3::RandomBetween() const {
    float x = engine::Random::Range(firstValue.x, secondValue.x);
    float y = engine::Random::Range(firstValue.y, secondValue.y);
    float z = engine::Random::Range(firstValue.z, secondValue.z);
    return {x, y, z};
}

}  // namespace Orvanta
