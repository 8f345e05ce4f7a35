/*
 * Compares the single-precision easing curves with a table of reference formulas, one row per
 * curve type. A single loop walks the table, evaluates each curve at fixed points and checks that
 * Interpolate and the function returned by GetFunction agree. The table is indexed by the enum's
 * values, so the position of a row matters as much as its formula. The remaining tests pin the
 * overshoot of some curves and the fall back to Linear for values outside the enum.
 */
#include "framework/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using Orvanta::Ease;

namespace {

// The curves written out again in double precision, straight from their definitions.
double BounceOutRef(double p) {
    // The four parabolas meet where they split. At p = 4/11 the first gives 121 * (16/121) / 16 =
    // 1 and the second gives 1.2 - 3.6 + 3.4 = 1. The divisors are written as doubles because 4 /
    // 11 in integers would be 0.
    if (p < 4.0 / 11.0) return 121.0 * p * p / 16.0;
    if (p < 8.0 / 11.0) return 363.0 / 40.0 * p * p - 99.0 / 10.0 * p + 17.0 / 5.0;
    if (p < 9.0 / 10.0) return 4356.0 / 361.0 * p * p - 35442.0 / 1805.0 * p + 16061.0 / 1805.0;
    // Ends on one: 10.8 - 20.52 + 10.72 = 1 at p = 1.
    return 54.0 / 5.0 * p * p - 513.0 / 25.0 * p + 268.0 / 25.0;
}
// Goes below zero before rising to one: f = 0.5 gives 0.125 - 0.5 = -0.375.
double BackRef(double f) { return f * f * f - f * std::sin(f * M_PI); }

struct Curve {
    // Repeats what the row's index implies, so the test can detect a row out of order.
    Ease::Type type;
    std::function<double(double)> f;
};

const std::vector<Curve>& Curves() {
    // Built on the first call and shared afterwards. A new easing type needs a row here at the
    // index equal to its enum value.
    static const std::vector<Curve> curves = {
        {Ease::Type::Linear, [](double p) { return p; }},
        {Ease::Type::QuadIn, [](double p) { return p * p; }},
        {Ease::Type::QuadOut, [](double p) { return p * (2 - p); }},
        {Ease::Type::QuadOutIn, [](double p) { return p < 0.5 ? 2 * p * p : -2 * p * p + 4 * p - 1; }},
        {Ease::Type::CubicIn, [](double p) { return std::pow(p, 3); }},
        {Ease::Type::CubicOut, [](double p) { return std::pow(p - 1, 3) + 1; }},
        {Ease::Type::CubicInOut, [](double p) { return p < 0.5 ? 4 * std::pow(p, 3) : std::pow(2 * p - 2, 3) / 2 + 1; }},
        {Ease::Type::QuartIn, [](double p) { return std::pow(p, 4); }},
        {Ease::Type::QuartOut, [](double p) { return 1 - std::pow(p - 1, 4); }},
        {Ease::Type::QuartInOut, [](double p) { return p < 0.5 ? 8 * std::pow(p, 4) : 1 - 8 * std::pow(p - 1, 4); }},
        {Ease::Type::QuintIn, [](double p) { return std::pow(p, 5); }},
        {Ease::Type::QuintOut, [](double p) { return std::pow(p - 1, 5) + 1; }},
        {Ease::Type::QuintInOut, [](double p) { return p < 0.5 ? 16 * std::pow(p, 5) : std::pow(2 * p - 2, 5) / 2 + 1; }},
        {Ease::Type::SineIn, [](double p) { return std::sin((p - 1) * M_PI / 2) + 1; }},
        {Ease::Type::SineOut, [](double p) { return std::sin(p * M_PI / 2); }},
        {Ease::Type::SineInOut, [](double p) { return (1 - std::cos(p * M_PI)) / 2; }},
        {Ease::Type::CircIn, [](double p) { return 1 - std::sqrt(1 - p * p); }},
        {Ease::Type::CircOut, [](double p) { return std::sqrt((2 - p) * p); }},
        {Ease::Type::CircInOut,
         [](double p) {
             // At p = 0.5 the second root is zero and the result is (0 + 1) / 2 = 0.5, where the
             // first half also arrives.
             return p < 0.5 ? (1 - std::sqrt(1 - 4 * p * p)) / 2 : (std::sqrt(-(2 * p - 3) * (2 * p - 1)) + 1) / 2;
         }},
        {Ease::Type::ExpoIn, [](double p) { return p == 0 ? 0 : std::pow(2, 10 * (p - 1)); }},
        {Ease::Type::ExpoOut, [](double p) { return p == 1 ? 1 : 1 - std::pow(2, -10 * p); }},
        {Ease::Type::ExpoInOut,
         [](double p) {
             // The formula alone misses the ends: at p = 0 it gives 2^-10 / 2, about 0.0005, which
             // is far outside the tolerance used below.
             if (p == 0 || p == 1) return p;
             return p < 0.5 ? std::pow(2, 20 * p - 10) / 2 : 1 - std::pow(2, -20 * p + 10) / 2;
         }},
        {Ease::Type::ElasticIn, [](double p) { return std::sin(13 * M_PI / 2 * p) * std::pow(2, 10 * (p - 1)); }},
        {Ease::Type::ElasticOut, [](double p) { return std::sin(-13 * M_PI / 2 * (p + 1)) * std::pow(2, -10 * p) + 1; }},
        {Ease::Type::ElastinInOut,
         [](double p) {
             // Both halves reach 0.5 in the middle: the first sine is 1 there, giving 1 / 2, and
             // the second is -1, giving (-1 + 2) / 2.
             return p < 0.5 ? std::sin(13 * M_PI / 2 * 2 * p) * std::pow(2, 10 * (2 * p - 1)) / 2
                            : (std::sin(-13 * M_PI / 2 * 2 * p) * std::pow(2, -10 * (2 * p - 1)) + 2) / 2;
         }},
        {Ease::Type::BackIn, [](double p) { return BackRef(p); }},
        {Ease::Type::BackOut, [](double p) { return 1 - BackRef(1 - p); }},
        {Ease::Type::BackInOut,
         [](double p) { return p < 0.5 ? BackRef(2 * p) / 2 : (1 - BackRef(2 - 2 * p)) / 2 + 0.5; }},
        {Ease::Type::BounceIn, [](double p) { return 1 - BounceOutRef(1 - p); }},
        {Ease::Type::BounceOut, [](double p) { return BounceOutRef(p); }},
        {Ease::Type::BounceInOut,
         [](double p) { return p < 0.5 ? (1 - BounceOutRef(1 - 2 * p)) / 2 : BounceOutRef(2 * p - 1) / 2 + 0.5; }},
    };
    return curves;
}

}  // namespace

