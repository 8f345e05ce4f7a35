/*
 * Starts the services in Awake and builds the first level in Start; after that, upgrade events
 * drive the work. A bought stage only raises the save flag, which LateUpdate turns into a
 * background save, while a rise of the progress upgrade runs a chain: delay, screen hidden,
 * seaport cleared, next level built, save requested. StartNextLevel serves the first level and the
 * later ones alike. Handlers hooked in Awake are unhooked in OnDestroy, and analytics reports
 * share one static queue until the SDK is up.
 */
#include "game/flow/game_controller.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/save/save_controller.h"
#include "framework/store/store_controller.h"
#include "framework/tween/tween.h"
#include "game/flow/flow_seams.h"
#include "game/flow/harbour_look.h"
#include "game/flow/level_controller.h"
#include "game/flow/publisher_sdk.h"
#include "game/flow/seaport_behavior.h"
#include "game/sounds/game_sounds.h"
#include "game/store/store_products.h"
#include "game/upgrades/upgrades_controller.h"

namespace Orvanta::Portivo {

void GameController::Reflect(engine::TypeBuilder<GameController>& t) {
    t.Field("currenciesController", &GameController::currenciesController)
        .Field("currenciesUIController", &GameController::currenciesUIController)
        .Field("upgradesController", &GameController::upgradesController)
        .Field("storeController", &GameController::storeController)
        .Field("levelController", &GameController::levelController)
        .Field("player", &GameController::player)
        .Field("progressUpgradeType", &GameController::progressUpgradeType)
        .Field("cleanStart", &GameController::cleanStart);
}

engine::Ref<GameController> GameController::instance;

// The list is a local static, created on first use, so a report can be queued before a controller
// exists.
std::vector<std::function<void()>>& GameController::EventsBeforeInitialization() {
    static std::vector<std::function<void()>> events;
    return events;
}

void GameController::SendOrQueue(std::function<void()> report) {
    if (PublisherSdk::IsInitialized()) report();
    else EventsBeforeInitialization().push_back(std::move(report));
}

void GameController::SetBrellanTutorial(int tutorId) {
    // The id is captured by value, so the report stays correct however long it waits in the queue.
    SendOrQueue([tutorId] { PublisherSdk::TutorialStepStarted(tutorId); });
}

void GameController::SetBrellanTutorialCompleted() {
    SendOrQueue([] { PublisherSdk::TutorialStepCompleted(); });
}

void GameController::Awake() {
    // Each step relies on the ones before it: records exist only once the save is loaded,
    // upgrades read their levels from it, the store and the player read upgrades and money.
    instance = this;
    GameSounds::Init();
    // The override can only turn a clean start on; an authored cleanStart stays on without it. It
    // has to be merged before the save is initialised with the flag on the next line.
    if (cleanStartOverride) cleanStart = true;
    SaveController::Initialise(cleanStart);
    SaveController::CheckDataFolder();

    // A missing service is logged and the start-up carries on with the next one, so a partly built
    // scene still runs.
    if (currenciesController) currenciesController->Initialise(currenciesUIController);
    else engine::Log::Error("[GameController]: The currencies controller is not set!");

    if (upgradesController) upgradesController->Initialise();
    else engine::Log::Error("[GameController]: The upgrades controller is not set!");

    // A component implementing the interface wins, and the real store is looked up only without
    // one. LinkStoreToPlayer belongs to the real store's path alone. With neither, nothing is
    // logged, because the store may be absent.
    if (IGameStore* store = FindSeam<IGameStore>(storeController)) {
        store->Init();
    } else if (StoreController* real = storeController ? storeController->GetComponent<StoreController>() : nullptr) {
        real->Init();
        LinkStoreToPlayer();
    }

    if (ILevelPlayer* p = playerRef.Get(player)) p->Initialise();
    else engine::Log::Error("[GameController]: The player is not set!");

    // Every purchase raises one upgrade stage: that is where purchases are saved.
    for (BaseUpgrade* u : UpgradesController::ActiveUpgrades()) {
        if (!u) continue;
        u->OnUpgraded += engine::Bind(this, &GameController::OnUpgradeStageBought);
        // Remembered so that OnDestroy unhooks exactly the upgrades hooked here, whatever the
        // active list holds by then.
        watchedUpgrades.push_back(u);
    }

    gameProgressUpgrade = UpgradesController::GetUpgrade<SimpleUpgrade>(progressUpgradeType);
    if (gameProgressUpgrade) gameProgressUpgrade->OnUpgraded += engine::Bind(this, &GameController::OnProgressUpgraded);
    else engine::Log::ErrorF("[GameController]: '{}' is not a simple upgrade; the first level is played!",
                             UpgradeTypeName(progressUpgradeType));

    // If the SDK is already up, the queue is flushed now; otherwise the flush waits for the SDK's
    // event. sdkSubscribed records the second case, so OnDestroy removes only a handler that was
    // added.
    if (PublisherSdk::IsInitialized()) {
        OnBrellanInitialized();
    } else {
        PublisherSdk::OnInitialized() += engine::Bind(this, &GameController::OnBrellanInitialized);
        sdkSubscribed = true;
    }
}

void GameController::Start() {
    StartRoutine(StartNextLevel());
    StartRoutine(SaveController::AutoSaveRoutine());
}

void GameController::OnDestroy() {
    for (BaseUpgrade* u : watchedUpgrades) u->OnUpgraded -= engine::Bind(this, &GameController::OnUpgradeStageBought);
    watchedUpgrades.clear();
    if (gameProgressUpgrade) gameProgressUpgrade->OnUpgraded -= engine::Bind(this, &GameController::OnProgressUpgraded);
    gameProgressUpgrade = nullptr;
    if (sdkSubscribed) PublisherSdk::OnInitialized() -= engine::Bind(this, &GameController::OnBrellanInitialized);
    sdkSubscribed = false;
    // Another controller may have set instance to itself in its own Awake; only the current holder
    // may clear it.
    if (instance.Get() == this) instance = nullptr;
    // Nothing of this scene is left writing into the data folder once it is gone.
    SaveController::WaitForWrites();
}

void GameController::OnBrellanInitialized() {
    PublisherSdk::GameplayStarted();
    // Swapped out first: a queued report cannot land back in the list it is run from.
    std::vector<std::function<void()>> waiting;
    waiting.swap(EventsBeforeInitialization());
    for (auto& report : waiting) report();
}

engine::Routine GameController::StartNextLevel() {
    // The upgrade's level is used directly as the level index: at level 2 the third level is
    // built. Without the upgrade the index falls back to 0.
    const int levelId = gameProgressUpgrade ? gameProgressUpgrade->UpgradeLevel() : 0;
    if (!levelController) {
        engine::Log::Error("[GameController]: The level controller is not set!");
        co_return;
    }
    GameSounds::PlayLevelMusic(levelId);
    // The look is applied before the wait below, so sky, sun and sea already match when the level
    // starts to build.
    if (HarbourLookBehavior* look = gameObject().world().FindObjectOfType<HarbourLookBehavior>()) look->Apply(levelId);
    co_await levelController->StartLevel(levelId);
}

void GameController::SaveInfo() { SaveController::Info(); }

void GameController::OnProgressUpgraded() {
    engine::Audio::Play("level");
    Tween::DelayedCall(LEVEL_CHANGE_DELAY, engine::Bind(this, &GameController::OnLevelChangeDelayEnded));
}

void GameController::OnLevelChangeDelayEnded() {
    IGameHud* hud = gameObject().world().FindObjectOfType<IGameHud>();
    // Without a HUD the level changes in full view rather than not at all.
    if (!hud) {
        OnScreenHidden();
        return;
    }
    // The HUD may run the callback after this controller is destroyed, so it holds a reference it
    // can test instead of a bare this.
    engine::Ref<GameController> self(this);
    hud->DoHidden([self] {
        if (GameController* live = self.Get()) live->OnScreenHidden();
    });
}

void GameController::OnScreenHidden() {
    if (levelController && levelController->seaport) levelController->seaport->Clear();
    if (gameObject().activeInHierarchy()) StartRoutine(BuildNextLevelAndSave());
}

engine::Routine GameController::BuildNextLevelAndSave() {
    co_await StartNextLevel();
    // The new level's records (its piers, piles and zones) exist now.
    RequestSave();
}

// Requests made during a frame collapse into one save: three stages bought in the same frame raise
// the same flag three times, and ForceSaveAsync runs once. CollectWrites comes before the early
// return because background writes need collecting in frames without a request too.
void GameController::LateUpdate() {
    SaveController::CollectWrites();
    if (!saveRequested) return;
    saveRequested = false;
    SaveController::ForceSaveAsync();
}

void GameController::OnApplicationFocus(bool focus) {
    // Saves at once instead of raising the flag, since LateUpdate may not run again for a while
    // once focus is lost.
    if (!focus) SaveController::ForceSaveAsync();
}

// A desktop game can be closed without ever losing focus; its progress is written here too,
// after whatever the writer still holds, and the quit waits for it.
void GameController::OnApplicationQuit() {
    // The final save below takes the place of a request still waiting for LateUpdate.
    saveRequested = false;
    // The result is kept in a static, so it can still be read after the controller and its scene
    // are gone.
    quitSaveFailed = !SaveController::FinalSave();
}

}  // namespace Orvanta::Portivo
