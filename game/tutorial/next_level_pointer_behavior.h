#pragma once
// Points at the next-harbour zone while it is open: its own arrow over the zone, and through
// that arrow's edge pointer a way to it from anywhere on the quay. Gone when the zone goes.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/tween/tween_case.h"

namespace Orvanta::Portivo {

class NextLevelZone;
class TutorialArrowBehavior;

class NextLevelPointerBehavior : public engine::Component {
public:
    static constexpr float HEIGHT = 7.0f;  // the arrow object over the zone, as for any zone
    static constexpr float ARROW_TIME = 0.3f;
    static constexpr float ZONE_RADIUS = 1.2f;

    TutorialArrowBehavior* arrow = nullptr;

    bool IsPointing() const { return pointing; }

    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<NextLevelPointerBehavior>& t);

private:
    static NextLevelZone* Zone();
    void Show(NextLevelZone& zone);
    void Hide();

    bool pointing = false;
    TweenHandle arrowCase;
};

}  // namespace Orvanta::Portivo