TEST(EaseTest, EveryCurveMatchesItsDefinitionAndRunsFromZeroToOne) {
    // Stops at once if a type has no row, since the loop below runs over the table and would pass
    // it by.
    ASSERT_EQ(Curves().size(), static_cast<size_t>(Ease::TypeCount));
    // 0.45 and 0.55 lie on either side of the switch in the two-part curves, and the set puts at
    // least one point in each of the four bounce pieces.
    const float points[] = {0.0f, 0.05f, 0.2f, 1.0f / 3.0f, 0.45f, 0.5f, 0.55f, 0.7f, 0.85f, 0.95f, 1.0f};
    for (size_t i = 0; i < Curves().size(); ++i) {
        const Curve& c = Curves()[i];
        ASSERT_EQ(static_cast<int>(c.type), static_cast<int>(i)) << "table out of value order";
        Ease::Function fn = Ease::GetFunction(c.type);
        for (float p : points) {
            float got = Ease::Interpolate(p, c.type);
            EXPECT_NEAR(got, c.f(p), 2e-5) << "type " << i << " at p=" << p;
            // Exact equality is meant here: both routes should run the same function on the same
            // float.
            EXPECT_EQ(fn(p), got) << "type " << i;
        }
        EXPECT_NEAR(Ease::Interpolate(0.0f, c.type), 0.0f, 1e-5f) << "type " << i;
        EXPECT_NEAR(Ease::Interpolate(1.0f, c.type), 1.0f, 1e-5f) << "type " << i;
    }
}

TEST(EaseTest, NamedPointsAndOvershoot) {
    EXPECT_FLOAT_EQ(Ease::BounceOut(1.0f), 1.0f);
    EXPECT_NEAR(Ease::ElasticOut(0.0f), 0.0f, 1e-6f);
    // 0.001 - 0.1 * sin(18 degrees) is about -0.03, so the curve first moves backwards.
    EXPECT_LT(Ease::BackIn(0.1f), 0.0f);
    EXPECT_LT(Ease::BackIn(0.3f), 0.0f);
    // BackOut mirrors BackIn: 1 - BackIn(0.3) is about 1.22.
    EXPECT_GT(Ease::BackOut(0.7f), 1.0f);
}

TEST(EaseTest, UnknownValueIsLinear) {
    // The table has 31 curves with values 0 to 30, so 31 is the first value past the end; -1
    // covers the other side.
    for (int v : {-1, 31, 1000}) {
        auto type = static_cast<Ease::Type>(v);
        EXPECT_FLOAT_EQ(Ease::Interpolate(0.3f, type), 0.3f);
        EXPECT_EQ(Ease::GetFunction(type), &Ease::Linear);
    }
}
