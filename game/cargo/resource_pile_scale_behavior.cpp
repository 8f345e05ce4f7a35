/*
 * Plays the shrink, jump and grow of an item that changes slots. Scale queues a case, and Update
 * drives size and position from one eased progress value until the case ends at full size. The
 * slot must already hold the item, and the item must already be a child of the container, because
 * only its local pose is written.
 */
#include "game/cargo/resource_pile_scale_behavior.h"

#include "engine/core/time.h"
#include "framework/tween/ease.h"
#include "game/cargo/cargo_pool.h"

#include <cmath>

namespace Orvanta::Portivo {

void ResourcePileScaleBehavior::Awake() { scaleCases.reserve(8); }

void ResourcePileScaleBehavior::Scale(Slot* slot) {
    if (!slot) return;
    ItemScaleCase c;
    c.slot = slot;
    c.duration = data ? data->scaleDuration : 0.0f;
    scaleCases.push_back(c);
}

bool ResourcePileScaleBehavior::Has(const Slot* slot) const {
    for (const auto& c : scaleCases)
        if (c.slot == slot) return true;
    return false;
}

// The item keeps the size it had reached: stopped at e = 0.25 it stays at half size until
// something resets it.
void ResourcePileScaleBehavior::Remove(const Slot* slot) {
    for (size_t i = 0; i < scaleCases.size(); ++i)
        if (scaleCases[i].slot == slot) {
            scaleCases.erase(scaleCases.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ResourcePileScaleBehavior::Clear() {
    for (auto& c : scaleCases) {
        ResourceBehavior* item = c.slot ? c.slot->Item() : nullptr;
        if (!item) continue;
        item->transform().SetParent(PoolObjectsContainer(), true);
        // The move may have been cut off while the item was shrunk, and it must not be reused at
        // that size.
        item->transform().SetLocalScale(1.0f);
    }
    scaleCases.clear();
}

void ResourcePileScaleBehavior::Update() {
    if (scaleCases.empty()) return;
    const float dt = engine::Time::deltaTime;
    const Ease::Type easing = data ? data->scaleEasing : Ease::Type::Linear;
    for (size_t i = 0; i < scaleCases.size();) {
        ItemScaleCase& c = scaleCases[i];
        Slot* slot = c.slot;
        ResourceBehavior* item = slot->Item();
        if (!item) {
            scaleCases.erase(scaleCases.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        c.time += dt;
        // Without settings the duration is 0, so the item jumps at the next Update without
        // shrinking.
        const float p = c.duration > 0.0f ? c.time / c.duration : 1.0f;
        if (p >= 1.0f) {
            // A move shorter than a frame still has to reach its slot.
            if (!c.isMoved) {
                item->transform().SetLocalPositionAndRotation(slot->adjustedLocalPos, slot->adjustedLocalRotation);
                slot->isStill = false;
            }
            item->transform().SetLocalScale(1.0f);
            scaleCases.erase(scaleCases.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float e = Ease::Interpolate(p, easing);
        // isMoved makes the jump happen once, even if the easing curve dips below the middle
        // again.
        if (e > 0.5f && !c.isMoved) {
            item->transform().SetLocalPositionAndRotation(slot->adjustedLocalPos, slot->adjustedLocalRotation);
            slot->isStill = false;
            c.isMoved = true;
        }
        // Full size at both ends and zero in the middle: e = 0 gives 1, 0.25 gives 0.5, 0.5 gives
        // 0 and 0.75 gives 0.5 again, so the jump happens while the item is tiny.
        item->transform().SetLocalScale(std::fabs(e - 0.5f) * 2.0f);
        ++i;
    }
}

}  // namespace Orvanta::Portivo
