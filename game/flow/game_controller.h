#pragma once
// The top-level object of the game scene. When created it brings the game's services up in a
// fixed order — save, currencies, upgrades, store, player — and hooks the game-progress upgrade,
// whose level is the index of the level being played. On its first frame it builds that level;
// when the upgrade rises it waits 1.5 s, hides the screen, clears the seaport and builds the
// next level in place.
//
// Save points: every upgrade stage bought (every purchase raises one), every level change once
// the next level is built, at most every SAVE_DELAY seconds of play when something changed, and
// focus loss; the save is written in the background so that the frame does not wait. At quit
// the final save waits for the disk.
//
// Analytics events for the publisher's SDK wait in eventsBeforeInitialization until the SDK
// reports that it is initialised; they are sent then, after "gameplay started", in order.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/flow/flow_links.h"
#include "game/upgrades/upgrade_type.h"

#include <functional>
#include <vector>

namespace Orvanta {
class CurrenciesController;
class CurrenciesUIController;
}  // namespace Orvanta

namespace Orvanta::Portivo {

class LevelController;
class BaseUpgrade;
class SimpleUpgrade;
class UpgradesController;

class GameController : public engine::Component {
public:
    static constexpr float LEVEL_CHANGE_DELAY = 1.5f;  // [Units: s] of game time after the purchase

    // ---- authored ----
    CurrenciesController* currenciesController = nullptr;
    CurrenciesUIController* currenciesUIController = nullptr;  // may be absent (nothing drawn)
    UpgradesController* upgradesController = nullptr;
    engine::GameObject* storeController = nullptr;  // the store's object; may be absent
    LevelController* levelController = nullptr;
    engine::GameObject* player = nullptr;           // the player character's object
    UpgradeType progressUpgradeType = UpgradeType::GameProgress;
    bool cleanStart = false;                        // ignore the save file, start afresh

    static GameController* Instance() { return instance.Get(); }
    // The command line's --clean-start: set before the game scene loads, it turns cleanStart on.
    static void SetCleanStartOverride(bool value) { cleanStartOverride = value; }

    // Tutorial step `tutorId` started / the current step completed: sent to the publisher's
    // SDK at once when it is initialised, else queued until it is.
    static void SetBrellanTutorial(int tutorId);
    static void SetBrellanTutorialCompleted();
    static int PendingAnalyticsEvents() { return static_cast<int>(EventsBeforeInitialization().size()); }

    // Builds and starts the level whose index is the game-progress upgrade's level.
    engine::Routine StartNextLevel();
    // Writes the save container's listing to the log.
    void SaveInfo();
    // The game-progress upgrade rose: the level change.
    void OnProgressUpgraded();

    SimpleUpgrade* GameProgressUpgrade() const { return gameProgressUpgrade; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;

    // The save is written at the end of this frame (after every handler of the change ran).
    void RequestSave() { saveRequested = true; }
    // The final save at quit failed: the progress since the last good write is lost.
    static bool QuitSaveFailed() { return quitSaveFailed; }

    static void Reflect(engine::TypeBuilder<GameController>& t);

    // Tests: forget queued analytics calls, as at process start.
    static void ResetForTests() { EventsBeforeInitialization().clear(); }

private:
    static std::vector<std::function<void()>>& EventsBeforeInitialization();
    static void SendOrQueue(std::function<void()> report);

    void OnBrellanInitialized();
    void OnLevelChangeDelayEnded();
    void OnScreenHidden();
    engine::Routine BuildNextLevelAndSave();
    void OnUpgradeStageBought() { RequestSave(); }

    static engine::Ref<GameController> instance;
    static inline bool cleanStartOverride = false;
    static inline bool quitSaveFailed = false;
    std::vector<BaseUpgrade*> watchedUpgrades;
    bool saveRequested = false;
    SimpleUpgrade* gameProgressUpgrade = nullptr;
    LevelPlayerRef playerRef;
    bool sdkSubscribed = false;
};

}  // namespace Orvanta::Portivo
