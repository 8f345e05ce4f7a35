// Navigation as the game uses it: surfaces, sources, modifiers, obstacles and agents in a world.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_modifier.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "tests/support/world_fixture.h"

namespace {

using namespace engine;

// Notes where its object was at each Update.
class PositionProbe : public Component {
public:
    std::vector<Vector3> seen;
    void Update() override { seen.push_back(transform().position()); }
};

// Each test starts with a surface that has no mesh yet. Decks, modifiers and obstacles placed in
// the world count for nothing until BuildNavMesh makes a mesh at once or UpdateNavMesh starts one
// on a worker, which a later frame swaps in.
class NavScene : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The area table is shared outside the world, so it is put back to its built-in state for
        // each test.
        nav::NavAreas::ResetToBuiltIn();
        surfaceObject = GameObject::Create("Navigation");
        surface = surfaceObject->AddComponent<NavMeshSurface>();
    }

    // A deck one unit thick with its top at y = 0.
    NavMeshSource* Deck(const char* name, float x0, float x1, float z0, float z1, int area = 0,
                        Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        // The middle of the box: with a height of 1 and its centre at -0.5 the top lies at 0. For
        // x from 4 to 12 this gives a centre of 8 and a size of 8.
        g->transform().SetPosition({(x0 + x1) * 0.5f, -0.5f, (z0 + z1) * 0.5f});
        auto* s = g->AddComponent<NavMeshSource>();
        s->size = {x1 - x0, 1.0f, z1 - z0};
        s->area = area;
        return s;
    }

    NavMeshAgent* Agent(const Vector3& at) {
        GameObject* g = GameObject::Create("Worker");
        g->transform().SetPosition(at);
        return g->AddComponent<NavMeshAgent>();
    }

    // Frames go on until the rebuild is in; the worker runs in real time beside them.
    bool StepUntilDone(const AsyncOperation& op, int maxFrames = 5000) {
        // The limit keeps a stuck build from hanging the test: the caller gets false after 5000
        // frames, so the result has to be checked.
        for (int i = 0; i < maxFrames && !op.isDone(); ++i) {
            Step();
            if (!op.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return op.isDone();
    }

    void Seconds(float s) { Step(static_cast<int>(s * 60.0f)); }

    GameObject* surfaceObject = nullptr;
    NavMeshSurface* surface = nullptr;
};

TEST_F(NavScene, AgentReachesTheFarPierOnlyOnceTheConnectingDeckIsBuilt) {
    Deck("Pier A", -5, 5, -10, 10);
    Deck("Pier B", 11, 21, -10, 10);
    surface->BuildNavMesh();
    NavMeshAgent* agent = Agent({0, 0, 0});
    ASSERT_TRUE(agent->isOnNavMesh());
    // No path crosses the gap from x = 5 to 11, yet the destination is kept: the agent walks as
    // far as it can and sets out again once the mesh joins up, with no second call.
    agent->SetDestination({16, 0, 0});
    Seconds(5.0f);
    EXPECT_LT(agent->transform().position().x, 5.1f);   // waits at the near edge

    Deck("Gangway", 4, 12, -2, 2);
    Seconds(1.0f);
    EXPECT_LT(agent->transform().position().x, 5.1f);   // a new source alone changes nothing

    auto op = surface->UpdateNavMesh();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    ASSERT_TRUE(StepUntilDone(*op));
    EXPECT_LT(agent->transform().position().x, 5.1f);
    Seconds(6.0f);
    EXPECT_NEAR(agent->transform().position().x, 16.0f, 0.2f);
    EXPECT_NEAR(agent->transform().position().z, 0.0f, 0.2f);
    EXPECT_LT(agent->remainingDistance(), 0.2f);
}

TEST_F(NavScene, SamplingWithMask16FindsOnlyTheJetpackArea) {
    // Area 4 is selected by bit 4, and 1 << 4 is the mask 16 used below.
    const int jetpack = NavMesh::GetAreaFromName("Jetpack");
    ASSERT_EQ(jetpack, 4);
    Deck("Pier", -10, 0, -5, 5);
    Deck("Water", 0, 10, -5, 5, jetpack);
    // A deck made jetpack area by a modifier above it, and one left out by another.
    GameObject* zone = GameObject::Create("Zone");
    // The modifier sits on the parent and reaches the deck below it in the hierarchy, whose own
    // area is 0.
    auto* m = zone->AddComponent<NavMeshModifier>();
    m->overrideArea = true;
    m->area = jetpack;
    Deck("Zone deck", -10, 0, 20, 30, 0, &zone->transform());
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<NavMeshModifier>()->ignoreFromBuild = true;
    Deck("Hidden deck", -10, 0, 40, 50, jetpack, &hidden->transform());
    surface->BuildNavMesh();

    // The mask 1 | 4 is 5, which holds areas 0 and 2 but not area 4, so it must miss the water.
    // The point at x = -0.8 with a reach of 0.5 gets to -0.3 and so stays short of the water at 0.
    struct Case {
        Vector3 at;
        int mask;
        bool found;
    } cases[] = {
        {{-5, 0, 0}, 16, false}, {{5, 0, 0}, 16, true},      {{-0.8f, 0, 0}, 16, false},
        {{-5, 0, 25}, 16, true}, {{-5, 0, 45}, 16, false},   {{-5, 0, 45}, NavMesh::AllAreas, false},
        {{-5, 0, 0}, 1, true},   {{-5, 0, 0}, NavMesh::AllAreas, true}, {{5, 0, 0}, 1 | 4, false},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.at, hit, 0.5f, c.mask), c.found) << c.at.x << " " << c.at.z;
        EXPECT_EQ(hit.hit, c.found);
        if (c.found && c.mask == 16) {
            EXPECT_EQ(hit.mask, 16);
        }
        EXPECT_LE(hit.distance, 0.5f);
    }
    // Disabling the modifier brings the zone back to plain walkable at the next build.
    m->SetEnabled(false);
    surface->BuildNavMesh();
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 25}, hit, 0.5f, 16));
    EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, 25}, hit, 0.5f, 1));
    EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, 25}, 0.5f, 1));
}

