/*
 * Checks the two-value range types and the Bezier evaluator. The ranges are read from JSON through
 * a small reflected struct, then sampled many times from a seeded generator to test their bounds.
 * The curves are compared with points worked out by hand, including parameters outside 0 to 1.
 */
#include "framework/core/bezier.h"
#include "framework/core/duo_types.h"

#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

using namespace Orvanta;
using engine::Vector3;

namespace {

struct Spawner {
    DuoFloat delay;
    DuoInt amount;
    DuoVector3 spread;
    // The names given here are the JSON keys the test below writes, so the two must change
    // together.
    static void Reflect(engine::TypeBuilder<Spawner>& t) {
        t.Field("delay", &Spawner::delay).Field("amount", &Spawner::amount).Field("spread", &Spawner::spread);
    }
};

}  // namespace

TEST(DuoTypesTest, ReadFromAuthoredJson) {
    engine::LoadContext ctx("spawner.json");
    Spawner s;
    engine::ReadFields(s, engine::Json::parse(R"({
        "delay": {"firstValue": 0.5, "secondValue": 2},
        "amount": {"firstValue": 3, "secondValue": 5},
        "spread": {"firstValue": [-1, 0, -2], "secondValue": [1, 0, 2]}})"),
                       ctx);
    EXPECT_EQ(ctx.ErrorCount(), 0);
    EXPECT_FLOAT_EQ(s.delay.firstValue, 0.5f);
    EXPECT_FLOAT_EQ(s.delay.secondValue, 2.0f);
    EXPECT_EQ(s.amount.firstValue, 3);
    EXPECT_EQ(s.amount.secondValue, 5);
    EXPECT_FLOAT_EQ(s.spread.firstValue.z, -2.0f);
    EXPECT_FLOAT_EQ(s.spread.secondValue.x, 1.0f);
}

TEST(DuoTypesTest, RandomBetweenStaysInRangeAndReachesBothEndsOfIntegers) {
    engine::Random::InitState(7);
    // Ends in order, ends reversed and a range of one value: the draw must accept all three.
    const DuoInt ints[] = {{3, 5}, {5, 3}, {4, 4}};
    for (const DuoInt& d : ints) {
        std::set<int> seen;
        // With at most three possible values, 500 draws practically cannot miss one, and the fixed
        // seed keeps the result repeatable.
        for (int i = 0; i < 500; ++i) seen.insert(d.RandomBetween());
        int low = std::min(d.firstValue, d.secondValue), high = std::max(d.firstValue, d.secondValue);
        EXPECT_EQ(*seen.begin(), low);
        EXPECT_EQ(*seen.rbegin(), high);
        // The set holds distinct values, so a size of high - low + 1 proves there are no gaps: 5 -
        // 3 + 1 = 3 for the first two ranges, 1 for the last.
        EXPECT_EQ(static_cast<int>(seen.size()), high - low + 1);
    }

    // The larger value comes first on purpose, as floats must also accept reversed ends.
    DuoFloat f(2.0f, -1.0f);
    DuoVector3 v(Vector3(0, 5, -1), Vector3(1, 5, 1));
    bool xVaries = false;
    float firstX = v.RandomBetween().x;
    for (int i = 0; i < 500; ++i) {
        float x = f.RandomBetween();
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 2.0f);
        Vector3 p = v.RandomBetween();
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 1.0f);
        EXPECT_FLOAT_EQ(p.y, 5.0f);
        EXPECT_GE(p.z, -1.0f);
        EXPECT_LE(p.z, 1.0f);
        // The range checks alone would pass if the same point came back each time, so at least one
        // x has to differ from the first.
        xVaries |= p.x != firstX;
    }
    EXPECT_TRUE(xVaries);
}

TEST(BezierTest, EndsMidpointsAndClampedParameter) {
    const Vector3 a(0, 0, 0), b(1, 2, 0), c(2, 0, 0), d(3, 2, 0);
    struct Case {
        float t;
        Vector3 quadratic, cubic;
    };
    // At 0.5 the quadratic is (a + 2b + c) / 4 = (1, 1, 0) and the cubic (a + 3b + 3c + d) / 8 =
    // (1.5, 1, 0). Parameters -3 and 7 must give the end points, not an extrapolated curve.
    const Case cases[] = {
        {0.0f, a, a},
        {1.0f, c, d},
        {0.5f, Vector3(1, 1, 0), Vector3(1.5f, 1, 0)},
        {-3.0f, a, a},
        {7.0f, c, d},
    };
    for (const Case& k : cases) {
        Vector3 q = Bezier::EvaluateQuadratic(a, b, c, k.t);
        Vector3 cu = Bezier::EvaluateCubic(a, b, c, d, k.t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(q[i], k.quadratic[i], 1e-5f) << k.t;
            EXPECT_NEAR(cu[i], k.cubic[i], 1e-5f) << k.t;
        }
    }
}
