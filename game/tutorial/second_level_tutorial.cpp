/*
 * Drives the second level's hint from StartTutorial, which writes the pier's tutorial data and
 * then takes one of two paths. With a crew already hired it stops there; otherwise it listens for
 * the crew upgrade and, at save progress 0, schedules ShowWorkersUpgrade. Two separate events
 * follow: a purchase at the zone quiets the arrow's edge pointer, and the crew upgrade brings up
 * the truck and ship zones. Each subscription is dropped by its own handler, and OnDestroy drops
 * whatever is left.
 */
#include "game/tutorial/second_level_tutorial.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/save/save_records.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/level_controller.h"
#include "game/flow/seaport_behavior.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"

namespace Orvanta::Portivo {

void SecondLevelTutorial::Reflect(engine::TypeBuilder<SecondLevelTutorial>& t) {
    t.Inherit<LevelTutorial>().Field("arrow", &SecondLevelTutorial::arrow);
}

void SecondLevelTutorial::StartTutorial() {
    SeaportBehavior* seaport = LevelController::Seaport();
    // Index 0 is the pier used here, whatever the field's name suggests.
    secondPier = seaport ? seaport->GetPierBehavior(0) : nullptr;
    secondData = PierTutorialData{};
    secondData.spawnExtractor = secondData.shouldSpawnOnen = secondData.spawnCar = true;
    secondData.spawnShip = secondData.spawnWorkers = true;
    // The truck and ship zones wait for the first hand hired at the zone the arrow shows.
    UnwatchCrew();
    // Read before the data is copied to the pier below, since both zone flags depend on it.
    const bool crewHired = CrewHired();
    secondData.spawnCarUpgradePoint = secondData.spawnShipUpgradePoint = crewHired;
    if (secondPier) secondPier->tutorialData = secondData;
    if (seaport) seaport->HideZonePurchasePoint();
    if (crewHired) return;
    if (secondPier && secondPier->workersUpgrade) {
        watchedCrew = secondPier->workersUpgrade;
        watchedCrew->OnUpgraded += engine::Bind(this, &SecondLevelTutorial::OnCrewUpgraded);
    }
    // Only the flight and arrow depend on progress; the crew watch above stays on either way, so
    // the zones still come up.
    if (save && save->progress == 0) {
        PlayerBehavior::SetPosition(engine::Vector3(5.0f, 0.0f, 0.0f));
        // A repeated start replaces the pending call instead of adding a second flight.
        delayCase.Kill();
        delayCase = Tween::DelayedCall(1.0f, engine::Bind(this, &SecondLevelTutorial::ShowWorkersUpgrade));
    }
}

void SecondLevelTutorial::ShowWorkersUpgrade() {
    UpgradePurchaseZoneBehavior* zone = secondPier ? secondPier->WorkersupgradePoint() : nullptr;
    if (!zone) return;
    const engine::Vector3 at = zone->transform().position();
    // Dropping the earlier binding first keeps one subscription, even when the same zone is shown
    // twice.
    if (PurchaseZoneBehavior* previous = pointedZone.Get()) previous->OnBought -= engine::Bind(this, &SecondLevelTutorial::OnWorkersBought);
    pointedZone = zone;
    zone->OnBought += engine::Bind(this, &SecondLevelTutorial::OnWorkersBought);
    // The camera calls back later, so the lambda goes through the Ref and gives up if this
    // tutorial is gone.
    engine::Ref<SecondLevelTutorial> self(this);
    CameraBehavior::ShowPosition(at, 1.0f, [self, at] {
        SecondLevelTutorial* t = self.Get();
        if (!t || !t->arrow) return;
        t->arrow->gameObject().SetActive(true);
        t->arrow->SetPosition(at + engine::Vector3(0.0f, ARROW_HEIGHT, 0.0f));
        if (auto* pointer = t->arrow->gameObject().GetComponent<TutorialArrowBehavior>()) pointer->Point(at, 0.0f, ZONE_RADIUS);
        t->arrowCase.Kill();
        t->arrowCase = DOScale(*t->arrow, 1.0f, 0.3f).SetEasing(Ease::Type::SineOut);
    });
}

void SecondLevelTutorial::OnWorkersBought() {
    if (PurchaseZoneBehavior* zone = pointedZone.Get()) zone->OnBought -= engine::Bind(this, &SecondLevelTutorial::OnWorkersBought);
    pointedZone = nullptr;
    if (auto* pointer = arrow ? arrow->gameObject().GetComponent<TutorialArrowBehavior>() : nullptr) pointer->SetPointsOffScreen(false);
}

// A missing pier or upgrade counts as not hired, which keeps both zone flags off.
bool SecondLevelTutorial::CrewHired() const {
    return secondPier && secondPier->workersUpgrade && secondPier->workersUpgrade->UpgradeLevel() >= 1;
}

void SecondLevelTutorial::UnwatchCrew() {
    if (watchedCrew) watchedCrew->OnUpgraded -= engine::Bind(this, &SecondLevelTutorial::OnCrewUpgraded);
    watchedCrew = nullptr;
}

// Acts once, because it unsubscribes before showing the zones; finished zones stay hidden.
void SecondLevelTutorial::OnCrewUpgraded() {
    UnwatchCrew();
    PierBehavior* pier = secondPier;
    if (!pier) return;
    for (UpgradePurchaseZoneBehavior* zone : {pier->CarUpgradePoint(), pier->ShipUpgradePoint()})
        if (zone && !zone->IsFinished()) zone->Show(false);
}

void SecondLevelTutorial::OnDestroy() {
    UnwatchCrew();
    LevelTutorial::OnDestroy();
    if (PurchaseZoneBehavior* zone = pointedZone.Get()) zone->OnBought -= engine::Bind(this, &SecondLevelTutorial::OnWorkersBought);
    delayCase.Kill();
    arrowCase.Kill();
}

}  // namespace Orvanta::Portivo
