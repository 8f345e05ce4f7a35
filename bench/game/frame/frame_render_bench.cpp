// The whole game frame drawn offscreen at 1280×720 on Mesa (llvmpipe): level 1 with every pier
// open, ships, trucks, crews, the bot carrying cargo and the HUD, beside an empty frame (clear,
// swap, finish) in the same run. glFinish ends each frame: the offscreen swap does not wait.
//   taskset -c 0,1 build/release/bench/game/frame/game_frame_render_bench
// With PORTIVO_FRAME_SHOT=FILE.png it draws the set-up harbour's next frame into FILE and stops:
// the same view each time, to compare pictures across renderer changes.
#include "bench/game/frame/harbour_fixture.h"

#include "engine/audio/audio.h"
#include "engine/platform/window.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui_draw.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace Orvanta::Portivo::bench;
using Clock = std::chrono::steady_clock;

constexpr int EMPTY_FRAMES = 300;
constexpr int PASS_FRAMES = 120;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_FullLevelOneFrameVsEmpty(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Window window;
    engine::WindowOptions o;
    o.mode = engine::WindowMode::Offscreen;
    o.width = 1280;
    o.height = 720;
    engine::Renderer renderer;
    if (!window.Create(o) || !renderer.Init()) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    engine::InstallCanvasDrawing();
    engine::Audio::Init(true);

    std::vector<double> empty;
    empty.reserve(EMPTY_FRAMES);
    for (int i = 0; i < EMPTY_FRAMES; ++i) {
        const auto t0 = Clock::now();
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.Swap();
        glFinish();
        empty.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    {
        Harbour h(false, [&](engine::World& w) {
            w.AddPhaseHook(engine::Phase::Render,
                           [&renderer] { engine::SceneRenderer::Render(renderer, engine::Time::time); });
        });
        h.OpenEveryPier();
        h.HoldInLevelOne();
        h.bot.Install(*h.world);
        if (const char* shot = std::getenv("PORTIVO_FRAME_SHOT")) {
            h.navigationWait.BeforeFrame(*h.world);
            h.world->Tick(1.0f / 60.0f);
            if (!renderer.SaveScreenshot(shot)) state.SkipWithError("screenshot not written");
            for (auto _ : state) state.SetIterationTime(1e-3);
        } else {
            std::vector<double> full;
            for (auto _ : state) {
                h.navigationWait.BeforeFrame(*h.world);
                const auto t0 = Clock::now();
                h.world->Tick(1.0f / 60.0f);
                window.Swap();
                glFinish();
                const double s = std::chrono::duration<double>(Clock::now() - t0).count();
                state.SetIterationTime(s);
                full.push_back(s);
            }
            const double emptyMs = Median(empty) * 1e3, fullMs = Median(full) * 1e3;
            state.counters["empty_ms"] = emptyMs;
            state.counters["full_ms"] = fullMs;
            state.counters["ratio"] = emptyMs > 0 ? fullMs / emptyMs : 0.0;
            state.counters["draws"] = renderer.stats().drawCalls;
            SeaportBehavior* s = h.Seaport();
            state.counters["level"] = s ? s->LevelNumber() : 0;
            // Then where the time goes: each pass finished on its own (slower in all).
            renderer.SetPassTiming(true);
            std::vector<double> pass[5];
            for (int i = 0; i < PASS_FRAMES; ++i) {
                h.navigationWait.BeforeFrame(*h.world);
                h.world->Tick(1.0f / 60.0f);
                window.Swap();
                glFinish();
                const engine::RenderStats& r = renderer.stats();
                const float ms[5] = {r.shadowMs, r.opaqueMs, r.waterMs, r.blendedMs, r.overlayMs};
                for (int k = 0; k < 5; ++k) pass[k].push_back(ms[k]);
            }
            renderer.SetPassTiming(false);
            const char* names[5] = {"shadow_ms", "opaque_ms", "water_ms", "blended_ms", "overlay_ms"};
            for (int k = 0; k < 5; ++k) state.counters[names[k]] = Median(pass[k]);
            state.SetLabel("medians; ratio = full level frame / empty frame");
        }
    }
    engine::Audio::Shutdown();
    renderer.Shutdown();
    window.Destroy();
}
BENCHMARK(BM_FullLevelOneFrameVsEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
