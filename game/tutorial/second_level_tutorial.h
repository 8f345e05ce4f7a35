#pragma once
// The second level's short tutorial: its first pier is built working (ship, truck and workers,
// no ship or truck upgrade zones yet), the player stands beside it and the camera flies to the
// workers zone, where an arrow points. It keeps no progress and never counts as finished.

#include "engine/assets/reflection.h"
#include "framework/tween/tween_case.h"
#include "game/pier/pier_behavior.h"
#include "game/tutorial/level_tutorial.h"

namespace Orvanta::Portivo {

class SecondLevelTutorial : public LevelTutorial {
public:
    static constexpr float ARROW_HEIGHT = 7.0f;

    engine::Transform* arrow = nullptr;
    PierBehavior* secondPier = nullptr;
    PierTutorialData secondData;

    void StartTutorial() override;
    void Abort() override {}
    void ShowWorkersUpgrade();

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<SecondLevelTutorial>& t);

private:
    TweenHandle delayCase;
    TweenHandle arrowCase;
};

}  // namespace Orvanta::Portivo
