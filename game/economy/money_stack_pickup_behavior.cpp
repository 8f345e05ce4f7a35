/*
 * Flies each bill along a quadratic curve to the target and switches it off on arrival. Add fixes
 * the start, control point and duration once, while Update reads the target's position anew each
 * frame, so the curve's end follows a moving target.
 */
#include "game/economy/money_stack_pickup_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "framework/core/bezier.h"
#include "framework/tween/ease.h"
#include "game/economy/economy_player.h"

namespace Orvanta::Portivo {

engine::Transform* MoneyStackPickupBehavior::Target() const {
    engine::GameObject* g = target.Get();
    return g ? &g->transform() : nullptr;
}

void MoneyStackPickupBehavior::Start() {
    cases.reserve(64);
    if (!target) SetTarget(IEconomyPlayer::LiveTransform());
}

void MoneyStackPickupBehavior::Add(engine::GameObject& moneyItem) {
    // Looked up again because the player may not have been there at Start, or Add may run before
    // it.
    if (!target) SetTarget(IEconomyPlayer::LiveTransform());
    engine::Transform* to = Target();
    if (!to) {
        moneyItem.SetActive(false);
        return;
    }
    Case c;
    c.moneyItem = &moneyItem;
    c.startPosition = moneyItem.transform().position();
    engine::Vector3 toTarget = to->position() - c.startPosition;
    float distance = glm::length(toTarget);
    // A bill lying on the target has no direction; zero avoids dividing by a vanishing distance.
    engine::Vector3 d = distance < 0.00001f ? engine::Vector3(0.0f) : toTarget / distance;
    d.y = engine::Random::Range(-3.0f, -1.0f);
    // Behind the bill as seen from the player, and 5 to 15 units up.
    c.keyPosition = c.startPosition - 5.0f * d;
    // Taken from the straight distance at pickup: 20 units take 2 seconds, however the target
    // moves afterwards.
    c.duration = distance / SPEED;
    c.time = 0.0f;
    cases.push_back(c);
}

void MoneyStackPickupBehavior::Update() {
    engine::Transform* to = Target();
    for (size_t i = 0; i < cases.size();) {
        Case& c = cases[i];
        c.time += engine::Time::deltaTime;
        engine::GameObject* bill = c.moneyItem.Get();
        if (!bill || c.time >= c.duration || !to) {
            if (bill) bill->SetActive(false);
            // The next flight slides into index i, so i is not advanced.
            cases.erase(cases.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        float t = Ease::SineIn(c.time / c.duration);
        bill->transform().SetPosition(Bezier::EvaluateQuadratic(c.startPosition, c.keyPosition, to->position(), t));
        ++i;
    }
}

}  // namespace Orvanta::Portivo
