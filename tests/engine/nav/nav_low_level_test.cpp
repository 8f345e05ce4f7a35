// The build, query and crowd layer without scene objects.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_build.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/nav/nav_crowd.h"

namespace {

using namespace engine::nav;

// A deck one unit thick whose top is at y = TOP.
NavSourceBox Deck(float x0, float x1, float z0, float z1, int area = 0, float top = 0.0f) {
    NavSourceBox b;
    // The centre sits half a unit under top because the box is one unit high: top = 0.05 gives a
    // box from y = -0.95 to 0.05.
    b.center = {(x0 + x1) * 0.5f, top - 0.5f, (z0 + z1) * 0.5f};
    b.size = {x1 - x0, 1.0f, z1 - z0};
    b.area = area;
    return b;
}

// The piers span x = -5..5 and x = 11..21, which leaves 6 units of open water between them. Tests
// use (16, 0, 0), the middle of the second pier, as a goal that cannot be walked to until a deck
// joins the two.
NavBuildInput TwoPiers() {
    NavBuildInput in;
    in.boxes.push_back(Deck(-5, 5, -10, 10));
    in.boxes.push_back(Deck(11, 21, -10, 10));
    return in;
}

// gtest's ASSERT macros need a function returning void, so a failed build is recorded here with
// its error text and the caller still gets a null pointer. The result goes into shared ownership
// because a crowd and a test may hold the same mesh.
std::shared_ptr<NavMeshData> Build(const NavBuildInput& in) {
    std::string error;
    auto data = BuildNavMeshData(in, &error);
    EXPECT_TRUE(data) << error;
    return std::shared_ptr<NavMeshData>(std::move(data));
}

void Advance(NavCrowd& crowd, float seconds) {
    // The cast drops any fraction of a step: 0.5 seconds gives 30 updates of 1/60 second.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) crowd.Update(1.0f / 60.0f);
}

class NavLowLevel : public ::testing::Test {
protected:
    // Area costs are shared by the whole process and AreaCostsSteerPathsAroundDearAreas changes
    // them, so each test starts from the built-in table whatever ran before it.
    void SetUp() override { NavAreas::ResetToBuiltIn(); }
};

TEST_F(NavLowLevel, GapBetweenPiersIsClosedByAConnectingDeck) {
    auto apart = Build(TwoPiers());
    // A negative length is the answer for a goal that cannot be reached.
    EXPECT_LT(apart->PathLength({0, 0, 0}, {16, 0, 0}, ALL_AREAS), 0.0f);

    NavBuildInput joined = TwoPiers();
    // The deck overlaps each pier by one unit, x = 4..5 and x = 11..12, so the three tops form one
    // surface.
    joined.boxes.push_back(Deck(4, 12, -2, 2));
    auto connected = Build(joined);
    const float len = connected->PathLength({0, 0, 0}, {16, 0, 0}, ALL_AREAS);
    // The straight way is 16 units. The lower bound allows for rounding, the upper one for a
    // slight bend at the joins.
    EXPECT_GT(len, 15.9f);
    EXPECT_LT(len, 17.0f);
}

TEST_F(NavLowLevel, NothingToBuildIsAnErrorNotACrash) {
    NavBuildInput empty;
    std::string error;
    EXPECT_FALSE(BuildNavMeshData(empty, &error));
    EXPECT_FALSE(error.empty());

    NavBuildInput notWalkable;
    // The input has geometry, but none that can be stood on, which must fail just like an empty
    // input.
    notWalkable.boxes.push_back(Deck(0, 10, 0, 10, NOT_WALKABLE_AREA));
    EXPECT_FALSE(BuildNavMeshData(notWalkable, &error));

    NavBuildInput bad = TwoPiers();
    // The piers are good, so a refusal can only come from the settings.
    bad.settings.cellSize = 0.0f;
    EXPECT_FALSE(BuildNavMeshData(bad, &error));

    // Broken numbers in one source leave the others standing.
    NavBuildInput broken = TwoPiers();
    broken.boxes[1].center.x = std::nanf("");
    NavSourceBox far = Deck(0, 1, 0, 1);
    // This value is finite, so a check for NaN or infinity alone would let it through.
    far.center.x = 1e30f;
    broken.boxes.push_back(far);
    NavSourceMesh mesh;
    mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {std::numeric_limits<float>::infinity(), 0, 0}, {1, 0, 0}};
    // Three kinds of bad index data: the first triangle uses the infinite vertex, the second names
    // vertex 7 of only four, and the last two indices do not make a whole triangle.
    mesh.triangles = {0, 1, 2, 0, 1, 7, 0, 1};
    broken.meshes.push_back(mesh);
    NavObstacleVolume o;
    o.size.x = std::nanf("");
    broken.obstacles.push_back(o);
    auto survived = BuildNavMeshData(broken, &error);
    ASSERT_TRUE(survived) << error;
    NavSampleHit hit;
    EXPECT_TRUE(survived->SamplePosition({0, 0, 0}, 0.3f, ALL_AREAS, hit));
    // The second pier had the NaN centre, so it must be gone while the first one, sampled above,
    // still stands.
    EXPECT_FALSE(survived->SamplePosition({16, 0, 0}, 0.3f, ALL_AREAS, hit));
}

