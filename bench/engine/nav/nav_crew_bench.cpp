// Navigation rebuilds in the game as its crew grows: level 1 with every pier open, each pier's
// crew bought up to a stage, 333 game seconds of the autoplay bot, headless. How many rebuilds the
// worker ran, how many tiles they made again, the CPU they took, and their share of the run's CPU.
//   build/release/bench/engine/nav/engine_nav_crew_bench

#include "bench/game/frame/harbour_fixture.h"
#include "engine/nav/nav_build_worker.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace Orvanta::Portivo::bench;

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Argument: the crew stage every pier is bought up to.
void BM_RebuildsPerCrewStage(benchmark::State& state) {
    for (auto _ : state) {
        Harbour h;
        h.OpenEveryPier(static_cast<int>(state.range(0)));
        h.HoldInLevelOne();
        h.bot.Install(*h.world);
        const auto before = engine::nav::NavBuildWorker::BuildTotals();
        const double cpuBefore = ProcessCpuSeconds();
        constexpr int FRAMES = 60 * 333;
        for (int i = 0; i < FRAMES; ++i) h.Step();
        const auto after = engine::nav::NavBuildWorker::BuildTotals();
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        state.counters["rebuilds"] = static_cast<double>(after.builds - before.builds);
        state.counters["tiles_rebuilt"] = static_cast<double>(after.tiles - before.tiles);
        state.counters["rebuild_cpu_s"] = after.cpuSeconds - before.cpuSeconds;
        state.counters["run_cpu_s"] = cpu;
        state.counters["rebuild_share"] = cpu > 0 ? (after.cpuSeconds - before.cpuSeconds) / cpu : 0.0;
    }
}
BENCHMARK(BM_RebuildsPerCrewStage)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
