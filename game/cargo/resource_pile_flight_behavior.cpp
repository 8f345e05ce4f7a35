/*
 * Carries items through the air into their slots. Fly records the start pose and fixes the
 * duration, Update moves each item along its curve, and Land hands it over to the container's
 * transform. A flight knows its item only through the slot, so emptying the slot is enough to end
 * the flight at the next Update. The slots must outlive the flights that point to them.
 */
#include "game/cargo/resource_pile_flight_behavior.h"

#include "engine/core/time.h"
#include "framework/core/bezier.h"
#include "framework/tween/ease.h"
#include "game/cargo/cargo_pool.h"

#include <cmath>

namespace Orvanta::Portivo {

void ResourcePileFlightBehavior::Awake() { flightCases.reserve(32); }

void ResourcePileFlightBehavior::Fly(Slot* slot) {
    ResourceBehavior* item = slot ? slot->Item() : nullptr;
    if (!item) return;
    ItemFlightCase flight;
    flight.slot = slot;
    flight.startPostion = item->transform().position();
    flight.startRotation = item->transform().rotation();
    const engine::Transform& self = transform();
    const engine::Vector3 target = self.position() + self.rotation() * slot->adjustedLocalPos;
    const float distance = engine::math::Distance(flight.startPostion, target);
    // No speed in the settings would leave the item hanging in the air forever: land at once.
    const float speed = data ? data->speed : 0.0f;
    // Fixed at launch: 5 units at speed 10 take 0.5 seconds. If the container moves away
    // meanwhile, the item covers more ground in the same time instead of arriving late.
    flight.duration = speed > 0.0f && std::isfinite(speed) ? distance / speed : 0.0f;
    if (data) {
        flight.key1 = data->key1.RandomBetween();
        flight.key2 = data->key2.RandomBetween();
    }
    flightCases.push_back(flight);
}

bool ResourcePileFlightBehavior::Has(const Slot* slot) const {
    for (const auto& f : flightCases)
        if (f.slot == slot) return true;
    return false;
}

void ResourcePileFlightBehavior::Remove(const Slot* slot) {
    for (size_t i = 0; i < flightCases.size(); ++i)
        if (flightCases[i].slot == slot) {
            flightCases.erase(flightCases.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// The slots still refer to their items afterwards, so the caller has to empty them as well.
void ResourcePileFlightBehavior::Clear() {
    for (auto& f : flightCases) {
        ResourceBehavior* item = f.slot ? f.slot->Item() : nullptr;
        if (!item) continue;
        item->transform().SetParent(PoolObjectsContainer(), true);
        item->transform().SetLocalScale(1.0f);
        item->gameObject().SetActive(false);
    }
    flightCases.clear();
}

void ResourcePileFlightBehavior::Land(ItemFlightCase& flight) {
    Slot* slot = flight.slot;
    ResourceBehavior* item = slot->Item();
    if (!item) return;
    // The parent comes first because the slot's pose is local to the container.
    item->transform().SetParent(&transform(), true);
    item->transform().SetLocalPositionAndRotation(slot->adjustedLocalPos, slot->adjustedLocalRotation);
    slot->isStill = false;
}

void ResourcePileFlightBehavior::Update() {
    if (flightCases.empty()) return;
    const engine::Transform& self = transform();
    const engine::Vector3 selfPosition = self.position();
    const engine::Quaternion selfRotation = self.rotation();
    const float dt = engine::Time::deltaTime;
    const Ease::Type easing = data ? data->flightEasing : Ease::Type::Linear;
    // The index advances only when a flight stays; after an erase the next flight has moved into
    // position i.
    for (size_t i = 0; i < flightCases.size();) {
        ItemFlightCase& f = flightCases[i];
        ResourceBehavior* item = f.slot->Item();
        if (!item) {
            // The slot lost its item (taken or cleared) without ending the flight.
            flightCases.erase(flightCases.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const engine::Vector3 target = selfPosition + selfRotation * f.slot->adjustedLocalPos;
        const engine::Quaternion targetRotation = selfRotation * f.slot->adjustedLocalRotation;
        f.time += dt;
        // A zero duration counts as finished, which also avoids 0 / 0 for an item that starts
        // exactly at its target.
        const float p = f.duration > 0.0f ? f.time / f.duration : 1.0f;
        if (p >= 1.0f) {
            // Land has to run before the erase, because f refers to an element of the vector.
            Land(f);
            flightCases.erase(flightCases.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float e = Ease::Interpolate(p, easing);
        // The start point stays fixed in the world, while the control offsets turn with the
        // container. With both keys 2 units up and no rotation, the curve at e = 0.5 passes 1.5
        // units above the straight midpoint (3/8 * 2 + 3/8 * 2).
        const engine::Vector3 position = Bezier::EvaluateCubic(f.startPostion, f.startPostion + selfRotation * f.key1,
                                                               target + selfRotation * f.key2, target, e);
        item->transform().SetPositionAndRotation(position, engine::math::NLerp(f.startRotation, targetRotation, e));
        ++i;
    }
}

}  // namespace Orvanta::Portivo