TEST_F(NavLowLevel, SamplingRespectsDistanceAndAreaMask) {
    NavBuildInput in;
    in.boxes.push_back(Deck(-10, 0, -5, 5));        // walkable
    // Area n answers to bit 1 << n in a mask, so area 4 is 16 and the walkable area 0 is 1.
    in.boxes.push_back(Deck(0, 10, -5, 5, 4));      // jetpack area beside it
    auto mesh = Build(in);

    // Each case asks for the nearest surface within maxDistance whose area is in mask. The last
    // two share a point 20 units past the deck's edge at x = 10: a reach of 0.5 finds nothing,
    // while 25 finds the jetpack deck, the nearer of the two. A mask of 0 admits no area even when
    // the point lies on a deck.
    struct Case {
        glm::vec3 at;
        float maxDistance;
        int mask;
        bool found;
        int foundMask;
    } cases[] = {
        {{-5, 0, 0}, 0.5f, 16, false, 0},
        {{5, 0, 0}, 0.5f, 16, true, 16},
        {{5, 0.3f, 0}, 0.5f, 16, true, 16},
        {{5, 3.0f, 0}, 0.5f, 16, false, 0},          // too high above the deck
        {{-5, 0, 0}, 0.5f, 1, true, 1},
        {{5, 0, 0}, 0.5f, 1, false, 0},
        {{-5, 0, 0}, 0.5f, ALL_AREAS, true, 1},
        {{5, 0, 0}, 0.5f, 0, false, 0},
        {{30, 0, 0}, 0.5f, ALL_AREAS, false, 0},     // over open water
        {{30, 0, 0}, 25.0f, ALL_AREAS, true, 16},
    };
    for (const Case& c : cases) {
        NavSampleHit hit;
        const bool found = mesh->SamplePosition(c.at, c.maxDistance, c.mask, hit);
        EXPECT_EQ(found, c.found) << c.at.x << "," << c.at.y << " mask " << c.mask;
        if (found) {
            // The hit reports the bit of the area it found, not the mask asked for: ALL_AREAS at x
            // = -5 gives 1.
            EXPECT_EQ(hit.mask, c.foundMask);
            EXPECT_LE(hit.distance, c.maxDistance);
            // The distance must belong to the returned position, measured in all three dimensions,
            // so height counts as well.
            EXPECT_NEAR(hit.distance, glm::length(hit.position - c.at), 1e-4f);
        }
    }
}

TEST_F(NavLowLevel, AreaCostsSteerPathsAroundDearAreas) {
    // A straight walkway with a "Jump" stretch in its middle, and a longer loop beside it.
    NavBuildInput in;
    // The strip runs along z = -1..1 with area 2 at x = -2..2. The loop goes out at one end, along
    // z = 6..8 and back at the other. Cutting its inner corners takes about 6 + 16 + 6 = 28 units,
    // against 18 straight on.
    in.boxes.push_back(Deck(-10, -2, -1, 1));
    in.boxes.push_back(Deck(-2, 2, -1, 1, 2));
    in.boxes.push_back(Deck(2, 10, -1, 1));
    in.boxes.push_back(Deck(-10, -8, 1, 8));
    in.boxes.push_back(Deck(8, 10, 1, 8));
    in.boxes.push_back(Deck(-8, 8, 6, 8));
    auto mesh = Build(in);
    EXPECT_NEAR(mesh->PathLength({-9, 0, 0}, {9, 0, 0}, ALL_AREAS), 18.0f, 0.5f);
    // With cost as a multiplier of distance, the straight way now weighs 14 + 4 * 10 = 54, more
    // than the loop's 28 or so, so the path must switch. PathLength still reports units walked,
    // not cost.
    NavAreas::SetAreaCost(2, 10.0f);
    EXPECT_GT(mesh->PathLength({-9, 0, 0}, {9, 0, 0}, ALL_AREAS), 25.0f);
    EXPECT_GT(mesh->PathLength({-9, 0, 0}, {9, 0, 0}, ~(1 << 2)), 25.0f);   // the loop, whatever the cost
    // At cost 2 the straight way weighs 14 + 4 * 2 = 22 and beats the loop again, so only the
    // agent's area mask can send it round below.
    NavAreas::SetAreaCost(2, 2.0f);
    // An agent that may not use the stretch goes round even when it is cheap.
    NavCrowd crowd;
    crowd.SetMesh(mesh);
    NavAgentParams p;
    p.areaMask = ~(1 << 2);
    const NavAgentId a = crowd.AddAgent({-9, 0, 0}, p);
    crowd.SetDestination(a, {9, 0, 0});
    float furthest = 0.0f;
    // Stepped by hand rather than with Advance, because the largest z has to be read after every
    // update.
    for (int i = 0; i < 15 * 60; ++i) {
        crowd.Update(1.0f / 60.0f);
        furthest = std::max(furthest, crowd.Position(a).z);
    }
    // The strip ends at z = 1 and the loop's far side begins at z = 6, so passing 5.5 shows that
    // the agent took the loop.
    EXPECT_GT(furthest, 5.5f);
    EXPECT_NEAR(crowd.Position(a).x, 9.0f, 0.2f);
}

