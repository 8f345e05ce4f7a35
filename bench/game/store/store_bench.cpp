// The store page offscreen at 1280×720 on Mesa, in the real game scene:
//   open     UIController::ShowPage of the store: cells, screens and dots from their pools,
//            tabs, buttons and the preview switched on (then closed again, untimed)
//   frame    one whole frame with the page open: the game's logic, the preview camera drawing
//            the dock worker into its texture, the harbour and the page
//   closed   the same frame with the page closed, for comparison
//   build/release/bench/game/store/game_store_bench
//   taskset -c 0,1 build/release/bench/game/store/game_store_bench
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "framework/init/initialiser.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/store/store_controller.h"
#include "framework/ui/ui_controller.h"
#include "game/flow/game_controller.h"
#include "game/ui/store_items.h"
#include "game/ui/ui_store.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// One window, renderer and running world shared by the benchmarks below. The constructor returns
// early when no context can be made, which leaves ok false and world null, so callers must test ok
// before using anything else.
struct Game {
    engine::Window window;
    engine::Renderer renderer;
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    UIStore* store = nullptr;
    bool ok = false;

    Game() {
        engine::Log::SetConsoleEnabled(false);
        engine::WindowOptions o;
        o.mode = engine::WindowMode::Offscreen;
        o.width = 1280;
        o.height = 720;
        if (!window.Create(o) || !renderer.Init()) return;
        dir = std::filesystem::temp_directory_path() / ("portivo-store-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Time::Reset();
        engine::Random::InitState(1);
        portivo::RegisterAllTypes();
        Initialiser::ResetForTests();
        // A save with the tutorial finished is written out first, and the controller is reset
        // before the boot scene loads. The clean start override is turned off so that this
        // prepared save counts as an ordinary earlier session.
        SaveController::Reset();
        SaveController::Initialise(true);
        SaveController::GetSaveObject<TutorialLevelSave>("Tutorial:0")->isFinished = true;
        SaveController::ForceSave();
        SaveController::Reset();
        GameController::SetCleanStartOverride(false);
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        engine::SceneLoader::Load("scenes/boot.json");
        // Sixty steps of 1/60 s give the scene one game second to start up before the store page
        // is looked up.
        for (int i = 0; i < 60; ++i) Frame();
        store = UIController::GetPage<UIStore>();
        ok = store != nullptr;
    }
    ~Game() {
        // The world goes first, while the renderer and window still exist; world is null if the
        // constructor gave up early.
        if (world) world->Clear();
        engine::World::SetCurrent(nullptr);
        world.reset();
        renderer.Shutdown();
        window.Destroy();
        std::filesystem::remove_all(dir);
    }
    // An untimed frame: logic, drawing, glFinish so the queued GPU work is done, then the swap. It
    // is used to settle the scene between or before measurements.
    void Frame() {
        world->Tick(1.0f / 60.0f);
        renderer.RenderScene();
        glFinish();
        window.Swap();
    }
};

// Built on the first call and kept until the program exits. The library may call a benchmark
// function several times while it looks for an iteration count, and this way the game is loaded
// only once.
Game& TheGame() {
    static Game g;
    return g;
}

void BM_StoreOpen(benchmark::State& state) {
    Game& g = TheGame();
    if (!g.ok) {
        state.SkipWithError("no offscreen GLES 3 context or no store page");
        return;
    }
    // Only ShowPage is inside the manual time. The page is hidden again and one frame run after
    // each pass, so that the next pass opens it from the closed state.
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        UIController::ShowPage<UIStore>(false);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        g.store->HideImmediately();
        g.Frame();
    }
}
BENCHMARK(BM_StoreOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// Shared body of the two frame benchmarks, which differ only in whether the page is open; their
// difference is the cost of the open page.
void FrameWithStore(benchmark::State& state, bool open) {
    Game& g = TheGame();
    if (!g.ok) {
        state.SkipWithError("no offscreen GLES 3 context or no store page");
        return;
    }
    // The state is set explicitly in both cases because the game is shared and an earlier
    // benchmark may have left the page either way.
    if (open)
        UIController::ShowPage<UIStore>(true);
    else
        g.store->HideImmediately();
    // Half a game second of untimed frames lets the change of page settle before measuring.
    for (int i = 0; i < 30; ++i) g.Frame();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        g.world->Tick(1.0f / 60.0f);
        g.renderer.RenderScene();
        // glFinish is inside the timed span so that drawing is counted and not just the issuing of
        // commands. The swap comes after the second clock reading and is not counted.
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        g.window.Swap();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["draws"] = g.renderer.stats().drawCalls;
    state.counters["previewOn"] = g.store->productPreview && g.store->productPreview->IsShowing() ? 1 : 0;
}

void BM_StoreFrame(benchmark::State& state) { FrameWithStore(state, true); }
void BM_GameFrameStoreClosed(benchmark::State& state) { FrameWithStore(state, false); }
BENCHMARK(BM_StoreFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameStoreClosed)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
