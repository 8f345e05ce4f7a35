// Per-frame costs of a HUD-sized canvas headless: 8 rows of 20 icons with labels (about 330
// UI objects, 48 texts) under layout groups. Layout pass, one raycast, the drawing pass into a
// 2D batch (no GL), and one input frame of a finger dragging; allocs_per_iter shows that none
// of them allocates once warm.
//   build/release/bench/engine/ui/engine_ui_bench
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/batch2d.h"
#include "engine/ui/canvas.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "tests/support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

using testing_support::AllocationCount;

// Times four pieces of UI work on one canvas: layout, a raycast, drawing into a batch and a frame
// of finger input. The canvas is built on the first call of TheHud and shared by the benchmarks
// from then on, so none of them may change it in a way the others would notice. Its constructor
// ends with a layout pass, which gives the raycast and the drawing rectangles to work on. Each
// benchmark reads the allocation counter just before its loop and passes the reading to Count.
struct Hud {
    World world;
    EventSystem* events = nullptr;
    Hud() {
        Log::SetConsoleEnabled(false);
        World::SetCurrent(&world);
        Screen::width = 1080;
        Screen::height = 1920;
        auto* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        auto* s = root->AddComponent<CanvasScaler>();
        s->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        // Equal to the screen size set above, so one canvas unit matches one pixel.
        s->referenceResolution = {1080, 1920};
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        for (int r = 0; r < 8; ++r) {
            auto* row = GameObject::Create("Row", &root->transform());
            auto* rt = row->AddComponent<RectTransform>();
            rt->SetAnchors({0, 1}, {1, 1});
            rt->SetSizeDelta({0, 60});
            // Rows are 60 high and 70 apart, which leaves a gap of 10: row 0 sits at 0, row 7 at
            // -490.
            rt->SetAnchoredPosition({0, -70.0f * float(r)});
            auto* g = row->AddComponent<HorizontalLayoutGroup>();
            g->spacing = 4;
            // Twenty icons of 48 with 19 gaps of 4 take 1036 units, which fits the 1080 width.
            for (int i = 0; i < 20; ++i) {
                auto* icon = GameObject::Create("Icon", &row->transform());
                icon->AddComponent<RectTransform>()->SetSizeDelta({48, 48});
                icon->AddComponent<Image>();
                // Icons 0, 3, 6 and so on up to 18 get a label, seven in a row.
                if (i % 3 == 0) {
                    auto* label = GameObject::Create("Label", &icon->transform());
                    label->AddComponent<RectTransform>()->SetSizeDelta({48, 20});
                    label->AddComponent<Text>()->SetText("12.5K");
                }
            }
        }
        Canvas::ForceUpdateCanvases();
    }
};

Hud& TheHud() {
    // Allocated and not deleted, so the world is not torn down during static destruction at exit.
    static Hud* hud = new Hud;
    return *hud;
}

void Count(benchmark::State& state, long before) {
    // The lower bound of 1 keeps the division defined when no iteration has run.
    state.counters["allocs_per_iter"] =
        benchmark::Counter(double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations())));
}

void BM_LayoutPass(benchmark::State& state) {
    // Called for its effect: it makes sure the canvas exists before the layout pass.
    TheHud();
    Canvas::ForceUpdateCanvases();
    long before = AllocationCount();
    for (auto _ : state) Canvas::ForceUpdateCanvases();
    Count(state, before);
}
BENCHMARK(BM_LayoutPass);

void BM_Raycast(benchmark::State& state) {
    Hud& h = TheHud();
    long before = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(h.events->Raycast({540, 1900}));
    Count(state, before);
}
BENCHMARK(BM_Raycast);

void BM_DrawPass(benchmark::State& state) {
    TheHud();
    Batch2D batch;
    DrawCanvases(batch, 1080, 1920);
    // The quad count is taken from this warm-up pass, because the batch is empty again after the
    // loop. The same pass lets the batch grow before allocations are counted.
    int quads = batch.quadCount();
    batch.Clear();
    long before = AllocationCount();
    for (auto _ : state) {
        DrawCanvases(batch, 1080, 1920);
        // Without the clear, quads would pile up from one iteration to the next.
        batch.Clear();
    }
    Count(state, before);
    state.counters["quads"] = quads;
}
BENCHMARK(BM_DrawPass);

// Down, three moves and up of one finger, routed as the input phase does each frame.
void BM_InputFrame(benchmark::State& state) {
    Hud& h = TheHud();
    auto frame = [&] {
        Input::PointerDown(0, {100, 1880});
        // The moves go to x = 130, 160 and 190, so the finger lifts where the last move left it.
        for (int i = 1; i <= 3; ++i) Input::PointerMove(0, {100.0f + 30.0f * float(i), 1880});
        Input::PointerUp(0, {190, 1880});
        h.events->Process();
    };
    // One untimed drag first, so that first-use allocations stay out of the count.
    frame();
    long before = AllocationCount();
    for (auto _ : state) frame();
    Count(state, before);
}
BENCHMARK(BM_InputFrame);

}  // namespace
}  // namespace engine
