#pragma once
// The flights of picked-up bills into the player character: each bill flies along a curve
// that starts behind it (as seen from the player) and high, homing onto the character's
// current position, at 10 units per second. One list per stack, advanced every frame.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <vector>

namespace Orvanta::Portivo {

class MoneyStackPickupBehavior : public engine::Component {
public:
    static constexpr float SPEED = 10.0f;  // units per second

    struct Case {
        engine::Ref<engine::GameObject> moneyItem;
        engine::Vector3 startPosition{0.0f};
        engine::Vector3 keyPosition{0.0f};
        float duration = 0.0f;
        float time = 0.0f;
    };

    // The object bills fly to; the live player character unless set.
    engine::Transform* Target() const;
    void SetTarget(engine::Transform* t) { target = t ? &t->gameObject() : nullptr; }

    // Starts the flight of one bill (already re-parented out of the stack). Without a target
    // the bill goes straight back to its pool.
    void Add(engine::GameObject& moneyItem);

    const std::vector<Case>& Cases() const { return cases; }

    void Start() override;
    void Update() override;

private:
    std::vector<Case> cases;
    engine::Ref<engine::GameObject> target;
};

}  // namespace Orvanta::Portivo
