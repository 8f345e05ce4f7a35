#pragma once
// The second level's short tutorial: its first pier is built working (ship, truck and workers,
// no ship or truck upgrade zones yet), the player stands beside it and the camera flies to the
// workers zone, where an arrow points. Once the first hand is hired the ship and truck zones come
// up; a later start shows them at once, without the flight and the arrow. It keeps no progress
// and never counts as finished.

#include "engine/assets/reflection.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"
#include "game/pier/pier_behavior.h"
#include "game/tutorial/level_tutorial.h"

namespace Orvanta::Portivo {

class PurchaseZoneBehavior;

class SecondLevelTutorial : public LevelTutorial {
public:
    static constexpr float ARROW_HEIGHT = 7.0f;
    static constexpr float ZONE_RADIUS = 1.2f;  // the tip comes down over the zone's far side

    engine::Transform* arrow = nullptr;
    PierBehavior* secondPier = nullptr;
    PierTutorialData secondData;

    void StartTutorial() override;
    void Abort() override {}
    void ShowWorkersUpgrade();

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<SecondLevelTutorial>& t);

private:
    // The first worker bought there: the arrow stays, but no longer calls from the screen's edge.
    void OnWorkersBought();
    engine::Ref<PurchaseZoneBehavior> pointedZone;
    bool CrewHired() const;
    void OnCrewUpgraded();
    void UnwatchCrew();

    BaseUpgrade* watchedCrew = nullptr;
    TweenHandle delayCase;
    TweenHandle arrowCase;
};

}  // namespace Orvanta::Portivo
