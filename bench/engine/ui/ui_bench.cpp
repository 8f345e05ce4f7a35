// Per-frame costs of a HUD-sized canvas headless: 8 rows of 20 icons with labels (about 330
// UI objects, 48 texts) under layout groups. Layout pass, one raycast, and the drawing pass into
// a 2D batch (no GL).
//   build-release/bench/engine/ui/engine_ui_bench
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/batch2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace engine {
namespace {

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
        s->referenceResolution = {1080, 1920};
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        for (int r = 0; r < 8; ++r) {
            auto* row = GameObject::Create("Row", &root->transform());
            auto* rt = row->AddComponent<RectTransform>();
            rt->SetAnchors({0, 1}, {1, 1});
            rt->SetSizeDelta({0, 60});
            rt->SetAnchoredPosition({0, -70.0f * float(r)});
            auto* g = row->AddComponent<HorizontalLayoutGroup>();
            g->spacing = 4;
            for (int i = 0; i < 20; ++i) {
                auto* icon = GameObject::Create("Icon", &row->transform());
                icon->AddComponent<RectTransform>()->SetSizeDelta({48, 48});
                icon->AddComponent<Image>();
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
    static Hud* hud = new Hud;
    return *hud;
}

void BM_LayoutPass(benchmark::State& state) {
    Hud& h = TheHud();
    for (auto _ : state) Canvas::ForceUpdateCanvases();
    (void)h;
}
BENCHMARK(BM_LayoutPass);

void BM_Raycast(benchmark::State& state) {
    Hud& h = TheHud();
    for (auto _ : state) benchmark::DoNotOptimize(h.events->Raycast({540, 1900}));
}
BENCHMARK(BM_Raycast);

void BM_DrawPass(benchmark::State& state) {
    TheHud();
    Batch2D batch;
    for (auto _ : state) {
        DrawCanvases(batch, 1080, 1920);
        state.counters["quads"] = batch.quadCount();
        batch.Clear();
    }
}
BENCHMARK(BM_DrawPass);

}  // namespace
}  // namespace engine