TEST_F(NavScene, DockPartMadeNotWalkableSplitsTheWalkway) {
    Deck("Walkway", -10, 10, -2, 2);
    GameObject* part = GameObject::Create("Dock Part");
    auto* modifier = part->AddComponent<NavMeshModifier>();
    modifier->overrideArea = true;
    modifier->area = NavMesh::GetAreaFromName("Not Walkable");
    Deck("Segment", -1, 1, -2, 2, 0, &part->transform());
    surface->BuildNavMesh();
    NavMeshAgent* agent = Agent({-6, 0, 0});
    agent->SetDestination({6, 0, 0});
    Seconds(6.0f);
    EXPECT_LT(agent->transform().position().x, -1.0f);

    modifier->area = NavMesh::GetAreaFromName("Walkable");
    // The agent was given its target once, and it must find the new way by itself after this
    // rebuild. The returned pointer is a temporary that lives until the wait is over.
    ASSERT_TRUE(StepUntilDone(*surface->UpdateNavMesh()));
    Seconds(6.0f);
    EXPECT_NEAR(agent->transform().position().x, 6.0f, 0.2f);
}

TEST_F(NavScene, AnObstacleEnabledOnThePathIsWalkedAroundAfterTheRebuild) {
    Deck("Pier", -5, 5, -10, 10);
    GameObject* pile = GameObject::Create("Pile");
    pile->transform().SetPosition({0, 1, 0});
    auto* obstacle = pile->AddComponent<NavMeshObstacle>();
    obstacle->size = {4, 2, 2};
    obstacle->SetEnabled(false);
    surface->BuildNavMesh();
    NavMeshAgent* agent = Agent({0, 0, -9});
    agent->SetDestination({0, 0, 9});
    Step(3);
    const float straight = agent->remainingDistance();
    EXPECT_NEAR(straight, 18.0f, 0.3f);

    obstacle->SetEnabled(true);
    auto op = surface->UpdateNavMesh();
    ASSERT_TRUE(StepUntilDone(*op));
    EXPECT_LT(agent->transform().position().z, -3.0f);   // still well before the pile
    // The straight way left is 18 less what was walked. At z = -6 that is 15, so a path round the
    // pile must come out above 15.5.
    EXPECT_GT(agent->remainingDistance(), straight - (agent->transform().position().z + 9.0f) + 0.5f);

    // The agent's centre keeps about its radius off the pile's footprint (voxels allow a little).
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Step();
        const Vector3 p = agent->transform().position();
        // Distance from the point to the pile's rectangle, zero inside it. At x = 3, z = 2 both
        // parts are 1 and the distance is 1.41; at x = 3, z = 0 just dx counts and it is 1.
        const float dx = std::max(std::abs(p.x) - 2.0f, 0.0f), dz = std::max(std::abs(p.z) - 1.0f, 0.0f);
        ASSERT_GE(std::sqrt(dx * dx + dz * dz), agent->radius - 0.15f)
            << "into the pile at frame " << frame << ": " << p.x << ", " << p.z;
    }
    EXPECT_NEAR(agent->transform().position().z, 9.0f, 0.2f);
}

