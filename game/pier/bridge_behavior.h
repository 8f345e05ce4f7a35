#pragma once
// A gangway between a pier and its docked ship; a pier has one per ship level. It slides out
// towards the ship when shown and back when hidden.
//
// The open and closed places are kept in the parent's space: piers are pooled and moved to
// their slot after their parts were created, and a gangway must open where its pier is now.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/tween/tween_case.h"

namespace Orvanta::Portivo {

class BridgeBehavior : public engine::Component {
public:
    static constexpr float MOVE_DURATION = 0.5f;     // seconds
    static constexpr float CLOSED_DISTANCE = 1.5f;   // units towards the world back (-z)

    engine::Vector3 openPos{0.0f};    // local position when created
    engine::Vector3 closedPos{0.0f};  // openPos moved CLOSED_DISTANCE towards the world back
    TweenHandle moveCase, scaleCase;

    void Awake() override;

    void Show(bool immediately);
    void Hide(bool immediately);

    static void Reflect(engine::TypeBuilder<BridgeBehavior>&) {}

private:
    void KillTweens();
    void OnHidden();
    bool placesKnown = false;
};

}  // namespace Orvanta::Portivo
