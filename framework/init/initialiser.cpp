/*
 * Runs the start-up modules from a single surviving object. Awake claims the static state for the
 * first Initialiser, makes its object persistent and calls CreateComponent on each module; Start
 * calls StartInit on them and then loads the first ads. The statics are shared by every instance,
 * so later instances recognise themselves as duplicates.
 */
#include "framework/init/initialiser.h"

#include "framework/ads/ads_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace Orvanta {

engine::GameObject* Initialiser::SystemCanvas = nullptr;
engine::GameObject* Initialiser::InitialiserGameObject = nullptr;
bool Initialiser::isInititalized = false;
bool Initialiser::isStartInitialized = false;
Initialiser* Initialiser::primary = nullptr;

void Initialiser::Awake() {
    engine::ScreenSettings::sleepTimeout = engine::ScreenSettings::NEVER_SLEEP;
    if (isInititalized) {
        // Remembered per instance so that Start does nothing if it still runs on this object
        // before the destruction takes effect.
        duplicate = true;
        engine::Log::Info("[Initialiser]: Game is already initialized!");
        engine::Destroy(&gameObject());
        return;
    }
    // The statics are filled in before the module loop, so modules can already read them from
    // CreateComponent.
    isInititalized = true;
    primary = this;
    SystemCanvas = systemCanvas;
    InitialiserGameObject = &gameObject();
    engine::DontDestroyOnLoad(&gameObject());
    if (!initSettings) {
        engine::Log::Error("[Initialiser]: Init settings are missing!");
        return;
    }
    for (InitModule* module : initSettings->initModules) {
        if (!module) {
            engine::Log::Error("[Initialiser]: Module is missing!");
            continue;
        }
        module->CreateComponent(*this);
    }
}

void Initialiser::Start() {
    if (duplicate) return;
    if (isStartInitialized) {
        engine::Log::Info("[Initialiser]: Game is already initialized!");
        engine::Destroy(&gameObject());
        return;
    }
    if (initSettings) {
        // Null entries were reported in Awake and are skipped silently here.
        for (InitModule* module : initSettings->initModules)
            if (module) module->StartInit(*this);
    }
    // Set after the loop: IsStartInitialized() still answers false while the modules' StartInit
    // runs.
    isStartInitialized = true;
    AdsManager::LoadFirstAds();
}

void Initialiser::OnDestroy() {
    // Only the running initialiser owns the flag; a duplicate going away leaves it alone.
    if (primary != this) return;
    primary = nullptr;
    isInititalized = false;
    InitialiserGameObject = nullptr;
    SystemCanvas = nullptr;
}

void Initialiser::ResetForTests() {
    isInititalized = false;
    isStartInitialized = false;
    primary = nullptr;
    SystemCanvas = nullptr;
    InitialiserGameObject = nullptr;
}

}  // namespace Orvanta