TEST_F(NavScene, ARebuildSwapsOnlyTheChangedTilesIntoTheMeshInPlace) {
    Deck("Quay", -40, 40, -3, 3);
    Deck("Pier", -40, 40, 40, 46);
    GameObject* pile = GameObject::Create("Pile");
    pile->transform().SetPosition({20, 1, 43});
    auto* obstacle = pile->AddComponent<NavMeshObstacle>();
    obstacle->size = {2, 2, 2};
    ASSERT_TRUE(StepUntilDone(*surface->UpdateNavMesh()));
    const nav::NavMeshData* mesh = surface->navMeshData();
    ASSERT_TRUE(mesh);
    const int tiles = mesh->stats().tileCount;
    // The first build has nothing to reuse, so it has to make the whole set of tiles. That gives
    // the number to hold the next build against.
    EXPECT_EQ(mesh->stats().tilesBuilt, tiles);

    obstacle->SetEnabled(false);
    ASSERT_TRUE(StepUntilDone(*surface->UpdateNavMesh()));
    // The mesh object stays the same and takes the new tiles in place, so this pointer can still
    // be used after the rebuild.
    EXPECT_EQ(surface->navMeshData(), mesh);
    EXPECT_EQ(mesh->stats().tileCount, tiles);
    EXPECT_GE(mesh->stats().tilesBuilt, 1);
    EXPECT_LE(mesh->stats().tilesBuilt, 4);
    EXPECT_TRUE(NavMesh::SamplePosition({20, 0, 43}, 0.2f, NavMesh::AllAreas));
}

TEST_F(NavScene, RebuildsCompleteOnTheMainThreadInsideAFrame) {
    Deck("Pier", -5, 5, -10, 10);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    std::vector<int> frames;
    auto op = surface->UpdateNavMesh();
    // Runs on the thread that finishes the operation. The ids and frames are noted here and
    // compared after the Step, which shows that it was the main thread within that frame.
    op->completed += [&](AsyncOperation& done) {
        threads.push_back(std::this_thread::get_id());
        frames.push_back(Time::frameCount);
        EXPECT_TRUE(done.isDone());
        EXPECT_TRUE(surface->hasData());   // the new mesh is in before anyone hears of it
    };
    // However long the worker takes, nothing is swapped in between frames.
    for (int i = 0; i < 10000 && !surface->buildReadyToSwap(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(surface->buildReadyToSwap());
    // More real time passes here with no frame run, which shows that a ready build waits for a
    // frame and not for the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(op->isDone());
    EXPECT_LT(op->progress(), 1.0f);
    EXPECT_FALSE(surface->hasData());
    EXPECT_TRUE(threads.empty());
    const int before = Time::frameCount;
    Step();
    ASSERT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], mainThread);
    EXPECT_EQ(frames[0], before + 1);
    Step(5);
    EXPECT_EQ(threads.size(), 1u);   // raised once
}

