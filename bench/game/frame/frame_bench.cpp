// The game's logic per frame, headless (no rendering): level 1 with every pier open, ships
// sailing, trucks driving, two dock workers per pier and the autoplay bot carrying cargo.
// Also how many game seconds a headless autoplay run simulates per wall-clock second.

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "framework/init/initialiser.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/game_controller.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/upgrades/base_upgrade.h"
#include "game/upgrades/upgrades_controller.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

struct Harbour {
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    AutoplayBot bot;
    engine::LogCapture quiet;   // keeps the save messages off the benchmark's output

    Harbour() {
        dir = std::filesystem::temp_directory_path() / ("portivo-frame-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        engine::Time::Reset();
        engine::Random::InitState(1);
        portivo::RegisterAllTypes();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        // A player past the first level's tutorial: every pier is bought through the seaport.
        SaveController::Reset();
        SaveController::Initialise(true);
        SaveController::GetSaveObject<TutorialLevelSave>("Tutorial:0")->isFinished = true;
        SaveController::ForceSave();
        SaveController::Reset();
        GameController::SetCleanStartOverride(false);
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        engine::SceneLoader::Load("scenes/boot.json");
        for (int i = 0; i < 30; ++i) world->Tick(1.0f / 60.0f);
    }
    ~Harbour() {
        bot.Uninstall();
        world->Clear();
        engine::World::SetCurrent(nullptr);
        world.reset();
        Initialiser::ResetForTests();
        std::filesystem::remove_all(dir);
    }

    SeaportBehavior* Seaport() const { return world->FindObjectOfType<SeaportBehavior>(); }

    // Pays every pier's price at the zone, as if bought, and lets ships and trucks come in.
    void OpenEveryPier() {
        SeaportBehavior* s = Seaport();
        if (!s) return;
        for (int i = 1; i < s->PiersCount(); ++i) {
            for (int f = 0; f < 600 && !s->PurchasePoint()->gameObject().activeInHierarchy(); ++f) Step();
            s->PurchasePoint()->Spend(s->PurchasePoint()->AmountLeft());
            for (int f = 0; f < 120; ++f) Step();
        }
        // Every pier hires its two hands, as if both workers stages were bought.
        for (int i = 0; i < s->PiersCount(); ++i)
            if (PierBehavior* p = s->GetPierBehavior(i))
                if (BaseUpgrade* crew = UpgradesController::GetUpgradeByType(p->workersUpgradeType))
                    for (int stage = 0; stage < 2; ++stage) crew->UpgradeStage();
        // Ships dock, trucks come in, the crews get going.
        for (int f = 0; f < 1800; ++f) Step();
    }
    void Step() {
        navigationWait.BeforeFrame(*world);
        world->Tick(1.0f / 60.0f);
    }
    portivo::NavigationBuildWait navigationWait;
};

void BM_LevelOneFrameAllPiersOpen(benchmark::State& state) {
    Harbour h;
    h.OpenEveryPier();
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
    for (auto _ : state) h.world->Tick(1.0f / 60.0f);
    state.counters["piers_open"] = open;
    state.counters["ships"] = ships;
    state.counters["trucks"] = trucks;
    state.counters["workers"] = workers;
    state.SetLabel("microseconds of logic per frame, no rendering");
}
BENCHMARK(BM_LevelOneFrameAllPiersOpen)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_AutoplayGameSecondsPerWallSecond(benchmark::State& state) {
    for (auto _ : state) {
        Harbour h;
        h.bot.Install(*h.world);
        const auto start = std::chrono::steady_clock::now();
        const int frames = 60 * 300;   // five minutes of play from a clean start
        for (int i = 0; i < frames; ++i) h.Step();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["game_s_per_wall_s"] = 300.0 / wall;
    }
}
BENCHMARK(BM_AutoplayGameSecondsPerWallSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
