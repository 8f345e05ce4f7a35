#pragma once
// A harbour past the first level's tutorial, loaded from a fresh save in a temporary folder,
// for the frame benchmarks: logic only (headless) or drawn into an offscreen GLES 3 context.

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
#include "game/flow/next_level_zone.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/upgrades/base_upgrade.h"
#include "game/upgrades/upgrades_controller.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Orvanta::Portivo::bench {

using namespace Orvanta;
using namespace Orvanta::Portivo;

struct Harbour {
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    AutoplayBot bot;
    engine::LogCapture quiet;  // keeps the save messages off the benchmark's output

    // BEFORE_LOAD runs once the world exists and before the boot scene loads (a renderer's hook).
    explicit Harbour(bool headless = true, const std::function<void(engine::World&)>& beforeLoad = {}) {
        dir = std::filesystem::temp_directory_path() / ("portivo-frame-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = headless;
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
        if (beforeLoad) beforeLoad(*world);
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

    // Pays every pier's price at the zone, as if bought, and lets ships and trucks come in; every
    // pier's crew is bought up to CREWSTAGE.
    void OpenEveryPier(int crewStage = 2) {
        SeaportBehavior* s = Seaport();
        if (!s) return;
        for (int i = 1; i < s->PiersCount(); ++i) {
            for (int f = 0; f < 600 && !s->PurchasePoint()->gameObject().activeInHierarchy(); ++f) Step();
            s->PurchasePoint()->Spend(s->PurchasePoint()->AmountLeft());
            for (int f = 0; f < 120; ++f) Step();
        }
        for (int i = 0; i < s->PiersCount(); ++i)
            if (PierBehavior* p = s->GetPierBehavior(i))
                if (BaseUpgrade* crew = UpgradesController::GetUpgradeByType(p->workersUpgradeType))
                    for (int stage = 0; stage < crewStage; ++stage) crew->UpgradeStage();
        // Ships dock, trucks come in, the crews get going.
        for (int f = 0; f < 1800; ++f) Step();
    }
    // Long runs would otherwise earn the next level's price and measure level 2: the zone that
    // sells it is taken out of this harbour.
    void HoldInLevelOne() {
        SeaportBehavior* s = Seaport();
        if (!s || !s->nextLevelZone) return;
        s->nextLevelZone->Hide(true);
        s->nextLevelZone = nullptr;
    }
    void Step() {
        navigationWait.BeforeFrame(*world);
        world->Tick(1.0f / 60.0f);
    }
    portivo::NavigationBuildWait navigationWait;
};

}  // namespace Orvanta::Portivo::bench
