// A frame of walking agents makes no heap allocation (the build worker is idle meanwhile).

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
std::atomic<long> allocations{0};
}
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
        g->transform().SetPosition({-15.0f + (i % 5) * 2.0f, 0, -15.0f + (i / 5) * 2.0f});
        agents.push_back(g->AddComponent<NavMeshAgent>());
        agents.back()->SetDestination({15.0f - (i % 5) * 2.0f, 0, 15.0f - (i / 5) * 2.0f});
    }
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<NavMeshAgent>();
    Step(30);
    const long before = allocations.load();
    for (int i = 0; i < 120; ++i) {
        player->transform().Translate({0.05f, 0, 0.02f});
        agents[i % 20]->speed = 3.0f + (i % 3);
        Step();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(agents[0]->transform().position().x, -14.0f);
}

}  // namespace