// Asks for a rebuild in its Update and waits there until the worker has it done.
class RebuildInUpdate : public Component {
public:
    NavMeshSurface* surface = nullptr;
    std::shared_ptr<AsyncOperation> op;
    int frame = -1;
    void Update() override {
        // One request is enough. Without this a later Update would start another build and replace
        // the operation the test looks at.
        if (op) return;
        op = surface->UpdateNavMesh();
        frame = Time::frameCount;
        // Blocks inside the frame so that the build is ready before the frame ends, as with the
        // fastest worker there can be. The limit of about ten seconds keeps a stuck worker from
        // hanging the test.
        for (int i = 0; i < 10000 && !surface->buildReadyToSwap(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// However fast the worker, a rebuild asked for during a frame lands in the next one, so that runs
// with the same seed play the same game on any machine.
TEST_F(NavScene, ARebuildAskedForInAFrameLandsInTheNextEvenIfDoneAtOnce) {
    Deck("Pier", -5, 5, -10, 10);
    auto* asker = GameObject::Create("Asker")->AddComponent<RebuildInUpdate>();
    asker->surface = surface;
    Step();
    ASSERT_TRUE(asker->op);
    ASSERT_TRUE(surface->buildReadyToSwap());
    EXPECT_FALSE(asker->op->isDone());
    EXPECT_FALSE(surface->hasData());
    Step();
    EXPECT_TRUE(asker->op->isDone());
    EXPECT_TRUE(surface->hasData());
}

// A replay holds each finished build back to the frame its recording took it in: the gate's cap
// keeps a ready build waiting, and the recording hears every ticket taken in.
TEST_F(NavScene, TheSwapGateHoldsAFinishedBuildUntilItsCapReachesIt) {
    Deck("Pier", -5, 5, -10, 10);
    uint64_t cap = 0;
    std::vector<uint64_t> taken;
    // The first function gives the highest ticket that may be taken in and the second is told of
    // each ticket that was. Both refer to the locals, so raising cap below takes effect at the
    // next frame.
    NavMeshSurface::SetSwapGate({[&] { return cap; }, [&](uint64_t t) { taken.push_back(t); }});
    auto op = surface->UpdateNavMesh();
    for (int i = 0; i < 10000 && !surface->buildReadyToSwap(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(surface->buildReadyToSwap());
    Step(5);
    EXPECT_FALSE(op->isDone()) << "taken in past the cap";
    EXPECT_FALSE(surface->hasData());
    // The first build is ticket 1, so a cap of 0 held it and a cap of 1 lets it in: the cap itself
    // is included.
    cap = 1;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(surface->hasData());
    EXPECT_EQ(taken, (std::vector<uint64_t>{1}));
    NavMeshSurface::SetSwapGate({});
}

TEST_F(NavScene, OverlappingRebuildsEachCompleteOnce) {
    Deck("Pier", -5, 5, -10, 10);
    std::vector<std::shared_ptr<AsyncOperation>> ops;
    std::vector<int> calls(5, 0);
    for (int i = 0; i < 3; ++i) ops.push_back(surface->UpdateNavMesh());   // one frame, three calls
    Step();
    ops.push_back(surface->UpdateNavMesh());
    surface->BuildNavMesh();   // answers every call before it at once
    for (auto& op : ops) EXPECT_TRUE(op->isDone());
    ops.push_back(surface->UpdateNavMesh());
    // Listeners are added after the first four operations are done, and a late listener is not
    // called. The index is copied into the lambda because i changes, while the counters are
    // shared.
    for (size_t i = 0; i < ops.size(); ++i) ops[i]->completed += [&calls, i](AsyncOperation&) { ++calls[i]; };
    ASSERT_TRUE(StepUntilDone(*ops.back()));
    Seconds(0.5f);
    for (size_t i = 0; i + 1 < ops.size(); ++i) EXPECT_EQ(calls[i], 0) << i;   // done before they listened
    EXPECT_EQ(calls.back(), 1);

    // The newest state wins even when older builds finish later.
    auto* extra = Deck("Extension", 5, 15, -2, 2);
    auto a = surface->UpdateNavMesh();
    // The first request was made with the extension in place and the second without it. The mesh
    // must end up as the second one saw the world.
    extra->gameObject().SetActive(false);
    auto b = surface->UpdateNavMesh();
    ASSERT_TRUE(StepUntilDone(*b));
    EXPECT_TRUE(a->isDone());
    EXPECT_FALSE(NavMesh::SamplePosition({12, 0, 0}, 0.5f, NavMesh::AllAreas));
}

TEST_F(NavScene, DisablingOrDestroyingASurfaceMidBuildLeavesNobodyWaiting) {
    Deck("Pier", -5, 5, -10, 10);
    auto op = surface->UpdateNavMesh();
    // Disabling completes the open operation at once, since a routine waiting on it would
    // otherwise hang. It also takes the mesh out of use.
    surface->SetEnabled(false);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 0.5f, NavMesh::AllAreas));
    auto whileOff = surface->UpdateNavMesh();   // built at once: no frame loop would swap it in
    EXPECT_TRUE(whileOff->isDone());
    surface->SetEnabled(true);
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 0.5f, NavMesh::AllAreas));

    auto late = surface->UpdateNavMesh();
    // The shared pointer keeps the operation alive after its surface is gone, so it can still be
    // asked whether it is done.
    DestroyImmediate(surfaceObject);
    EXPECT_TRUE(late->isDone());
    Step(3);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 0.5f, NavMesh::AllAreas));
}