TEST_F(NavLowLevel, NotWalkableGeometryCutsTheDeckItLiesOn) {
    NavBuildInput in;
    in.boxes.push_back(Deck(-10, 10, -3, 3));
    // The strip covers the deck's full width, z = -3..3, so cutting it out leaves no way round and
    // the path below must fail.
    in.boxes.push_back(Deck(-1, 1, -3, 3, NOT_WALKABLE_AREA, 0.05f));   // a strip across the deck
    auto mesh = Build(in);
    EXPECT_LT(mesh->PathLength({-6, 0, 0}, {6, 0, 0}, ALL_AREAS), 0.0f);
}

TEST_F(NavLowLevel, ObstacleVolumesAreCutOutWithTheAgentRadius) {
    NavBuildInput in;
    in.boxes.push_back(Deck(-5, 5, -10, 10));
    NavObstacleVolume box;
    // The box covers x = -2..2 and z = -1..1. The capsule further down covers z = 5..7, which
    // leaves clear deck between them around z = 3.
    box.center = {0, 1, 0};
    box.size = {4, 2, 2};
    in.obstacles.push_back(box);
    NavObstacleVolume capsule;
    capsule.shape = NavObstacleVolume::Shape::Capsule;
    capsule.center = {0, 1, 6};
    capsule.radius = 1.0f;
    capsule.height = 2.0f;
    in.obstacles.push_back(capsule);
    auto mesh = Build(in);

    NavSampleHit hit;
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, 0.2f, ALL_AREAS, hit));
    // The point is 0.2 outside the box's side at x = 2 and the search reaches only to 2.3, so a
    // miss shows that the cut is wider than the box itself.
    EXPECT_FALSE(mesh->SamplePosition({2.2f, 0, 0}, 0.1f, ALL_AREAS, hit));   // within the agent radius
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 6}, 0.2f, ALL_AREAS, hit));
    EXPECT_TRUE(mesh->SamplePosition({0, 0, 3}, 0.2f, ALL_AREAS, hit));
    const float around = mesh->PathLength({0, 0, -5}, {0, 0, 3}, ALL_AREAS);
    // The direct line is 8 units but runs through the box. Going round a corner at x = 2 takes
    // about 4.5 + 2 + 2.8 = 9.3, and more with the agent radius added.
    EXPECT_GT(around, 8.5f);
}

TEST_F(NavLowLevel, RotatedAndScaledBoxesAreWalkable) {
    NavBuildInput in;
    NavSourceBox b;
    b.localToWorld = glm::mat4(1.0f);
    // Each glm call multiplies on the right, so a point is scaled first, then rotated, then moved:
    // the box's middle ends up at x = 50.
    b.localToWorld = glm::translate(b.localToWorld, glm::vec3(50, 0, 0));
    b.localToWorld = glm::rotate(b.localToWorld, glm::radians(45.0f), glm::vec3(0, 1, 0));
    // A negative determinant reverses the winding of triangles, so a top face judged by its
    // winding alone would seem to face down.
    b.localToWorld = glm::scale(b.localToWorld, glm::vec3(-2, 1, 2));   // a mirror must not flip the deck
    b.center = {0, -0.5f, 0};
    b.size = {5, 1, 5};
    in.boxes.push_back(b);
    auto mesh = Build(in);
    NavSampleHit hit;
    EXPECT_TRUE(mesh->SamplePosition({50, 0, 0}, 0.2f, ALL_AREAS, hit));
    // The top is at exactly y = 0; the slack is for heights rounded by the build.
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
}

