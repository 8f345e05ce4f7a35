// The whole game frame drawn offscreen at 1280×720 on Mesa (llvmpipe): level 1 with every pier
// open, ships, trucks, crews, the bot carrying cargo and the HUD, beside an empty frame (clear,
// swap, finish) in the same run. glFinish ends each frame: the offscreen swap does not wait.
//   taskset -c 0,1 build/release/bench/game/frame/game_frame_render_bench
// Then one more run with each part of the frame finished on its own (glFinish), so the parts
// add up to that run's frame (pass_frame_ms): logic_ms (the world's tick without drawing),
// scene_ms (the renderer's time outside the parts below: gathering the scene's items), view_ms
// (culling, sorting, the clear, uniforms), the passes and present_ms (swap and finish).
// The harbour is set up without drawing: only the measured frames are drawn.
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
constexpr int PASS_FRAMES = 240;

// Takes the vector by value because nth_element reorders it. Only the middle element is put in
// place, which is cheaper than a full sort. For an even count this is the upper of the two middle
// values: {4, 1, 3, 2} gives index 2, so 3.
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
        bool drawing = false;
        double renderSeconds = 0.0;   // the last frame's render hook
        Harbour h(false, [&](engine::World& w) {
            w.AddPhaseHook(engine::Phase::Render, [&] {
                if (!drawing) return;
                const auto t0 = Clock::now();
                engine::SceneRenderer::Render(renderer, engine::Time::time);
                renderSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
            });
        });
        h.OpenEveryPier();
        h.HoldInLevelOne();
        h.bot.Install(*h.world);
        drawing = true;
        if (const char* shot = std::getenv("PORTIVO_FRAME_SHOT")) {
            h.navigationWait.BeforeFrame(*h.world);
            h.world->Tick(1.0f / 60.0f);
            if (!renderer.SaveScreenshot(shot)) state.SkipWithError("screenshot not written");
            for (auto _ : state) state.SetIterationTime(1e-3);
        } else {
            std::vector<double> full, redrawn;
            int stillRedraws = 0;
            for (auto _ : state) {
                h.navigationWait.BeforeFrame(*h.world);
                const auto t0 = Clock::now();
                h.world->Tick(1.0f / 60.0f);
                window.Swap();
                glFinish();
                const double s = std::chrono::duration<double>(Clock::now() - t0).count();
                state.SetIterationTime(s);
                full.push_back(s);
                stillRedraws += !renderer.stats().shadowCached;
                if (!renderer.stats().shadowCached) redrawn.push_back(s);
            }
            const double emptyMs = Median(empty) * 1e3, fullMs = Median(full) * 1e3;
            state.counters["empty_ms"] = emptyMs;
            state.counters["full_ms"] = fullMs;
            state.counters["ratio"] = emptyMs > 0 ? fullMs / emptyMs : 0.0;
            // The median hides the frames that redraw the still shadow map (the fit steps as the
            // camera follows the player): the mean and the 95th percentile show what they cost.
            double sum = 0;
            for (double f : full) sum += f;
            state.counters["full_mean_ms"] = full.empty() ? 0.0 : sum / double(full.size()) * 1e3;
            std::vector<double> sorted = full;
            std::sort(sorted.begin(), sorted.end());
            state.counters["full_p95_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 95 / 100] * 1e3;
            state.counters["still_shadow_redraws"] = full.empty() ? 0.0 : double(stillRedraws) / double(full.size());
            state.counters["redraw_frame_ms"] = Median(redrawn) * 1e3;   // the frames that redraw it
            state.counters["draws"] = renderer.stats().drawCalls;
            state.counters["color_cleared"] = renderer.stats().colorCleared;
            SeaportBehavior* s = h.Seaport();
            state.counters["level"] = s ? s->LevelNumber() : 0;
            // Then where the time goes: each part finished on its own (slower in all).
            renderer.SetPassTiming(true);
            enum { LOGIC, SCENE, VIEW, SHADOW, OPAQUE, WATER, BLENDED, OVERLAY, PRESENT, FRAME, PARTS };
            std::vector<double> part[PARTS];
            for (int i = 0; i < PASS_FRAMES; ++i) {
                h.navigationWait.BeforeFrame(*h.world);
                glFinish();
                const auto t0 = Clock::now();
                h.world->Tick(1.0f / 60.0f);
                const auto t1 = Clock::now();
                window.Swap();
                glFinish();
                const auto t2 = Clock::now();
                const engine::RenderStats& r = renderer.stats();
                const double ms[PARTS] = {
                    std::chrono::duration<double, std::milli>(t1 - t0).count() - renderSeconds * 1e3, 0, r.viewMs,
                    r.shadowMs, r.opaqueMs, r.waterMs, r.blendedMs, r.overlayMs,
                    std::chrono::duration<double, std::milli>(t2 - t1).count(),
                    std::chrono::duration<double, std::milli>(t2 - t0).count()};
                double passes = 0;
                for (int k = VIEW; k <= OVERLAY; ++k) passes += ms[k];
                for (int k = 0; k < PARTS; ++k) part[k].push_back(ms[k]);
                part[SCENE].back() = renderSeconds * 1e3 - passes;
            }
            renderer.SetPassTiming(false);
            const char* names[PARTS] = {"logic_ms",   "scene_ms",   "view_ms",    "shadow_ms", "opaque_ms",
                                        "water_ms",   "blended_ms", "overlay_ms", "present_ms", "pass_frame_ms"};
            // Means over the middle half of the frames by their total: the parts' medians would not
            // add up, and a loaded machine's stalls would swamp plain means.
            std::vector<size_t> byTotal(part[FRAME].size());
            for (size_t i = 0; i < byTotal.size(); ++i) byTotal[i] = i;
            std::sort(byTotal.begin(), byTotal.end(), [&](size_t a, size_t b) { return part[FRAME][a] < part[FRAME][b]; });
            const size_t from = byTotal.size() / 4, to = byTotal.size() - byTotal.size() / 4;
            for (int k = 0; k < PARTS; ++k) {
                double total = 0;
                for (size_t i = from; i < to; ++i) total += part[k][byTotal[i]];
                state.counters[names[k]] = to > from ? total / double(to - from) : 0.0;
            }
            state.SetLabel("medians; ratio = full level frame / empty frame; the parts: means of the middle half of a finished run");
        }
    }
    engine::Audio::Shutdown();
    renderer.Shutdown();
    window.Destroy();
}
BENCHMARK(BM_FullLevelOneFrameVsEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
