// Navigation costs on a harbour of five piers (about 260 x 80 units): a full rebuild as the
// worker runs it, gathering the scene on the main thread, swapping a mesh under 50 agents, one
// crowd update of 50 agents, and one jetpack-area sample.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_build.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh_modifier.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"

namespace {

using namespace engine;
using namespace engine::nav;

struct Box {
    glm::vec3 min, max;
    int area;
};

// Quay along z, five piers reaching out along +x every 50 units, each with three dock parts, a
// docked ship's deck and gangway, four cargo piles and a jetpack strip over the water.
void Harbour(std::vector<Box>& decks, std::vector<Box>& piles) {
    decks.push_back({{0, -1, -30}, {10, 0, 230}, 0});
    for (int i = 0; i < 5; ++i) {
        const float z = 50.0f * i;
        decks.push_back({{10, -1, z - 8}, {60, 0, z + 8}, 0});
        for (int p = 0; p < 3; ++p) decks.push_back({{60.0f + p * 6.0f, -1, z - 4}, {66.0f + p * 6.0f, 0, z + 4}, 0});
        decks.push_back({{20, 0, z + 12}, {70, 0.3f, z + 22}, 0});          // ship deck
        decks.push_back({{30, 0, z + 7}, {34, 0.15f, z + 13}, 0});          // gangway
        decks.push_back({{10, -1.2f, z + 8}, {20, -1.0f, z + 30}, 4});      // jetpack strip
        for (int k = 0; k < 4; ++k) piles.push_back({{25.0f + k * 11.0f, 1, z + 15}, {31.0f + k * 11.0f, 3, z + 19}, 0});
    }
}

NavBuildInput HarbourInput() {
    std::vector<Box> decks, piles;
    Harbour(decks, piles);
    NavBuildInput in;
    for (const Box& b : decks) in.boxes.push_back({glm::mat4(1.0f), (b.min + b.max) * 0.5f, b.max - b.min, b.area});
    for (const Box& b : piles) {
        NavObstacleVolume o;
        o.center = (b.min + b.max) * 0.5f;
        o.size = b.max - b.min;
        in.obstacles.push_back(o);
    }
    return in;
}

std::shared_ptr<NavMeshData> HarbourMesh() {
    static std::shared_ptr<NavMeshData> mesh = BuildNavMeshData(HarbourInput());
    return mesh;
}

void BM_HarbourRebuild(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    const NavBuildInput in = HarbourInput();
    int polys = 0;
    for (auto _ : state) {
        auto mesh = BuildNavMeshData(in);
        polys = mesh ? mesh->stats().polygonCount : -1;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polys;
    // A walk from the quay's far end to the last pier's ship deck, to show the mesh is whole.
    state.counters["path"] = HarbourMesh()->PathLength({5, 0, -25}, {45, 0.3f, 217}, ALL_AREAS);
    state.counters["sources"] = static_cast<double>(in.boxes.size());
}
BENCHMARK(BM_HarbourRebuild)->Unit(benchmark::kMillisecond);

// The main thread's share of UpdateNavMesh: taking the scene's sources.
void BM_HarbourCollectSources(benchmark::State& state) {
    World world;
    World::SetCurrent(&world);
    std::vector<Box> decks, piles;
    Harbour(decks, piles);
    GameObject* root = GameObject::Create("Seaport");
    NavMeshSurface* surface = root->AddComponent<NavMeshSurface>();
    for (const Box& b : decks) {
        GameObject* part = GameObject::Create("Part", &root->transform());
        part->transform().SetPosition((b.min + b.max) * 0.5f);
        part->AddComponent<NavMeshModifier>();
        auto* s = part->AddComponent<NavMeshSource>();
        s->size = b.max - b.min;
        s->area = b.area;
    }
    for (const Box& b : piles) {
        GameObject* pile = GameObject::Create("Pile", &root->transform());
        pile->transform().SetPosition((b.min + b.max) * 0.5f);
        pile->AddComponent<NavMeshObstacle>()->size = b.max - b.min;
    }
    size_t collected = 0;
    for (auto _ : state) {
        NavBuildInput in = surface->CollectSources();
        collected = in.boxes.size() + in.obstacles.size();
        benchmark::DoNotOptimize(in);
    }
    state.counters["collected"] = static_cast<double>(collected);
    world.Clear();
    World::SetCurrent(nullptr);
}
BENCHMARK(BM_HarbourCollectSources)->Unit(benchmark::kMicrosecond);

struct Crowd50 {
    NavCrowd crowd;
    std::vector<NavAgentId> ids;
    std::vector<glm::vec3> goals;
    std::mt19937 rng{7};

    glm::vec3 RandomDeckPoint() {
        // On the quay or on one of the piers.
        std::uniform_int_distribution<int> pier(-1, 4);
        const int p = pier(rng);
        if (p < 0) return {std::uniform_real_distribution<float>(1, 9)(rng), 0, std::uniform_real_distribution<float>(-29, 229)(rng)};
        return {std::uniform_real_distribution<float>(11, 59)(rng), 0,
                50.0f * p + std::uniform_real_distribution<float>(-7, 7)(rng)};
    }

    Crowd50() {
        crowd.SetMesh(HarbourMesh());
        for (int i = 0; i < 50; ++i) {
            ids.push_back(crowd.AddAgent(RandomDeckPoint(), {}));
            crowd.SetDestination(ids.back(), RandomDeckPoint());
        }
        for (int i = 0; i < 120; ++i) crowd.Update(1.0f / 60.0f);   // paths found, everyone walking
    }

    void Retarget() {
        for (const NavAgentId& id : ids)
            if (crowd.RemainingDistance(id) < 0.5f) crowd.SetDestination(id, RandomDeckPoint());
    }
};

void BM_CrowdUpdate50(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    Crowd50 c;
    int frame = 0;
    for (auto _ : state) {
        c.crowd.Update(1.0f / 60.0f);
        if (++frame % 60 == 0) c.Retarget();
    }
    state.counters["agents"] = c.crowd.AgentCount();
}
BENCHMARK(BM_CrowdUpdate50)->Unit(benchmark::kMicrosecond);

// The main thread's share of a finished rebuild: 50 agents moved onto the new mesh.
void BM_MeshSwap50(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    Crowd50 c;
    auto other = std::shared_ptr<NavMeshData>(BuildNavMeshData(HarbourInput()));
    bool flip = false;
    for (auto _ : state) {
        c.crowd.SetMesh(flip ? HarbourMesh() : other);
        flip = !flip;
    }
}
BENCHMARK(BM_MeshSwap50)->Unit(benchmark::kMicrosecond);

void BM_SampleJetpackArea(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    auto mesh = HarbourMesh();
    NavSampleHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(mesh->SamplePosition({15, -1, 60}, 0.5f, 16, hit));
}
BENCHMARK(BM_SampleJetpackArea)->Unit(benchmark::kMicrosecond);

}  // namespace
