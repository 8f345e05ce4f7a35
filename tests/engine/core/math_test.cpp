/*
 * Checks the rotation helpers and the seeded random numbers. The rotation tests turn known
 * vectors, so their expected results also fix the axes: +X is right, +Y up and +Z forward.
 */
#include "engine/core/math.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, in, out;
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // yaw right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // roll
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},   // X then Y: up -> forward -> right
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // Z then Y: right -> up stays up
    };
    // The {90, 90, 0} case tells the orders apart: with Y first, up would stay up and then tip to
    // forward, ending at {0, 0, 1} instead of {1, 0, 0}.
    for (const auto& c : cases) ExpectNear(math::Euler(c.euler) * c.in, c.out);
}

TEST(Math, ToEulerRoundTrips) {
    const Vector3 angles[] = {{10, 20, 30}, {350, 5, 0}, {45, 270, 180}, {0, 0, 0}};
    for (const auto& a : angles) {
        Quaternion q = math::Euler(a);
        Quaternion back = math::Euler(math::ToEuler(q));
        // Compares rotations and not angles, since different angles can describe the same one. q
        // and -q are also the same rotation, hence the absolute value.
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-4f) << a.x << "," << a.y << "," << a.z;
    }
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
    Quaternion q = math::LookRotation({1, 0, 1});
    ExpectNear(q * math::Forward, glm::normalize(Vector3(1, 0, 1)));
    ExpectNear(q * math::Up, {0, 1, 0});
    // A zero direction gives no way to look, and the result falls back to plain forward.
    ExpectNear(math::LookRotation({0, 0, 0}) * math::Forward, {0, 0, 1});
    ExpectNear(math::LookRotation({0, 1, 0}) * math::Forward, {0, 1, 0});  // parallel to up
}

TEST(Math, NLerpTakesTheShortArcAndStaysUnit) {
    Quaternion a = math::Euler(0, 10, 0), b = -math::Euler(0, 50, 0);  // same rotation, far sign
    Quaternion m = math::NLerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(m), 1.0f, 1e-5f);
    // Halfway between 10 and 50 degrees.
    EXPECT_NEAR(math::ToEuler(m).y, 30.0f, 0.5f);
}

TEST(Random, RangesHonourTheirEnds) {
    Random::InitState(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        // The integer range leaves out its upper end, while the float range below may reach it.
        ASSERT_LT(v, 3);
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        sawLow |= v == 0;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(7);
    int first = Random::Range(0, 1000);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000), first);  // seeded runs repeat
}

}  // namespace