TEST_F(NavLowLevel, AgentReachesItsDestinationAndStops) {
    NavCrowd crowd;
    crowd.SetMesh(Build(TwoPiers()));
    NavAgentParams p;
    p.stoppingDistance = 0.5f;
    const NavAgentId a = crowd.AddAgent({0, 0, -8}, p);
    ASSERT_TRUE(crowd.IsOnNavMesh(a));
    ASSERT_TRUE(crowd.SetDestination(a, {0, 0, 8}));
    EXPECT_NEAR(crowd.RemainingDistance(a), 16.0f, 0.3f);   // known before the first step
    Advance(crowd, 1.0f);
    EXPECT_GT(glm::length(crowd.Velocity(a)), 2.0f);
    EXPECT_LT(crowd.RemainingDistance(a), 14.0f);
    Advance(crowd, 8.0f);
    EXPECT_LE(crowd.RemainingDistance(a), 0.6f);
    EXPECT_NEAR(glm::length(crowd.Velocity(a)), 0.0f, 1e-3f);
    // The goal at z = 8 less the stopping distance of 0.5 gives 7.5.
    EXPECT_NEAR(crowd.Position(a).z, 7.5f, 0.3f);
}

TEST_F(NavLowLevel, AgentsCarryOnAcrossAMeshSwap) {
    NavCrowd crowd;
    crowd.SetMesh(Build(TwoPiers()));
    const NavAgentId a = crowd.AddAgent({0, 0, 0}, {});
    crowd.SetDestination(a, {16, 0, 0});
    Advance(crowd, 6.0f);
    // Stuck at the near edge: the far pier is out of reach.
    EXPECT_LT(crowd.Position(a).x, 5.1f);
    // The lower bound shows that an unreachable goal still makes the agent walk as close as it
    // can, rather than stay at x = 0.
    EXPECT_GT(crowd.Position(a).x, 3.0f);

    NavBuildInput joined = TwoPiers();
    joined.boxes.push_back(Deck(4, 12, -2, 2));
    // No new SetDestination follows: the crowd must have kept the goal (16, 0, 0) and must plan
    // again on the new mesh.
    crowd.SetMesh(Build(joined));
    ASSERT_TRUE(crowd.IsOnNavMesh(a));
    Advance(crowd, 8.0f);
    EXPECT_NEAR(crowd.Position(a).x, 16.0f, 0.2f);

    // Mid-walk: the swap keeps position, speed and destination.
    crowd.SetDestination(a, {16, 0, -9});
    Advance(crowd, 1.0f);
    const glm::vec3 before = crowd.Position(a);
    const glm::vec3 v = crowd.Velocity(a);
    // The new mesh comes from the same input and no update runs before the checks, so any jump in
    // position or velocity would come from the swap itself.
    crowd.SetMesh(Build(joined));
    EXPECT_NEAR(glm::length(crowd.Position(a) - before), 0.0f, 0.05f);
    EXPECT_NEAR(glm::length(crowd.Velocity(a) - v), 0.0f, 0.05f);
    Advance(crowd, 6.0f);
    EXPECT_NEAR(crowd.Position(a).z, -9.0f, 0.2f);
}

TEST_F(NavLowLevel, AgentsWaitOffTheMeshUntilOneArrives) {
    NavCrowd crowd;
    const NavAgentId a = crowd.AddAgent({0, 0, 0}, {});
    EXPECT_FALSE(crowd.IsOnNavMesh(a));
    // False means that no path could be planned now, not that the goal is forgotten: the agent
    // walks to z = 5 once a mesh arrives, without being told again.
    EXPECT_FALSE(crowd.SetDestination(a, {0, 0, 5}));
    Advance(crowd, 0.5f);
    // An exact comparison, since updates without a mesh must not move an agent at all.
    EXPECT_EQ(crowd.Position(a), glm::vec3(0, 0, 0));
    crowd.SetMesh(Build(TwoPiers()));
    EXPECT_TRUE(crowd.IsOnNavMesh(a));
    Advance(crowd, 4.0f);
    EXPECT_NEAR(crowd.Position(a).z, 5.0f, 0.2f);
    // Taking the mesh away puts the agent off it but must leave its last position readable.
    crowd.SetMesh(nullptr);
    EXPECT_FALSE(crowd.IsOnNavMesh(a));
    EXPECT_NEAR(crowd.Position(a).z, 5.0f, 0.2f);
}

