// One trigger pass over a harbour-sized scene: zones and extractors standing still, characters
// (capsules) and loose items (spheres) spread over 260 x 80 m, some of them walking.

#include "tests/support/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>


using namespace engine;

namespace {

// Measures how long a trigger pass of the physics scene takes and how often it allocates, with
// everything at rest and with the characters moving. Harbour fills a fresh World from a fixed
// random seed and keeps pointers to the character transforms and the physics scene. Both
// benchmarks simulate a few passes before they read the allocation counter, then time the loop and
// give that first reading to CountAllocations. It divides the growth by the iteration count, so it
// has to run after the loop.
void CountAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_pass"] =
        benchmark::Counter(static_cast<double>(testing_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

struct Harbour {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<Transform*> walkers;
    PhysicsScene* scene = nullptr;

    explicit Harbour(int count) {
        World::SetCurrent(world.get());
        // The fixed seed gives the same layout for the same count on each run, so timings can be
        // compared.
        Random::InitState(3);
        const int zoneLayer = Layers::NameToLayer("Zone"), extractorLayer = Layers::NameToLayer("Extractor");
        const int playerLayer = Layers::NameToLayer("Player"), workerLayer = Layers::NameToLayer("Worker");
        const int itemLayer = Layers::NameToLayer("Resource");
        auto place = [](GameObject* g) {
            g->transform().SetPosition({Random::Range(0.0f, 260.0f), 0.0f, Random::Range(0.0f, 80.0f)});
            g->transform().SetRotation(math::Euler(0, Random::Range(0.0f, 360.0f), 0));
        };
        for (int i = 0; i < count; ++i) {
            GameObject* g = GameObject::Create("C");
            place(g);
            // The last digit of i picks the kind: of 100 objects, 10 are zones, 30 characters and
            // 60 items. Zones alternate between two layers, as i = 0 takes the first and i = 10
            // the second.
            const int kind = i % 10;
            if (kind == 0) {  // a loading or purchase zone
                g->layer = i % 20 == 0 ? zoneLayer : extractorLayer;
                auto* b = g->AddComponent<BoxCollider>();
                b->isTrigger = true;
                b->SetSize({3, 1, 3});
            } else if (kind < 4) {  // a character
                g->layer = kind == 1 ? playerLayer : workerLayer;
                auto* c = g->AddComponent<CapsuleCollider>();
                c->SetRadius(0.4f);
                c->SetHeight(1.8f);
                c->SetCenter({0, 0.9f, 0});
                walkers.push_back(&g->transform());
            } else {  // cargo items lying about
                g->layer = itemLayer;
                g->AddComponent<SphereCollider>()->SetRadius(0.3f);
            }
        }
        scene = PhysicsScene::Find(*world);
    }
};

void BM_TriggerPassStill(benchmark::State& state) {
    LogCapture quiet;
    Harbour h(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) h.scene->Simulate();  // the pair lists reach their size
    // Read after the warm-up, so that list growth in the first passes is not charged to the loop.
    const long before = testing_support::AllocationCount();
    for (auto _ : state) h.scene->Simulate();
    CountAllocations(state, before);
    state.counters["pairs"] = h.scene->PairCount();
}
BENCHMARK(BM_TriggerPassStill)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_TriggerPassWalking(benchmark::State& state) {
    LogCapture quiet;
    Harbour h(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) h.scene->Simulate();
    float t = 0.0f;
    const long before = testing_support::AllocationCount();
    for (auto _ : state) {
        t += 0.02f;
        // The step is 0.1 long whatever t is and turns by 0.02 rad a pass, so a walker circles
        // with a radius of about 5 and is back near its start after some 314 passes. The walkers
        // share one step: their distances to one another hold while they move past zones and
        // items.
        const Vector3 step(std::sin(t) * 0.1f, 0, std::cos(t) * 0.1f);
        // Moving the walkers counts towards the measured time, unlike in the still benchmark,
        // which has only the pass.
        for (Transform* w : h.walkers) w->SetPosition(w->position() + step);
        h.scene->Simulate();
    }
    CountAllocations(state, before);
    state.counters["pairs"] = h.scene->PairCount();
    state.counters["walkers"] = static_cast<double>(h.walkers.size());
}
BENCHMARK(BM_TriggerPassWalking)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
