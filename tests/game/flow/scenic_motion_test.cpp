// The harbour's boats and gulls: where a loop puts them, that they move without jumps and face
// the way they go, that the pose depends on game time only, and that the shipped loops keep out
// of the ships' lanes and off the land.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/flow/scenic_motion.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

using Orvanta::Portivo::ScenicMotion;
using engine::Vector3;

namespace {

constexpr float PI = 3.14159265f;

// Components live on objects of the current world.
ScenicMotion& Loop(Vector3 from, Vector3 to, float radius, float speed) {
    ScenicMotion& m = *engine::GameObject::Create("Mover")->AddComponent<ScenicMotion>();
    m.from = from;
    m.to = to;
    m.turnRadius = radius;
    m.speed = speed;
    return m;
}

// The ground direction the engine's yaw (degrees) turns +X onto.
Vector3 Facing(float yaw) { return {std::cos(glm::radians(yaw)), 0.0f, -std::sin(glm::radians(yaw))}; }

}  // namespace

class ScenicMotionTest : public testing_support::WorldTest {};

// A 20 m line with 5 m turns, at 1 m/s: out on the line's left (+z), round the far end, back.
TEST_F(ScenicMotionTest, ALoopRunsOutRoundTheEndAndBack) {
    const ScenicMotion& m = Loop({0, 0, 0}, {20, 0, 0}, 5.0f, 1.0f);
    const float half = 5.0f * PI;
    struct Case {
        const char* where;
        float time;
        Vector3 position;
        Vector3 facing;
    } cases[] = {
        {"the start", 0.0f, {0, 0, 5}, {1, 0, 0}},
        {"half way out", 10.0f, {10, 0, 5}, {1, 0, 0}},
        {"half way round the far end", 20.0f + half / 2, {25, 0, 0}, {0, 0, -1}},
        {"half way back", 30.0f + half, {10, 0, -5}, {-1, 0, 0}},
        {"half way round the near end", 40.0f + half * 1.5f, {-5, 0, 0}, {0, 0, 1}},
        {"a lap later", 40.0f + 2 * half, {0, 0, 5}, {1, 0, 0}},
        {"a lap earlier", -(40.0f + 2 * half) + 10.0f, {10, 0, 5}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const ScenicMotion::Pose p = m.PoseAt(c.time);
        EXPECT_NEAR(glm::distance(p.position, c.position), 0.0f, 2e-3f);
        EXPECT_NEAR(glm::dot(Facing(p.euler.y), c.facing), 1.0f, 1e-3f) << "yaw " << p.euler.y;
    }
}

// Sampled finely round a whole lap, forwards and backwards, along a line and round a circle:
// no step is longer than the speed allows (no jump where the pieces meet) and the mover faces
// where it goes next; a gull leans only while it turns, and into the turn's side.
TEST_F(ScenicMotionTest, MovesWithoutJumpsFacingTheWayItGoes) {
    struct Case {
        const char* what;
        ScenicMotion& m;
    } cases[] = {
        {"a boat out and back", Loop({-10, -0.6f, 3}, {-60, -0.6f, 40}, 8.0f, 4.0f)},
        {"the same boat backwards", Loop({-10, -0.6f, 3}, {-60, -0.6f, 40}, 8.0f, -4.0f)},
        {"a gull round a point", Loop({5, 12, 5}, {5, 12, 5}, 9.0f, 6.0f)},
        {"a gull the other way", Loop({5, 12, 5}, {5, 12, 5}, 9.0f, -6.0f)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.m.bank = 20.0f;
        const float dt = 0.05f, lap = 200.0f;
        ScenicMotion::Pose before = c.m.PoseAt(0.0f);
        for (float t = dt; t < lap; t += dt) {
            const ScenicMotion::Pose p = c.m.PoseAt(t);
            const Vector3 step = p.position - before.position;
            ASSERT_LE(glm::length(step), std::abs(c.m.speed) * dt * 1.01f) << "at " << t;
            ASSERT_GT(glm::dot(glm::normalize(step), Facing(before.euler.y)), 0.99f) << "at " << t;
            if (before.euler.z != 0.0f) {
                // Leaning right (a negative roll) while the yaw grows: a turn to the right.
                const float turn = std::remainder(p.euler.y - before.euler.y, 360.0f);
                ASSERT_LT(turn * before.euler.z, 0.0f) << "leans out of the turn at " << t;
            }
            before = p;
        }
    }
}

// A loop with no length and no radius, or broken numbers from a damaged file, stays put at its
// start instead of flying off or turning into NaN.
TEST_F(ScenicMotionTest, DegenerateOrBrokenLoopsStayAtTheirStart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        ScenicMotion& m;
        float time;
    } cases[] = {
        {"no length, no radius", Loop({3, 1, 2}, {3, 1, 2}, 0.0f, 5.0f), 10.0f},
        {"a speed that is not a number", Loop({3, 1, 2}, {30, 1, 2}, 4.0f, nan), 10.0f},
        {"a radius that is not a number", Loop({3, 1, 2}, {3, 1, 2}, nan, 5.0f), 10.0f},
        {"an infinite end", Loop({3, 1, 2}, {inf, 1, 2}, 4.0f, 5.0f), 10.0f},
        {"a time that is not a number", Loop({3, 1, 2}, {30, 1, 2}, 4.0f, 5.0f), nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScenicMotion::Pose p = c.m.PoseAt(c.time);
        EXPECT_EQ(p.position, Vector3(3, 1, 2));
        EXPECT_TRUE(std::isfinite(p.euler.x) && std::isfinite(p.euler.y) && std::isfinite(p.euler.z));
    }
}

// Two runs stepped at very different frame rates put the boat in the same place at the same game
// time, and a paused game holds it where it was: the pose comes from game time alone.
TEST_F(ScenicMotionTest, ThePoseFollowsGameTimeWhateverTheFrameRate) {
    const auto run = [&](float dt, int frames) {
        engine::Time::Reset();
        auto* boat = engine::GameObject::Create("Boat")->AddComponent<ScenicMotion>();
        boat->from = {-10, -0.6f, 0};
        boat->to = {-90, -0.6f, 0};
        boat->turnRadius = 6.0f;
        boat->speed = 4.0f;
        boat->phase = 3.0f;
        Step(frames, dt);
        const Vector3 at = boat->transform().localPosition();
        EXPECT_NEAR(glm::distance(at, boat->PoseAt(engine::Time::time).position), 0.0f, 1e-4f);
        engine::Destroy(&boat->gameObject());
        Step(1, 0.0f);
        return std::make_pair(at, engine::Time::time);
    };
    const auto [smooth, smoothTime] = run(1.0f / 60.0f, 600);
    const auto [choppy, choppyTime] = run(1.0f / 6.0f, 60);
    ASSERT_NEAR(smoothTime, choppyTime, 1e-3f);
    EXPECT_NEAR(glm::distance(smooth, choppy), 0.0f, 0.02f);

    engine::Time::Reset();
    auto* gull = engine::GameObject::Create("Gull")->AddComponent<ScenicMotion>();
    gull->turnRadius = 9.0f;
    Step(30);
    const Vector3 held = gull->transform().localPosition();
    engine::TimePause::Hold(engine::PauseHold::Overlay);
    Step(30);
    EXPECT_EQ(gull->transform().localPosition(), held) << "moved while the game was paused";
    engine::TimePause::Release(engine::PauseHold::Overlay);
    Step(30);
    EXPECT_NE(gull->transform().localPosition(), held);
}

// The harbours' own boats, sampled over a long stretch of their loops, never sail through a
// ship's lane (from its dock to past its waiting berth), nor onto the quay or its causeways.
TEST_F(ScenicMotionTest, TheHarboursBoatsKeepOutOfTheShipsLanesAndOffTheLand) {
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE("traffic of harbour " + std::to_string(level));
        const std::string dir = std::string(PORTIVO_ASSETS_DIR);
        std::ifstream progressFile(dir + "/data/upgrades/seaport_progress_" + std::to_string(level) + ".json");
        std::ifstream trafficFile(dir + "/templates/harbour/traffic_" + std::to_string(level) + ".json");
        ASSERT_TRUE(progressFile && trafficFile);
        const auto progress = nlohmann::json::parse(progressFile);
        const auto traffic = nlohmann::json::parse(trafficFile);
        const int piers = int(progress["fields"]["upgrades"].size());
        int boats = 0;
        for (const auto& child : traffic["children"]) {
            const auto& parts = child["components"];
            const auto motion = std::find_if(parts.begin(), parts.end(), [](const auto& c) { return c["type"] == "ScenicMotion"; });
            ASSERT_NE(motion, parts.end()) << child["name"];
            const auto& f = (*motion)["fields"];
            const auto vec = [&](const char* key) { return Vector3(f[key][0], f[key][1], f[key][2]); };
            ScenicMotion& m = Loop(vec("from"), vec("to"), f["turnRadius"], f["speed"]);
            m.phase = f.value("phase", 0.0f);
            if (m.from.y > 2.0f) continue;  // gulls fly over everything
            ++boats;
            for (float t = 0.0f; t < 1200.0f; t += 0.5f) {
                const Vector3 p = m.PoseAt(t).position;
                ASSERT_LT(p.x, -3.0f) << child["name"] << " comes ashore at t " << t << ": " << p.x << ", " << p.z;
                for (int k = 0; k < piers; ++k) {
                    // A ship lies at z 7.5..16.5 beside its pier and sails out as far as x -180;
                    // the pier's deck is z -5..5 out to x -90. A boat is about 3 m wide.
                    const float z = p.z - 50.0f * float(k);
                    const bool inShipLane = p.x > -185.0f && z > 7.5f - 2.0f && z < 16.5f + 2.0f;
                    const bool onPier = p.x > -92.0f && z > -5.0f - 2.0f && z < 5.0f + 2.0f;
                    ASSERT_FALSE(inShipLane || onPier) << child["name"] << " at t " << t << ": " << p.x << ", " << p.z;
                }
            }
        }
        EXPECT_GT(boats, 0) << "no boats pass";
    }
}
