#pragma once
// The level builder of the game scene. A level is one seaport; level n (from 1) is described by
// the upgrades "SeaportProgress{n}", "PierWorkers{n}_{p}", "PierCar{n}_{p}" and "PierBoat{n}_{p}".
// StartLevel lays the seaport out, starts the level's tutorial when there is one, places the
// player and rebuilds the navigation surface. The static members read the live instance.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/core/simple_callback.h"
#include "game/flow/flow_links.h"
#include "game/pier/pier_services.h"

namespace engine {
class NavMeshSurface;
}

namespace Orvanta::Portivo {

class SeaportBehavior;
class TutorialController;
class ILevelPlayer;

// While it lives it is also the level service that piers, ships and cars call (cargo prices,
// rebuilds, tutorial state, the pier zone's position).
class LevelController : public engine::Component {
public:
    TutorialController* tutorialController = nullptr;
    engine::NavMeshSurface* surface = nullptr;
    engine::GameObject* player = nullptr;  // the player character's object
    SeaportBehavior* seaport = nullptr;

    static LevelController* Instance() { return instance.Get(); }
    static engine::NavMeshSurface* Surface();
    static SeaportBehavior* Seaport();
    static bool IsTutorialFinished();

    // Rebuilds the navigation surface from the scene as it is when the update runs. With a
    // callback: waits for the rebuild on the tween runner's host, then calls it. Without: starts
    // the update and returns at once. Overlapping rebuilds are allowed.
    static void UpdateNavmesh(SimpleHandler callback = {});
    static void OnBoughtPier() { UpdateNavmesh(); }
    // The dearest next upgrade stage among the opened piers; 0 when none counts.
    static int GetTheMostExpensiveUpgradePrice();
    // Navigation updates started since the program began (debug overlay, tests).
    static int NavmeshUpdatesStarted() { return navmeshUpdates; }

    // Builds level levelId + 1 (levelId is zero-based). Ends early, with the error
    // "There is no such Upgrade as 'SeaportProgress{n}'", when the level does not exist.
    engine::Routine StartLevel(int levelId);
    void ClearLevel();
    void Initialize() {}

    // The player found on `player`, or null.
    ILevelPlayer* Player();


    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<LevelController>& t);

private:
    static engine::Routine UpdateNavmeshRoutine(engine::Ref<engine::NavMeshSurface> target, SimpleHandler callback);

    // What the piers see of the level.
    class PierLevel final : public IPierLevel {
    public:
        int GetResourceCost(ResourceType type) override;
        void UpdateNavmesh(SimpleHandler callback) override { LevelController::UpdateNavmesh(std::move(callback)); }
        bool IsTutorialFinished() override { return LevelController::IsTutorialFinished(); }
        engine::Vector3 PurchaseZonePosition() override;
    };

    PierLevel pierLevel;
    LevelPlayerRef playerRef;
    static engine::Ref<LevelController> instance;
    static int navmeshUpdates;
};

}  // namespace Orvanta::Portivo