TEST_F(NavScene, AFailedBuildIsLoggedAndKeepsTheOldMesh) {
    Deck("Pier", -5, 5, -10, 10);
    surface->BuildNavMesh();
    // A voxel size of zero makes the build fail. The operation still has to complete, or its
    // waiters would wait for good, while the old mesh stays in use.
    surface->voxelSize = 0.0f;
    LogCapture log;
    ASSERT_TRUE(StepUntilDone(*surface->UpdateNavMesh()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Navigation'"));
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 0.5f, NavMesh::AllAreas));

    // Nothing left to walk on is no fault: the mesh is simply empty.
    surface->voxelSize = 0.25f;
    for (NavMeshSource* src : world->FindObjectsOfType<NavMeshSource>()) src->SetEnabled(false);
    log.Clear();
    surface->BuildNavMesh();
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_FALSE(surface->hasData());
}

// The level start: the player's agent off, the player placed, a rebuild waited for, the agent on.
class LevelStart : public Component {
public:
    NavMeshSurface* surface = nullptr;
    NavMeshAgent* player = nullptr;
    bool finished = false;
    // Starts at the value the test does not expect, so the check passes only if the routine has
    // written it.
    bool onMeshWhileWaiting = true;
    bool sameFrame = false;
    Routine Run() {
        // Off before the move: an enabled agent is held to the mesh, and the pier at x = 16 is not
        // in it yet.
        player->SetEnabled(false);
        player->transform().SetPosition({16, 0, 5});
        auto op = surface->UpdateNavMesh();
        co_await *op;
        const int frame = Time::frameCount;
        co_await *op;   // done already: no wait
        sameFrame = frame == Time::frameCount;
        // Read after the wait with the agent still off, so a mesh under its feet must not be
        // enough to put it on.
        onMeshWhileWaiting = player->isOnNavMesh();
        player->SetEnabled(true);
        finished = true;
    }
};

