#pragma once
// Pairs of values used as ranges in authored data: {"firstValue": 1, "secondValue": 3}.

#include "engine/assets/reflection.h"
#include "engine/core/math.h"

namespace Orvanta {

struct DuoFloat {
    float firstValue = 0.0f;
    float secondValue = 0.0f;

    DuoFloat() = default;
    DuoFloat(float first, float second) : firstValue(first), secondValue(second) {}

    // Uniform in [firstValue, secondValue] (either order).
    float RandomBetween() const;
    // firstValue + (secondValue - firstValue) * t, t not clamped.
    float Lerp(float t) const { return firstValue + (secondValue - firstValue) * t; }

    static void Reflect(engine::TypeBuilder<DuoFloat>& t) {
        t.Field("firstValue", &DuoFloat::firstValue).Field("secondValue", &DuoFloat::secondValue);
    }
};

struct DuoInt {
    int firstValue = 0;
    int secondValue = 0;

    DuoInt() = default;
    DuoInt(int first, int second) : firstValue(first), secondValue(second) {}

    // Uniform over the integers from the smaller to the larger value, both included.
    int RandomBetween() const;

    static void Reflect(engine::TypeBuilder<DuoInt>& t) {
        t.Field("firstValue", &DuoInt::firstValue).Field("secondValue", &DuoInt::secondValue);
    }
};

struct DuoVector3 {
    engine::Vector3 firstValue{0.0f};
    engine::Vector3 secondValue{0.0f};

    DuoVector3() = default;
    DuoVector3(const engine::Vector3& first, const engine::Vector3& second) : firstValue(first), secondValue(second) {}

    // x, y and z each drawn independently between the two vectors' components.
    engine::Vector3 RandomBetween() const;

    static void Reflect(engine::TypeBuilder<DuoVector3>& t) {
        t.Field("firstValue", &DuoVector3::firstValue).Field("secondValue", &DuoVector3::secondValue);
    }
};

}  // namespace Orvanta
