// A frame of walking agents makes no heap allocation (the build worker is idle meanwhile).

#include "tests/support/alloc_counter.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "tests/support/world_fixture.h"


namespace {

using namespace engine;

class NavFrames : public testing_support::WorldTest {};

TEST_F(NavFrames, WalkingAgentsAllocateNothingPerFrame) {
    nav::NavAreas::ResetToBuiltIn();
    GameObject* deck = GameObject::Create("Deck");
    deck->transform().SetPosition({0, -0.5f, 0});
    deck->AddComponent<NavMeshSource>()->size = {40, 1, 40};
    NavMeshSurface* surface = GameObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    surface->BuildNavMesh();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        GameObject* g = GameObject::Create("Worker");
        // Starts fill a grid of 5 columns and 4 rows, x from -15 to -7 and z from -15 to -9.
        // Destinations mirror it through the origin, so agent 0 crosses from (-15, -15) to (15,
        // 15).
        g->transform().SetPosition({-15.0f + (i % 5) * 2.0f, 0, -15.0f + (i / 5) * 2.0f});
        agents.push_back(g->AddComponent<NavMeshAgent>());
        agents.back()->SetDestination({15.0f - (i % 5) * 2.0f, 0, 15.0f - (i / 5) * 2.0f});
    }
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<NavMeshAgent>();
    // These frames run before the baseline is read, so what the walkers allocate when they first
    // set off is not counted.
    Step(30);
    const long before = testing_support::AllocationCount();
    for (int i = 0; i < 120; ++i) {
        player->transform().Translate({0.05f, 0, 0.02f});
        // Speeds cycle through 3, 4 and 5, so changing a parameter is part of the measured frame
        // too.
        agents[i % 20]->speed = 3.0f + (i % 3);
        Step();
    }
    EXPECT_EQ(testing_support::AllocationCount() - before, 0);
    // Agent 0 began at x = -15. Without this check a crowd that never moved would also pass with
    // zero allocations.
    EXPECT_GT(agents[0]->transform().position().x, -14.0f);
}

}  // namespace
