/*
 * Carries the changes Pool::Take makes to a copy before handing it out. Each transform value is
 * paired with an apply flag, its setter sets both, and Take skips values whose flag is off. The
 * order of the setter calls does not matter, since Take applies parent, position, local position,
 * rotation and scale in that fixed order and sets the active state last.
 */
#pragma once
// How a copy taken from a pool is prepared. Chainable:
//   pool->GetPooledObject(PooledObjectSettings().SetPosition(p).SetParrent(&slot));
// (SetParrent / parrent are the established spellings.)

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Orvanta {

struct PooledObjectSettings {
    bool activate = true;
    // Busy means active in the hierarchy rather than active itself.
    bool useActiveOnHierarchy = false;

    // Writing a value directly has no effect unless its apply flag is set too.
    engine::Vector3 position{0.0f};
    bool applyPosition = false;
    engine::Vector3 localPosition{0.0f};
    bool applyLocalPosition = false;
    engine::Vector3 eulerRotation{0.0f};
    bool applyEulerRotation = false;
    engine::Vector3 localScale{1.0f};
    bool applyLocalScale = false;
    // Not owned; it must still exist when the copy is taken.
    engine::Transform* parrent = nullptr;
    bool applyParrent = false;

    PooledObjectSettings() = default;
    // Explicit, so a plain bool is not silently turned into settings.
    explicit PooledObjectSettings(bool activateObject, bool useActiveOnHierarchyFlag = false)
        : activate(activateObject), useActiveOnHierarchy(useActiveOnHierarchyFlag) {}

    PooledObjectSettings& SetActivate(bool value) {
        activate = value;
        return *this;
    }
    PooledObjectSettings& SetUseActiveOnHierarchy(bool value) {
        useActiveOnHierarchy = value;
        return *this;
    }
    PooledObjectSettings& SetPosition(const engine::Vector3& value) {
        position = value;
        applyPosition = true;
        return *this;
    }
    PooledObjectSettings& SetLocalPosition(const engine::Vector3& value) {
        localPosition = value;
        // Applied after the world position, so it wins when both are set.
        applyLocalPosition = true;
        return *this;
    }
    PooledObjectSettings& SetEulerRotation(const engine::Vector3& value) {
        eulerRotation = value;
        applyEulerRotation = true;
        return *this;
    }
    PooledObjectSettings& SetLocalScale(const engine::Vector3& value) {
        localScale = value;
        applyLocalScale = true;
        return *this;
    }
    PooledObjectSettings& SetLocalScale(float value) { return SetLocalScale(engine::Vector3(value)); }
    // A null parent moves the copy to the top level.
    PooledObjectSettings& SetParrent(engine::Transform* value) {
        parrent = value;
        // The flag tells "move to the top level" (null) from "leave the parent alone".
        applyParrent = true;
        return *this;
    }
};

}  // namespace Orvanta
