/*
 * Turns a level number into a playable scene and answers level queries for code that holds no
 * controller. Awake publishes the controller twice, as the static instance and as the live
 * IPierLevel; the static getters go through the first and fall back to a neutral answer when it is
 * gone. StartLevel is a coroutine: the seaport is laid out, the tutorial set up, the piers
 * initialised, and the navigation build awaited before the player's agent is turned on. Later
 * rebuilds come through UpdateNavmesh.
 */
#include "game/flow/level_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_surface.h"
#include "framework/tween/tween.h"
#include "game/flow/flow_seams.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/seaport_behavior.h"
#include "game/tutorial/tutorial_controller.h"
#include "game/upgrades/upgrade_type.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

void LevelController::Reflect(engine::TypeBuilder<LevelController>& t) {
    t.Field("tutorialController", &LevelController::tutorialController)
        .Field("surface", &LevelController::surface)
        .Field("player", &LevelController::player)
        .Field("seaport", &LevelController::seaport);
}

engine::Ref<LevelController> LevelController::instance;
int LevelController::navmeshUpdates = 0;

void LevelController::Awake() {
    instance = this;
    IPierLevel::SetLive(&pierLevel);
}

void LevelController::OnDestroy() {
    // IPierLevel holds a raw pointer into this object, so it has to be withdrawn here. Both checks
    // leave a newer controller alone: if B woke before A is destroyed, A clears nothing.
    if (IPierLevel::Live() == &pierLevel) IPierLevel::SetLive(nullptr);
    if (instance.Get() == this) instance = nullptr;
}

int LevelController::PierLevel::GetResourceCost(ResourceType type) {
    SeaportBehavior* s = Seaport();
    // 1 is also what the seaport answers when no pier handles the resource.
    return s ? s->GetResourceCost(type) : 1;
}

engine::Vector3 LevelController::PierLevel::PurchaseZonePosition() {
    SeaportBehavior* s = Seaport();
    UpgradePurchaseZoneBehavior* zone = s ? s->PurchasePoint() : nullptr;
    return zone ? zone->transform().position() : engine::Vector3(0.0f);
}

engine::NavMeshSurface* LevelController::Surface() {
    LevelController* live = instance.Get();
    return live ? live->surface : nullptr;
}

SeaportBehavior* LevelController::Seaport() {
    LevelController* live = instance.Get();
    return live ? live->seaport : nullptr;
}

bool LevelController::IsTutorialFinished() {
    LevelController* live = instance.Get();
    // Without a tutorial driver there is no tutorial to wait for.
    return !live || !live->tutorialController || live->tutorialController->IsFinished();
}

ILevelPlayer* LevelController::Player() { return playerRef.Get(player); }

void LevelController::UpdateNavmesh(SimpleHandler callback) {
    engine::NavMeshSurface* target = Surface();
    if (!target) {
        // Ships ask for rebuilds all the time: said once.
        static bool warned = false;
        if (!warned) engine::Log::Warning("[LevelController]: There is no navigation surface to rebuild!");
        warned = true;
        // Called straight away, so a caller waiting for the rebuild still goes on when there is no
        // surface.
        if (callback) callback();
        return;
    }
    if (!callback) {
        ++navmeshUpdates;
        target->UpdateNavMesh();
        return;
    }
    if (!Tween::InvokeRoutine(UpdateNavmeshRoutine(target, std::move(callback)))) {
        // No tween runner (logged by it): the level controller hosts the wait instead.
        if (LevelController* live = instance.Get())
            live->StartRoutine(UpdateNavmeshRoutine(target, std::move(callback)));
    }
}

engine::Routine LevelController::UpdateNavmeshRoutine(engine::Ref<engine::NavMeshSurface> target, SimpleHandler callback) {
    // The surface may be gone before the routine first runs; the build is then skipped and the
    // callback still runs.
    if (engine::NavMeshSurface* s = target.Get()) {
        ++navmeshUpdates;
        std::shared_ptr<engine::AsyncOperation> op = s->UpdateNavMesh();
        // A surface destroyed mid-build never completes its operation: stop waiting then.
        engine::AsyncOperation* pending = op.get();
        // op lives in the coroutine frame across the wait, which keeps this raw pointer valid.
        auto building = [pending, target] { return !pending->isDone() && target.Get() != nullptr; };
        co_await engine::WaitWhile(building);
    }
    if (callback) callback();
}

int LevelController::GetTheMostExpensiveUpgradePrice() {
    SeaportBehavior* s = Seaport();
    return s ? s->GetTheMostExpenciveUpgradePrice() : 0;
}

void LevelController::ClearLevel() {
    if (seaport) seaport->Clear();
}

engine::Routine LevelController::StartLevel(int levelId) {
    engine::Ref<LevelController> self(this);
    // levelId 0 gives "SeaportProgress1". The name is checked before anything is changed, so an
    // unknown level leaves the current one standing.
    const std::string name = fmt::format("SeaportProgress{}", levelId + 1);
    const std::optional<UpgradeType> progressType = UpgradeTypeFromName(name);
    if (!progressType) {
        engine::Log::Error("There is no such Upgrade as '" + name + "'");
        co_return;
    }
    if (!seaport) {
        engine::Log::Error("[LevelController]: The seaport is not set!");
        co_return;
    }

    seaport->Init(levelId + 1, *progressType);
    // Comes after Init has taken the piers from the pool and before SpawnPiers, which hands the
    // answer on to them.
    const bool tutorial = tutorialController && tutorialController->InitTutorial(levelId);
    seaport->SpawnPiers(tutorial);

    ILevelPlayer* levelPlayer = Player();
    if (!levelPlayer) engine::Log::Error("[LevelController]: The player is not set!");
    // The agent stays off while the player is moved and the surface is rebuilt.
    if (levelPlayer) levelPlayer->DisableAgent();
    // With a tutorial running, the tutorial places the player.
    if (levelPlayer && !tutorial) levelPlayer->SetPosition(seaport->PlayerSpawnPosition());

    if (engine::NavMeshSurface* s = surface) {
        ++navmeshUpdates;
        std::shared_ptr<engine::AsyncOperation> op = s->UpdateNavMesh();
        engine::AsyncOperation* pending = op.get();
        engine::Ref<engine::NavMeshSurface> target(s);
        auto building = [pending, target] { return !pending->isDone() && target.Get() != nullptr; };
        co_await engine::WaitWhile(building);
    } else {
        engine::Log::Warning("[LevelController]: There is no navigation surface to rebuild!");
    }

    // The controller may have been destroyed during the wait. Player() reads its members, so this
    // check has to come first.
    if (!self) co_return;
    if (ILevelPlayer* p = Player()) p->EnableAgent();
}

}  // namespace Orvanta::Portivo