TEST_F(NavLowLevel, StoppedAgentsBrakeAndResume) {
    NavCrowd crowd;
    crowd.SetMesh(Build(TwoPiers()));
    const NavAgentId a = crowd.AddAgent({0, 0, -9}, {});
    crowd.SetDestination(a, {0, 0, 9});
    Advance(crowd, 1.0f);
    crowd.SetStopped(a, true);
    Advance(crowd, 1.0f);
    const float z = crowd.Position(a).z;
    EXPECT_NEAR(glm::length(crowd.Velocity(a)), 0.0f, 1e-3f);
    Advance(crowd, 1.0f);
    // Compared as equal floats, because a braked agent must not creep.
    EXPECT_FLOAT_EQ(crowd.Position(a).z, z);
    // Stopping keeps the path, so the remaining distance stays meaningful and clearing the flag is
    // enough to resume.
    EXPECT_GT(crowd.RemainingDistance(a), 5.0f);
    crowd.SetStopped(a, false);
    Advance(crowd, 8.0f);
    EXPECT_NEAR(crowd.Position(a).z, 9.0f, 0.2f);
}

TEST_F(NavLowLevel, OutsideMovesStayOnTheMesh) {
    NavCrowd crowd;
    crowd.SetMesh(Build(TwoPiers()));
    const NavAgentId a = crowd.AddAgent({0, 0, 0}, {});
    // Walk off the side of the pier, a little each frame.
    for (int i = 0; i < 120; ++i) {
        // The moves ask for 12 units in all, but the pier ends at x = 5. Each step starts from the
        // position the crowd allowed, so the agent is held at the edge.
        crowd.Move(a, crowd.Position(a) + glm::vec3(0.1f, 0, 0));
        crowd.Update(1.0f / 60.0f);
    }
    EXPECT_LT(crowd.Position(a).x, 5.0f);
    EXPECT_GT(crowd.Position(a).x, 4.0f);
    // A hop into the water is still a walk off the edge.
    crowd.Move(a, crowd.Position(a) + glm::vec3(2.0f, 0, 0));
    // From between x = 4 and 5 the target lies at 6 to 7, in the gap that ends at x = 11.
    EXPECT_LT(crowd.Position(a).x, 5.0f);
    // A long jump is a warp onto the other pier.
    crowd.Move(a, {16, 0, 0});
    EXPECT_NEAR(crowd.Position(a).x, 16.0f, 0.01f);
    EXPECT_TRUE(crowd.Warp(a, {0, 0, 3}));
    EXPECT_NEAR(crowd.Position(a).z, 3.0f, 0.01f);
    // A warp to a place with no mesh nearby fails and also takes the agent off the mesh; it does
    // not stay where it was.
    EXPECT_FALSE(crowd.Warp(a, {100, 0, 0}));
    EXPECT_FALSE(crowd.IsOnNavMesh(a));
}

TEST_F(NavLowLevel, PutOnANearbyDeckOutOfWalkingReachIsAWarp) {
    NavBuildInput in;
    in.boxes.push_back(Deck(-5, 5, -5, 5));
    in.boxes.push_back(Deck(6.5f, 12, -5, 5));
    NavCrowd crowd;
    crowd.SetMesh(Build(in));
    const NavAgentId a = crowd.AddAgent({4.4f, 0, 0}, {});
    // The move is only 2.9 units, little more than the hop that was held at the edge in
    // OutsideMovesStayOnTheMesh. Here the target is on a deck, across a gap from x = 5 to 6.5, so
    // the agent must arrive there and not be clamped.
    crowd.Move(a, {7.3f, 0, 0});
    EXPECT_NEAR(crowd.Position(a).x, 7.3f, 0.01f);
}

TEST_F(NavLowLevel, IdsOfRemovedAgentsGoStaleAndTheCrowdGrows) {
    // Room for 4 agents at first, so adding 20 forces the crowd to grow while earlier ids are in
    // use.
    NavCrowd crowd(4);
    crowd.SetMesh(Build(TwoPiers()));
    std::vector<NavAgentId> ids;
    // Five columns at x = -4..4 and four rows at z = -8, -5, -2 and 1, which keeps every agent
    // well inside the first pier.
    for (int i = 0; i < 20; ++i) ids.push_back(crowd.AddAgent({-4.0f + (i % 5) * 2.0f, 0, -8.0f + (i / 5) * 3.0f}, {}));
    for (const auto& id : ids) EXPECT_TRUE(crowd.IsOnNavMesh(id));
    crowd.RemoveAgent(ids[3]);
    EXPECT_FALSE(crowd.IsValid(ids[3]));
    const NavAgentId reused = crowd.AddAgent({0, 0, 0}, {});
    // The slot is used again while the old id stays invalid, so an id must carry more than its
    // slot. Otherwise a stale id would steer the newcomer.
    EXPECT_EQ(reused.slot, ids[3].slot);
    EXPECT_FALSE(crowd.IsValid(ids[3]));
    EXPECT_FALSE(crowd.SetDestination(ids[3], {0, 0, 0}));
    // Twenty added, one removed, one added.
    EXPECT_EQ(crowd.AgentCount(), 20);
}

