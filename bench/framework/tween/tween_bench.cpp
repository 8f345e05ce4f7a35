// One pass of a tween channel with 2,000 active tweens, and the cost of starting and ending one.

#include "tests/support/alloc_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>


using namespace Orvanta;

namespace {

// Measures the tween runner: a pass over one full channel, a pass over three, and starting and
// killing a single tween. Scene creates the world and the runner and fills channels with tweens
// too long to finish, so the load stays constant while the loop runs. The benchmarks call the
// runner's update methods directly, and RunPass picks the one that belongs to a channel. Where
// allocations are reported, the counter is read after the channel is filled and CountAllocations
// divides the growth by the iterations.
void CountAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(testing_support::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

constexpr int TWEENS = 2000;

struct Scene {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    Tween* runner = nullptr;
    std::vector<engine::GameObject*> objects;
    std::vector<TweenHandle> handles;

    Scene() {
        engine::Time::Reset();
        engine::World::SetCurrent(world.get());
        runner = engine::GameObject::Create("Initialiser")->AddComponent<Tween>();
        // Sizes of 2100 leave room for the tween that BM_StartKillPass adds to the 2000 already
        // running.
        runner->Init(TWEENS + 100, TWEENS + 100, TWEENS + 100, false);
        // Nothing here advances the clock, so each pass sees this same step. A million passes add
        // up to about 16,667 seconds, far short of the 1e9 the tweens last.
        engine::Time::deltaTime = engine::Time::unscaledDeltaTime = 1.0f / 60.0f;
    }
    ~Scene() {
        // The handles are let go while the runner still exists, since the runner is destroyed with
        // the world.
        handles.clear();
        world.reset();
        engine::World::SetCurrent(nullptr);
    }
    // Long enough never to finish during the benchmark.
    void FillMoves(TweenType channel) {
        for (int i = 0; i < TWEENS; ++i) {
            auto* g = engine::GameObject::Create("Item");
            objects.push_back(g);
            handles.push_back(DOMove(g->transform(), engine::Vector3(1, 2, 3), 1e9f, false, channel)
                                  .SetEasing(Ease::Type::QuadOut));
        }
    }
    void FillFloats(TweenType channel) {
        // The callback is empty, so the figure shows the runner's own cost. No objects are
        // created, and the objects list stays empty.
        for (int i = 0; i < TWEENS; ++i) handles.push_back(Tween::DoFloat(0, 1, 1e9f, [](float) {}, false, channel));
    }
};

void RunPass(Tween* runner, TweenType channel) {
    switch (channel) {
        case TweenType::Frame: runner->Update(); break;
        case TweenType::FixedStep: runner->FixedUpdate(); break;
        case TweenType::LateFrame: runner->LateUpdate(); break;
    }
}

void BM_ChannelPass_DOMove(benchmark::State& state) {
    // The benchmark argument is the channel as a number. The same value chooses where the tweens
    // go and which update runs, so the pass meets a full channel.
    auto channel = static_cast<TweenType>(state.range(0));
    Scene s;
    s.FillMoves(channel);
    long before = testing_support::AllocationCount();
    for (auto _ : state) RunPass(s.runner, channel);
    CountAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * TWEENS);
}
BENCHMARK(BM_ChannelPass_DOMove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ChannelPass_DoFloat(benchmark::State& state) {
    auto channel = static_cast<TweenType>(state.range(0));
    Scene s;
    s.FillFloats(channel);
    long before = testing_support::AllocationCount();
    for (auto _ : state) RunPass(s.runner, channel);
    CountAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * TWEENS);
}
BENCHMARK(BM_ChannelPass_DoFloat)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// All three channels full: one frame's worth of tween work.
void BM_AllChannelsPass(benchmark::State& state) {
    Scene s;
    s.FillMoves(TweenType::Frame);
    s.FillFloats(TweenType::FixedStep);
    s.FillFloats(TweenType::LateFrame);
    for (auto _ : state) {
        s.runner->FixedUpdate();
        s.runner->Update();
        s.runner->LateUpdate();
    }
    // Three channels of 2000 make 6000 tweens an iteration.
    state.SetItemsProcessed(state.iterations() * TWEENS * 3);
}
BENCHMARK(BM_AllChannelsPass)->Unit(benchmark::kMicrosecond);

// Start a tween on a busy channel, kill it, and let the pass remove and compact.
void BM_StartKillPass(benchmark::State& state) {
    Scene s;
    s.FillMoves(TweenType::Frame);
    // Needs FillMoves, because FillFloats adds nothing to objects.
    engine::Transform& t = s.objects[0]->transform();
    // Warm the kind's free list so the loop reuses one object.
    DOScale(t, 2.0f, 1.0f).Kill();
    // This pass removes the killed tween, so its object is free for reuse before allocations are
    // counted.
    s.runner->Update();
    long before = testing_support::AllocationCount();
    for (auto _ : state) {
        TweenHandle h = DOScale(t, 2.0f, 1.0f);
        h.Kill();
        // Removes the killed tween, so the channel is back at 2000 before the next start. The pass
        // also updates those 2000 moves, and the measured time includes them.
        s.runner->Update();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_StartKillPass)->Unit(benchmark::kMicrosecond);

}  // namespace