TEST_F(NavScene, ARoutineWaitsForTheRebuildBeforeTheAgentGoesBackOn) {
    Deck("Pier A", -5, 5, -10, 10);
    surface->BuildNavMesh();
    NavMeshAgent* player = Agent({0, 0, 0});
    Deck("Pier B", 11, 21, -10, 10);
    auto* level = GameObject::Create("Level")->AddComponent<LevelStart>();
    level->surface = surface;
    level->player = player;
    level->StartRoutine(level->Run());
    for (int i = 0; i < 5000 && !level->finished; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(level->finished);
    EXPECT_FALSE(level->onMeshWhileWaiting);
    EXPECT_TRUE(level->sameFrame);
    EXPECT_TRUE(player->isOnNavMesh());
    EXPECT_NEAR(player->transform().position().x, 16.0f, 0.01f);   // on the new pier, where placed
}

TEST_F(NavScene, AgentsWalkOnThroughRebuilds) {
    Deck("Pier", -5, 5, -10, 10);
    surface->BuildNavMesh();
    NavMeshAgent* agent = Agent({0, 0, -9});
    agent->SetDestination({0, 0, 9});
    std::shared_ptr<AsyncOperation> op;
    float lastZ = -9.0f;
    for (int frame = 0; frame < 9 * 60; ++frame) {
        // A new build every 20 frames makes 27 over the 540 frames of the walk, and one may be
        // asked for while the last is still running.
        if (frame % 20 == 0) op = surface->UpdateNavMesh();
        Step();
        const float z = agent->transform().position().z;
        EXPECT_GE(z, lastZ - 0.01f) << frame;   // never thrown back
        lastZ = z;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(StepUntilDone(*op));
    EXPECT_NEAR(agent->transform().position().z, 9.0f, 0.2f);
}

TEST_F(NavScene, AgentMovesItsTransformBeforeTheNextUpdate) {
    Deck("Pier", -5, 5, -10, 10);
    surface->BuildNavMesh();
    NavMeshAgent* agent = Agent({0, 0, -5});
    auto* probe = agent->gameObject().AddComponent<PositionProbe>();
    agent->speed = 6.0f;
    agent->angularSpeed = 720.0f;
    Step(2);
    // Given between the second and third frames. The third Update, at index 2, still sees the old
    // place and the fourth sees the first move, since agents move after the Updates of a frame.
    agent->SetDestination({0, 0, 5});
    Step(2);
    ASSERT_EQ(probe->seen.size(), 4u);
    EXPECT_EQ(probe->seen[2], probe->seen[1]);            // asked during frame 2
    EXPECT_GT(probe->seen[3].z, probe->seen[2].z);         // moved once that frame's Update was over
    Seconds(1.0f);
    // The way is 10 units, so after about 6 of them the agent is still at full speed.
    EXPECT_NEAR(glm::length(agent->velocity()), 6.0f, 0.3f);
    EXPECT_TRUE(agent->hasPath());
    // It faces where it walks (+Z forward).
    EXPECT_GT(agent->transform().forward().z, 0.95f);
}

TEST_F(NavScene, GameCodeMovingTheTransformStaysOnTheSurface) {
    Deck("Pier", -5, 5, -10, 10);
    surface->BuildNavMesh();
    NavMeshAgent* player = Agent({0, 0, 0});
    for (int i = 0; i < 120; ++i) {
        // These pushes add up to 12 units, well past the edge at 5. The agent pulls the transform
        // back onto the mesh, a little inside the edge.
        player->transform().SetPosition(player->transform().position() + Vector3(0.1f, 0, 0));
        Step();
    }
    EXPECT_LT(player->transform().position().x, 5.0f);
    EXPECT_GT(player->transform().position().x, 4.0f);
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.15f);
    EXPECT_TRUE(player->Warp({0, 0, 5}));
    EXPECT_NEAR(player->transform().position().z, 5.0f, 0.01f);
    // Takes an offset, not a place, and acts at once: z goes from 5 to 6 with no Step.
    player->Move({0, 0, 1});
    EXPECT_NEAR(player->transform().position().z, 6.0f, 0.01f);
    player->baseOffset = 2.0f;
    // The target includes the offset: a height of 2 less the base offset of 2 is the deck at 0.
    EXPECT_TRUE(player->Warp({0, 2, 0}));
    Step();
    EXPECT_NEAR(player->transform().position().y, 2.0f, 0.15f);   // flying height above the mesh
}

TEST_F(NavScene, DisabledAgentsStandStillAndComeBackWherePlaced) {
    Deck("Pier", -5, 5, -10, 10);
    NavMeshAgent* agent = Agent({0, 0, -9});
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({0, 0, 9}));   // kept until there is a mesh
    surface->BuildNavMesh();
    EXPECT_TRUE(agent->isOnNavMesh());
    // Walks with no further call, so the refused destination was taken up when the mesh came.
    Seconds(1.0f);
    EXPECT_GT(agent->transform().position().z, -8.0f);

    agent->SetIsStopped(true);
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    EXPECT_EQ(agent->velocity(), Vector3(0.0f));
    agent->transform().SetPosition({3, 0, 3});
    Seconds(1.0f);
    EXPECT_EQ(agent->transform().position(), Vector3(3, 0, 3));
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(glm::length(agent->transform().position() - Vector3(3, 0, 3)), 0.0f, 0.15f);
    EXPECT_TRUE(agent->isStopped());
    agent->SetIsStopped(false);
    agent->SetDestination({-3, 0, 3});
    agent->speed *= 2.0f;   // as the coffee effect does
    Seconds(3.0f);
    EXPECT_NEAR(agent->transform().position().x, -3.0f, 0.2f);

    agent->gameObject().SetActive(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    DestroyImmediate(&agent->gameObject());
    Step(2);
}

TEST_F(NavScene, ColliderSourcesCountWhileTheirColliderIsEnabled) {
    GameObject* deck = GameObject::Create("Ship Deck");
    deck->transform().SetPosition({0, -0.5f, 0});
    deck->transform().SetEulerAngles({0, 90, 0});
    auto* box = deck->AddComponent<BoxCollider>();
    box->SetSize({20, 1, 6});   // along x once turned
    deck->AddComponent<NavMeshSource>()->shape = NavMeshSource::Shape::Collider;
    GameObject* buoy = GameObject::Create("Buoy");
    buoy->transform().SetPosition({0, -0.5f, 30});
    buoy->AddComponent<SphereCollider>()->SetRadius(3.0f);
    buoy->AddComponent<NavMeshSource>()->shape = NavMeshSource::Shape::Collider;
    GameObject* bare = GameObject::Create("No collider");
    bare->transform().SetPosition({0, -0.5f, 60});
    // A collider shape with no collider gives no ground and must not fall back on the source's own
    // size.
    bare->AddComponent<NavMeshSource>()->shape = NavMeshSource::Shape::Collider;
    surface->BuildNavMesh();
    // The turn swaps x and z: the deck covers z from -10 to 10 and x from -3 to 3, so z = 8 is on
    // it and x = 8 is not.
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 8}, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({8, 0, 0}, 0.5f, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({0, 2.5f, 30}, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 60}, 1.0f, NavMesh::AllAreas));

    // The source itself stays enabled. Its collider being off is enough to leave the deck out of
    // the next build.
    box->SetEnabled(false);   // the ship sails
    ASSERT_TRUE(StepUntilDone(*surface->UpdateNavMesh()));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 8}, 0.5f, NavMesh::AllAreas));
}

TEST_F(NavScene, StoppingDistanceEndsTheWalkShort) {
    Deck("Pier", -5, 5, -10, 10);
    surface->BuildNavMesh();
    NavMeshAgent* agent = Agent({0, 0, -8});
    agent->stoppingDistance = 1.5f;
    agent->SetDestination({0, 0, 8});
    Seconds(8.0f);
    // The target at 8 less the stopping distance of 1.5 gives 6.5. The distance left still reads
    // 1.5 after the path has been dropped.
    EXPECT_NEAR(agent->transform().position().z, 6.5f, 0.3f);
    EXPECT_NEAR(agent->remainingDistance(), 1.5f, 0.3f);
    EXPECT_NEAR(glm::length(agent->velocity()), 0.0f, 1e-3f);
    EXPECT_FALSE(agent->hasPath());
}

}  // namespace
