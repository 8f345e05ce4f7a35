// The game's logic per frame, headless (no rendering): level 1 with every pier open, ships
// sailing, trucks driving, two dock workers per pier and the autoplay bot carrying cargo.
// Also how many game seconds a headless autoplay run simulates per wall-clock second.
//   taskset -c 0,1 build/release/bench/game/frame/game_frame_bench

#include "bench/game/frame/harbour_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace Orvanta::Portivo::bench;

void BM_LevelOneFrameAllPiersOpen(benchmark::State& state) {
    Harbour h;
    h.OpenEveryPier();
    h.HoldInLevelOne();
    h.bot.Install(*h.world);
    int open = 0, ships = 0, trucks = 0, workers = 0;
    if (SeaportBehavior* s = h.Seaport())
        for (int i = 0; i < s->PiersCount(); ++i)
            if (PierBehavior* p = s->GetPierBehavior(i); p && p->IsActive()) {
                ++open;
                ships += p->Ship() != nullptr;
                trucks += p->Car() != nullptr;
                workers += p->WorkersAmount();
            }
    // A rebuilt navigation mesh is adopted on the frame after it was started, as in the game's
    // batch runs; the wait for the worker stays out of the timed part.
    for (auto _ : state) {
        h.navigationWait.BeforeFrame(*h.world);
        const auto t0 = std::chrono::steady_clock::now();
        h.world->Tick(1.0f / 60.0f);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    SeaportBehavior* end = h.Seaport();
    state.counters["level"] = end ? end->LevelNumber() : 0;
    state.counters["piers_open"] = open;
    state.counters["ships"] = ships;
    state.counters["trucks"] = trucks;
    state.counters["workers"] = workers;
    state.SetLabel("microseconds of logic per frame, no rendering");
}
BENCHMARK(BM_LevelOneFrameAllPiersOpen)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_AutoplayGameSecondsPerWallSecond(benchmark::State& state) {
    for (auto _ : state) {
        Harbour h;
        h.bot.Install(*h.world);
        const auto start = std::chrono::steady_clock::now();
        const int frames = 60 * 300;  // five minutes of play from a clean start
        for (int i = 0; i < frames; ++i) h.Step();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["game_s_per_wall_s"] = 300.0 / wall;
    }
}
BENCHMARK(BM_AutoplayGameSecondsPerWallSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
