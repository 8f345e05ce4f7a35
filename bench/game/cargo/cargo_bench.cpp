// Cargo hot paths: loading a whole ship with instant stores, and one frame of flying items.
//   build-<you>/bench/game/cargo/game_cargo_bench --benchmark_time_unit=us

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "framework/pool/pool_manager.h"
#include "game/cargo/register.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/cargo/resource_pile_flight_behavior.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Orvanta;
using namespace Orvanta::Portivo;

namespace {

// A world with a pool manager and a resource manager over plain items of four kinds.
struct CargoWorld {
    engine::World world;
    ResourceDatabase database;
    // Templates and pile settings are held through unique_ptr so that their addresses stay the
    // same when the vectors grow. The database and the piles keep raw pointers to them.
    std::vector<std::unique_ptr<engine::Template>> templates;
    std::vector<std::unique_ptr<ResourcePileData>> settings;
    std::vector<ResourceType> kinds = {ResourceType::Box, ResourceType::Fish, ResourceType::Apple, ResourceType::Shoe};

    CargoWorld() {
        engine::Log::SetConsoleEnabled(false);
        engine::Time::Reset();
        engine::Random::InitState(7);
        engine::World::SetCurrent(&world);
        // The item templates below name their component by a string, so the cargo types are
        // registered before any item is created.
        RegisterCargoTypes();
        engine::GameObject* container = engine::GameObject::Create("Pool Objects");
        Build<PoolManager>("Pool Manager", [&](PoolManager& m) { m.objectsContainer = &container->transform(); });
        for (ResourceType t : kinds) {
            auto tmpl = std::make_unique<engine::Template>();
            tmpl->path = "memory/item.json";
            tmpl->root = {{"name", std::string(ToString(t))},
                          {"components", {{{"type", "ResourceBehavior"}, {"fields", {{"type", std::string(ToString(t))}}}}}}};
            ResourceData e;
            e.type = t;
            // The raw pointer is taken while tmpl still owns the template; after the move below,
            // tmpl is null.
            e.template_ = tmpl.get();
            database.resources.push_back(e);
            templates.push_back(std::move(tmpl));
        }
        Build<ResourceManager>("Resource Manager", [&](ResourceManager& m) { m.database = &database; });
    }
    ~CargoWorld() { engine::World::SetCurrent(nullptr); }

    // Adds the component to an inactive object, runs setup on it and only then activates the
    // object. The component therefore has its fields, such as the database or the pile data, by
    // the time it becomes active.
    template <typename T, typename Setup>
    T* Build(const char* name, Setup&& setup) {
        engine::GameObject* g = engine::GameObject::Create(name);
        g->SetActive(false);
        T* c = g->AddComponent<T>();
        setup(*c);
        g->SetActive(true);
        return c;
    }
    ResourcePileBehavior* Pile(engine::Vector3 dims, float speed) {
        auto d = std::make_unique<ResourcePileData>();
        d->dimensions = dims;
        // The pile's capacity follows from dividing its dimensions by this size: 3 x 2 x 3 gives 3
        // x 4 x 3 = 36 items, and 10 x 2.5 x 10 gives 10 x 5 x 10 = 500.
        d->resourceDimensions = {1, 0.5f, 1};
        d->isOrderly = true;
        d->speed = speed;
        d->key1 = DuoVector3({-0.5f, 1, -0.5f}, {0.5f, 2, 0.5f});
        d->key2 = DuoVector3({0, 1, 0}, {0, 1.5f, 0});
        d->flightEasing = Ease::Type::SineInOut;
        ResourcePileData* raw = d.get();
        // The settings stay with CargoWorld, so raw remains valid after this method returns.
        settings.push_back(std::move(d));
        return Build<ResourcePileBehavior>("Pile", [&](ResourcePileBehavior& p) { p.data = raw; });
    }
};

// A large ship: four piles of 3 x 4 layers x 3 = 144 items, filled in one frame and cleared.
void BM_ShipLoadInstantStores(benchmark::State& state) {
    CargoWorld w;
    std::vector<ResourcePileBehavior*> piles;
    for (int i = 0; i < 4; ++i) piles.push_back(w.Pile({3, 2, 3}, 10));
    for (auto* p : piles) p->Fill(w.kinds);  // pools reach their working size
    for (auto* p : piles) p->Clear();
    for (auto _ : state) {
        for (auto* p : piles) p->Fill(w.kinds);
        state.PauseTiming();
        // Emptied outside the timing, so the next Fill again finds room for all 36 items in each
        // pile.
        for (auto* p : piles) p->Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 144);
}
BENCHMARK(BM_ShipLoadInstantStores)->Unit(benchmark::kMicrosecond);

// One frame of 500 items in the air towards one pile (10 x 10 x 5 layers).
void BM_FlightFrame500(benchmark::State& state) {
    CargoWorld w;
    ResourcePileBehavior* pile = w.Pile({10, 2.5f, 10}, 0.001f);  // slow: nothing lands while measured
    pile->transform().SetPosition({0, 0, 30});
    for (int i = 0; i < 500; ++i) {
        // The index modulo four hands out the kinds in turn, 125 items of each.
        ResourceBehavior* item = ResourceManager::GetResource(w.kinds[size_t(i) % w.kinds.size()]);
        // The items start on a grid of 25 by 20: item 499 stands at x = 24, z = 19, still short of
        // the pile at z = 30.
        item->transform().SetPosition({float(i % 25), 0, float(i / 25)});
        pile->Store(item);
    }
    // The rate below assumes 500 items in flight. If any were refused or had already landed, the
    // result would be wrong, so the benchmark reports an error instead.
    if (pile->flightBehavior->Count() != 500) state.SkipWithError("flights missing");
    // Set once after the set-up; each Update then moves the items by the same time step.
    engine::Time::deltaTime = 1.0f / 60.0f;
    for (auto _ : state) {
        // Called directly and not through the world, so other components add nothing to the time.
        pile->flightBehavior->Update();
        // Makes the compiler treat the memory written by Update as used, since there is no result
        // to keep.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FlightFrame500)->Unit(benchmark::kMicrosecond);

}  // namespace
