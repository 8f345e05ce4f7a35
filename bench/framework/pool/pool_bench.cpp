// Taking a copy from a pool and giving it back, with a given number of busy copies before the
// first free one (the take is a linear scan).

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_generic.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Orvanta;

namespace {

// Times taking an object from a pool and giving it back, once plainly and once with a new parent
// and position. Scene supplies the world and an in-memory template whose only component is the
// empty Item, so little but the pool's own work is measured. Each benchmark first takes the busy
// objects and keeps them active, then takes and returns the one that is left. Deactivating an
// object is what returns it.
struct Item : engine::Component {};

struct Scene {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    engine::Template crate;
    Scene() {
        engine::Time::Reset();
        engine::World::SetCurrent(world.get());
        // The template names its component by the string "Item", so the type has to be registered
        // before a pool creates copies.
        engine::ComponentRegistry::Register<Item>("Item");
        crate.path = "templates/crate.json";
        crate.root = engine::Json::parse(R"({"name": "Crate", "components": [{"type": "Item"}]})");
    }
    ~Scene() {
        // The world goes while it is still the current one, and before the crate member. Left to
        // the default order, crate would be destroyed first, as it is declared later.
        world.reset();
        engine::World::SetCurrent(nullptr);
    }
};

void BM_PoolTakeReturn(benchmark::State& state) {
    const int busy = static_cast<int>(state.range(0));
    Scene s;
    engine::GameObject* container = engine::GameObject::Create("Pooled");
    // One more than the busy objects: with 100 busy the pool has 101, and a take has to pass 100
    // before it finds the free one.
    Pool pool(PoolSettings("Crates", &s.crate, busy + 1, false, &container->transform()));
    for (int i = 0; i < busy; ++i) pool.GetPooledObject();
    for (auto _ : state) {
        engine::GameObject* g = pool.GetPooledObject();
        benchmark::DoNotOptimize(g);
        g->SetActive(false);
    }
}
BENCHMARK(BM_PoolTakeReturn)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

void BM_PoolTakeReturnWithPose(benchmark::State& state) {
    const int busy = static_cast<int>(state.range(0));
    Scene s;
    engine::GameObject* container = engine::GameObject::Create("Pooled");
    engine::GameObject* slot = engine::GameObject::Create("Slot");
    PoolGeneric<Item> pool(PoolSettings("Crates", &s.crate, busy + 1, false, &container->transform()));
    for (int i = 0; i < busy; ++i) pool.GetPooledObject();
    for (auto _ : state) {
        Item* item = pool.GetPooledComponent(
            PooledObjectSettings().SetParrent(&slot->transform()).SetLocalPosition(engine::Vector3(0, 1, 0)));
        benchmark::DoNotOptimize(item);
        // Back under the container, so that the next take has to move the object to the slot
        // again. Otherwise it would already be there from the second iteration on.
        item->transform().SetParent(&container->transform());
        item->gameObject().SetActive(false);
    }
}
BENCHMARK(BM_PoolTakeReturnWithPose)->Arg(0)->Arg(100)->Unit(benchmark::kNanosecond);

}  // namespace
