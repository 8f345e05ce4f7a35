/*
 * Evaluates easing curves as stateless functions of progress p, and maps an enumeration value to
 * its function. Interpolate goes through GetFunction, whose table must follow the enumeration's
 * order. Curves start at 0 and end at 1, up to float rounding, but some leave that range in
 * between. Two-part curves switch at p = 0.5, where both halves give 0.5.
 */
#include "framework/tween/ease.h"

#include <cmath>

namespace Orvanta {

namespace {
constexpr float PI = 3.14159265358979323846f;
constexpr float HALF_PI = PI / 2.0f;
// Thirteen quarter turns, so sin(ELASTIC * p) is 0 at p = 0 and 1 at p = 1, which lets the elastic
// curves land on their end values.
constexpr float ELASTIC = 13.0f * PI / 2.0f;

float Pow2(float x) { return std::exp2(x); }
}  // namespace

float Ease::Linear(float p) { return p; }
float Ease::QuadIn(float p) { return p * p; }
float Ease::QuadOut(float p) { return p * (2.0f - p); }
// Slow at both ends and fastest in the middle: 0.25 gives 0.125 and 0.75 gives 0.875.
float Ease::QuadOutIn(float p) { return p < 0.5f ? 2.0f * p * p : -2.0f * p * p + 4.0f * p - 1.0f; }
float Ease::CubicIn(float p) { return p * p * p; }
float Ease::CubicOut(float p) {
    float f = p - 1.0f;
    return f * f * f + 1.0f;
}
float Ease::CubicInOut(float p) {
    if (p < 0.5f) return 4.0f * p * p * p;
    float f = 2.0f * p - 2.0f;
    return f * f * f / 2.0f + 1.0f;
}
float Ease::QuartIn(float p) { return p * p * p * p; }
float Ease::QuartOut(float p) {
    float f = p - 1.0f;
    return 1.0f - f * f * f * f;
}
float Ease::QuartInOut(float p) {
    if (p < 0.5f) return 8.0f * p * p * p * p;
    float f = p - 1.0f;
    return 1.0f - 8.0f * f * f * f * f;
}
float Ease::QuintIn(float p) { return p * p * p * p * p; }
float Ease::QuintOut(float p) {
    float f = p - 1.0f;
    return f * f * f * f * f + 1.0f;
}
float Ease::QuintInOut(float p) {
    if (p < 0.5f) return 16.0f * p * p * p * p * p;
    float f = 2.0f * p - 2.0f;
    return f * f * f * f * f / 2.0f + 1.0f;
}
float Ease::SineIn(float p) { return std::sin((p - 1.0f) * HALF_PI) + 1.0f; }
float Ease::SineOut(float p) { return std::sin(p * HALF_PI); }
float Ease::SineInOut(float p) { return (1.0f - std::cos(p * PI)) / 2.0f; }
// The root is real only for p from -1 to 1; beyond that the result is NaN.
float Ease::CircIn(float p) { return 1.0f - std::sqrt(1.0f - p * p); }
float Ease::CircOut(float p) { return std::sqrt((2.0f - p) * p); }
float Ease::CircInOut(float p) {
    if (p < 0.5f) return (1.0f - std::sqrt(1.0f - 4.0f * p * p)) / 2.0f;
    return (std::sqrt(-(2.0f * p - 3.0f) * (2.0f * p - 1.0f)) + 1.0f) / 2.0f;
}
// The formula alone would give 2^-10, about 0.001, at p = 0, so the start is pinned to exactly 0.
// ExpoOut pins its end for the same reason.
float Ease::ExpoIn(float p) { return p == 0.0f ? 0.0f : Pow2(10.0f * (p - 1.0f)); }
float Ease::ExpoOut(float p) { return p == 1.0f ? 1.0f : 1.0f - Pow2(-10.0f * p); }
float Ease::ExpoInOut(float p) {
    if (p == 0.0f || p == 1.0f) return p;
    if (p < 0.5f) return Pow2(20.0f * p - 10.0f) / 2.0f;
    return 1.0f - Pow2(-20.0f * p + 10.0f) / 2.0f;
}
float Ease::ElasticIn(float p) { return std::sin(ELASTIC * p) * Pow2(10.0f * (p - 1.0f)); }
float Ease::ElasticOut(float p) { return std::sin(-ELASTIC * (p + 1.0f)) * Pow2(-10.0f * p) + 1.0f; }
float Ease::ElastinInOut(float p) {
    if (p < 0.5f) return std::sin(ELASTIC * (2.0f * p)) * Pow2(10.0f * (2.0f * p - 1.0f)) / 2.0f;
    return (std::sin(-ELASTIC * (2.0f * p)) * Pow2(-10.0f * (2.0f * p - 1.0f)) + 2.0f) / 2.0f;
}
// Dips below 0 before rising: p = 0.5 gives 0.125 - 0.5 = -0.375. BackOut mirrors it and reaches
// 1.375 there.
float Ease::BackIn(float p) { return p * p * p - p * std::sin(p * PI); }
float Ease::BackOut(float p) {
    float f = 1.0f - p;
    return 1.0f - (f * f * f - f * std::sin(f * PI));
}
float Ease::BackInOut(float p) {
    if (p < 0.5f) {
        float f = 2.0f * p;
        return (f * f * f - f * std::sin(f * PI)) / 2.0f;
    }
    float f = 2.0f - 2.0f * p;
    return (1.0f - (f * f * f - f * std::sin(f * PI))) / 2.0f + 0.5f;
}
float Ease::BounceIn(float p) { return 1.0f - BounceOut(1.0f - p); }
// Four parabolas that meet at height 1, at p = 4/11, 8/11 and 9/10. Between the first two the
// curve drops to 0.7. Changing one coefficient breaks the joins.
float Ease::BounceOut(float p) {
    if (p < 4.0f / 11.0f) return 121.0f * p * p / 16.0f;
    if (p < 8.0f / 11.0f) return 363.0f / 40.0f * p * p - 99.0f / 10.0f * p + 17.0f / 5.0f;
    if (p < 9.0f / 10.0f) return 4356.0f / 361.0f * p * p - 35442.0f / 1805.0f * p + 16061.0f / 1805.0f;
    return 54.0f / 5.0f * p * p - 513.0f / 25.0f * p + 268.0f / 25.0f;
}
float Ease::BounceInOut(float p) {
    if (p < 0.5f) return (1.0f - BounceOut(1.0f - 2.0f * p)) / 2.0f;
    return BounceOut(2.0f * p - 1.0f) / 2.0f + 0.5f;
}

Ease::Function Ease::GetFunction(Type ease) {
    // Indexed by the enumeration's value.
    static constexpr Function table[TypeCount] = {
        Linear,    QuadIn,     QuadOut,      QuadOutIn,  CubicIn,  CubicOut,  CubicInOut, QuartIn,
        QuartOut,  QuartInOut, QuintIn,      QuintOut,   QuintInOut, SineIn,  SineOut,    SineInOut,
        CircIn,    CircOut,    CircInOut,    ExpoIn,     ExpoOut,  ExpoInOut, ElasticIn,  ElasticOut,
        ElastinInOut, BackIn,  BackOut,      BackInOut,  BounceIn, BounceOut, BounceInOut,
    };
    auto i = static_cast<int32_t>(ease);
    // The range check comes before the table read because the value may come from authored data.
    return (i >= 0 && i < TypeCount) ? table[i] : Linear;
}

float Ease::Interpolate(float p, Type ease) { return GetFunction(ease)(p); }

}  // namespace Orvanta