TEST_F(NavLowLevel, WorkerAnswersWithTheNewestRequest) {
    NavBuildWorker worker;
    // Submitted without waiting, so a request still in the queue can be replaced by a newer one.
    for (uint64_t t = 1; t <= 5; ++t) worker.Submit(t, TwoPiers());
    std::vector<uint64_t> tickets;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        NavBuildWorker::Result r;
        while (worker.TakeFinished(r)) {
            EXPECT_TRUE(r.tiles) << r.error;
            tickets.push_back(r.ticket);
        }
        // Ticket 5 must be the last answer and the worker idle before the count is judged, or a
        // late result could be missed. The deadline turns a hung worker into a failed test.
        if (!tickets.empty() && tickets.back() == 5 && !worker.Busy()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(tickets.empty());
    EXPECT_EQ(tickets.back(), 5u);
    EXPECT_LE(tickets.size(), 2u);   // the first may have started before the rest came in
    EXPECT_TRUE(std::is_sorted(tickets.begin(), tickets.end()));
}

// Results left waiting are taken oldest first, and once the worker is no longer busy every one
// of them is there to take (batch runs and replays count on it to take a build on a known frame).
TEST_F(NavLowLevel, WaitingResultsAreAllThereOnceIdleAndTakenOldestFirst) {
    NavBuildWorker worker;
    for (uint64_t t = 1; t <= 3; ++t) {
        // Unlike WorkerAnswersWithTheNewestRequest, each request is finished before the next is
        // submitted, so none is replaced and three results pile up untaken.
        worker.Submit(t, TwoPiers());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (worker.Busy() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(worker.Busy());
        EXPECT_TRUE(worker.HasFinished());
    }
    for (uint64_t t = 1; t <= 3; ++t) {
        NavBuildWorker::Result r;
        ASSERT_TRUE(worker.TakeFinished(r));
        EXPECT_EQ(r.ticket, t);
        EXPECT_TRUE(r.tiles) << r.error;
    }
    NavBuildWorker::Result none;
    EXPECT_FALSE(worker.TakeFinished(none));
    EXPECT_FALSE(worker.HasFinished());
}

// A walkway four tiles long beside a pier further out, with two piles on the walkway.
NavBuildInput Harbourside() {
    // The walkway covers z = -3..3 and the pier z = 40..46, so they are not connected. Each pile
    // covers z = -1..1 and leaves 2 units of deck on either side before the agent radius is taken
    // off.
    NavBuildInput in;
    in.boxes.push_back(Deck(-40, 40, -3, 3));
    in.boxes.push_back(Deck(-40, 40, 40, 46));
    for (float x : {-20.0f, 20.0f}) {
        NavObstacleVolume pile;
        pile.center = {x, 1, 0};
        pile.size = {2, 2, 2};
        in.obstacles.push_back(pile);
    }
    return in;
}

TEST_F(NavLowLevel, ARebuildRemakesOnlyTheTilesItsChangeReachesAndMatchesAFullBuild) {
    struct Case {
        const char* change;
        std::function<void(NavBuildInput&)> apply;
        // The bounds for tilesBuilt of the second build. A minimum of 1 shows that the change was
        // noticed, the maximum that the rest came from the cache.
        int minBuilt, maxBuilt;   // -1: every tile
    } cases[] = {
        {"nothing", [](NavBuildInput&) {}, 0, 0},
        {"a pile taken away", [](NavBuildInput& in) { in.obstacles.pop_back(); }, 1, 4},
        {"a pile moved", [](NavBuildInput& in) { in.obstacles[0].center.x += 3.0f; }, 1, 4},
        {"a deck built far off", [](NavBuildInput& in) { in.boxes.push_back(Deck(100, 104, 100, 104)); }, 1, 4},
        {"a strip given the jetpack area", [](NavBuildInput& in) { in.boxes.push_back(Deck(-2, 2, 40, 46, 4, 0.05f)); }, 1, 4},
        {"wider agents", [](NavBuildInput& in) { in.settings.agentRadius = 0.8f; }, -1, -1},
    };
    for (const Case& c : cases) {
        // A new cache for each case, so tiles from an earlier case cannot be reused and upset the
        // counts.
        NavTileCache cache;
        std::string error;
        auto before = BuildNavTiles(Harbourside(), &cache, &error);
        ASSERT_TRUE(before) << error;
        NavBuildInput changed = Harbourside();
        c.apply(changed);
        auto after = BuildNavTiles(changed, &cache, &error);
        // Without a cache every tile is made afresh, which gives the reference for the cached
        // build.
        auto full = BuildNavTiles(changed, nullptr, &error);
        ASSERT_TRUE(after && full) << c.change << ": " << error;
        // The agent radius affects every tile, so nothing may be kept and the count must equal
        // that of the full build.
        if (c.minBuilt < 0) {
            EXPECT_EQ(after->stats.tilesBuilt, full->stats.tilesBuilt) << c.change;
        } else {
            EXPECT_GE(after->stats.tilesBuilt, c.minBuilt) << c.change;
            EXPECT_LE(after->stats.tilesBuilt, c.maxBuilt) << c.change;
        }
        // Kept or remade, every tile is what a build from scratch makes.
        ASSERT_EQ(after->tiles.size(), full->tiles.size()) << c.change;
        for (size_t i = 0; i < full->tiles.size(); ++i) {
            EXPECT_EQ(after->tiles[i]->hash, full->tiles[i]->hash) << c.change << " tile " << i;
            // The bytes are compared as well as the hash, since equal hashes alone would not prove
            // equal tiles.
            EXPECT_TRUE(after->tiles[i]->data == full->tiles[i]->data) << c.change << " tile " << i;
        }
    }
}

TEST_F(NavLowLevel, ABrokenBuildLeavesTheCacheForTheNext) {
    NavTileCache cache;
    ASSERT_TRUE(BuildNavTiles(Harbourside(), &cache));
    NavBuildInput bad = Harbourside();
    bad.settings.cellSize = -1.0f;
    std::string error;
    EXPECT_FALSE(BuildNavTiles(bad, &cache, &error));
    EXPECT_EQ(error, "bad build settings");
    auto again = BuildNavTiles(Harbourside(), &cache);
    ASSERT_TRUE(again);
    // No tile is built again, so the refused build neither emptied the cache nor wrote to it.
    EXPECT_EQ(again->stats.tilesBuilt, 0);
}

// Tiles taken into a mesh in place, under a crowd: an agent far from the change walks on
// undisturbed, one whose way crosses a changed tile finds a new one, one standing on a changed tile
// is put back on it, and one that stopped short of an unreachable goal sets off once a deck joins.
TEST_F(NavLowLevel, AgentsWalkOnWhenTilesChangeUnderThem) {
    NavTileCache cache;
    NavBuildInput open = Harbourside();
    open.obstacles.clear();
    auto before = BuildNavTiles(open, &cache);
    ASSERT_TRUE(before);
    std::shared_ptr<NavMeshData> mesh = NavMeshData::Create(before->layout);
    ASSERT_TRUE(mesh);
    // TakeTiles returns how many tiles changed; for a mesh just created, that is all of them.
    EXPECT_EQ(mesh->TakeTiles(*before), before->stats.tileCount);
    NavCrowd crowd;
    crowd.SetMesh(mesh);
    const NavAgentId far = crowd.AddAgent({-35, 0, 43}, {});
    const NavAgentId crossing = crowd.AddAgent({-35, 0, 0}, {});
    const NavAgentId standing = crowd.AddAgent({13, 0, 0}, {});
    const NavAgentId stranded = crowd.AddAgent({-10, 0, 44}, {});
    // The goal is on the walkway, 37 units of water away from the pier the agent stands on.
    crowd.SetDestination(stranded, {-30, 0, 0});
    Advance(crowd, 15.0f);
    EXPECT_GT(crowd.Position(stranded).z, 39.0f);
    // The agent has given up its path but not its goal: it gets no second SetDestination, yet must
    // be at (-30, 0, 0) at the end.
    EXPECT_FALSE(crowd.HasPath(stranded));
    crowd.SetDestination(far, {35, 0, 43});
    crowd.SetDestination(crossing, {35, 0, 0});
    crowd.SetDestination(standing, {25, 0, 0});
    Advance(crowd, 1.0f);

    // A pile across the walkway's middle, leaving a narrow way round.
    NavBuildInput blocked = open;
    NavObstacleVolume pile;
    pile.center = {14, 1, 0};
    // The pile covers x = 13..15 and z = -1.5..1.5, leaving 1.5 units on each side before the
    // agent radius is taken off.
    pile.size = {2, 2, 3};
    blocked.obstacles.push_back(pile);
    // This deck overlaps the walkway and the pier by one unit each and so opens a way for the
    // stranded agent.
    blocked.boxes.push_back(Deck(-32, -28, 2, 41));
    auto after = BuildNavTiles(blocked, &cache);
    ASSERT_TRUE(after);
    // Read before the tiles change, to be compared exactly afterwards.
    const glm::vec3 farAt = crowd.Position(far), farGoing = crowd.Velocity(far);
    const int changed = mesh->TakeTiles(*after);
    EXPECT_GE(changed, 1);
    EXPECT_LE(changed, 10);
    EXPECT_LT(changed, after->stats.tileCount);
    // The crowd holds the same mesh, which was changed in place, so it must be told after
    // TakeTiles; no SetMesh call does it here.
    crowd.TilesChanged();
    EXPECT_EQ(crowd.Position(far), farAt);
    EXPECT_EQ(crowd.Velocity(far), farGoing);
    EXPECT_TRUE(crowd.IsOnNavMesh(standing));
    Advance(crowd, 0.2f);
    // A way longer than the straight line shows that the new path already bends round the pile.
    EXPECT_GT(crowd.RemainingDistance(crossing), glm::length(glm::vec3(35, 0, 0) - crowd.Position(crossing)) + 0.1f);
    Advance(crowd, 30.0f);
    for (const auto& [id, goal] : {std::pair{far, glm::vec3(35, 0, 43)}, std::pair{crossing, glm::vec3(35, 0, 0)},
                                   std::pair{standing, glm::vec3(25, 0, 0)}, std::pair{stranded, glm::vec3(-30, 0, 0)}})
        EXPECT_NEAR(glm::length(crowd.Position(id) - goal), 0.0f, 0.3f) << id.slot;
}

// A worker at low priority that shares its only CPU with the main thread builds between the main
// thread's frames; a frame that never ends only slows it down.
TEST_F(NavLowLevel, LowPriorityWorkerOnOneCpuBuildsBetweenFrames) {
    // The starting values are the failing ones, so an outcome that is not filled in cannot pass.
    struct Outcome {
        bool doneInFrame = true;
        bool doneAtLast = false;
        bool lowered = false;   // some thread of the process runs at nice 19
    } released, keptBusy;
    auto anyThreadAtNice19 = [] {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            // Searching from the right matters because a command name may itself contain a closing
            // parenthesis. Adding 2 skips it and the space after it.
            std::getline(stat, line);
            // Fields after the command's closing parenthesis; the nice value is the 17th of them.
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            std::string field;
            for (int i = 0; i < 17 && rest >> field; ++i) {
            }
            if (field == "19") return true;
        }
        return false;
    };
    // The totals count every worker in the process, so only the difference from here is checked.
    const uint64_t buildsBefore = NavBuildWorker::BuildTotals().builds;
    NavBuildWorker::SetLowPriority(true);
    // The worker's thread takes the CPU of the thread that starts it.
    std::thread frameLoop([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        // The choice starts from the CPUs this thread is allowed to use, as CPU 0 may not be among
        // them.
        sched_getaffinity(0, sizeof(one), &one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &one)) {
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                break;
            }
        // Only this helper thread is pinned, so the thread running the tests keeps all its CPUs.
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        for (Outcome* o : {&released, &keptBusy}) {
            // Set before the worker exists, so the build cannot start outside a frame.
            NavBuildWorker::SetMainThreadBusy(true);
            NavBuildWorker worker;
            // One tile's worth: a frame that never ends holds every step for the longest pause.
            NavBuildInput oneTile;
            oneTile.boxes.push_back(Deck(2, 8, 2, 8));
            worker.Submit(1, oneTile);
            // The sleep leaves the CPU idle, yet the build must still hold back, because the frame
            // is marked as running.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            o->doneInFrame = worker.HasFinished();
            o->lowered = anyThreadAtNice19();
            // Only the first round ends its frame. The second leaves the flag set, and its build
            // must finish all the same within the deadline.
            if (o == &released) NavBuildWorker::SetMainThreadBusy(false);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!worker.HasFinished() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            o->doneAtLast = worker.HasFinished();
        }
        // The second round leaves the flag set, and it is shared by the process, so it is cleared
        // for later tests.
        NavBuildWorker::SetMainThreadBusy(false);
    });
    // The outcomes are written by the helper thread through references, so they may be read only
    // after the join.
    frameLoop.join();
    NavBuildWorker::SetLowPriority(false);
    EXPECT_TRUE(released.lowered);
    EXPECT_FALSE(released.doneInFrame);
    EXPECT_TRUE(released.doneAtLast);
    EXPECT_FALSE(keptBusy.doneInFrame);
    EXPECT_TRUE(keptBusy.doneAtLast);
    // One build for each of the two rounds.
    EXPECT_EQ(NavBuildWorker::BuildTotals().builds, buildsBefore + 2);
}

}  // namespace
