#pragma once
// Base of every cargo container: the stack on a character's back, ship piles, a car's load bed.
// Holds the slot model, the filled/emptied events and the movement sway of carried stacks.
// Items are not owned: a container holds at most a reference to each, and a cleared item goes
// back to its pool by being parented to the pool container and deactivated.
//
// Frame placement: flights and moves advance in Update (the two animators), the sway in LateUpdate.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "framework/core/simple_callback.h"
#include "game/cargo/resource_behavior.h"
#include "game/cargo/resource_pile_data.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvanta::Portivo {

class ResourcePileFlightBehavior;
class ResourcePileScaleBehavior;

class StorageBehavior : public engine::Component {
public:
    // One place for one item, in the container's local space.
    class Slot {
    public:
        glm::ivec3 gridPos{0};  // column (x), layer (y), row (z)
        engine::Vector3 initialLocalPos{0.0f};
        engine::Quaternion initialLocalRotation{1, 0, 0, 0};
        engine::Vector3 adjustedLocalPos{0.0f};  // rest pose moved by the sway
        engine::Quaternion adjustedLocalRotation{1, 0, 0, 0};
        bool isStill = true;  // an animation owns the item's pose; the sway leaves it alone
        engine::Ref<ResourceBehavior> item;

        ResourceBehavior* Item() const { return item.Get(); }
        bool HasItem() const { return item.Get() != nullptr; }
    };

    ResourcePileData* data = nullptr;
    ResourcePileFlightBehavior* flightBehavior = nullptr;
    ResourcePileScaleBehavior* scaleBehavior = nullptr;
    SimpleCallback OnFilled;
    SimpleCallback OnEmptied;
    engine::Transform* movingTarget = nullptr;
    engine::Vector3 movementVector{0.0f};
    engine::Vector3 prevPosition{0.0f};
    bool isSpring = false;
    float springStartTime = 0.0f;
    engine::Vector3 springShift{0.0f};

    virtual bool IsFull() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual int Count(ResourceType type) const = 0;
    // False, item untouched, when full; otherwise takes the item and flies it into its slot.
    virtual bool Store(ResourceBehavior* item) = 0;
    // An item of the kind, detached (under the pool container, world pose kept), or null.
    virtual ResourceBehavior* Withdraw(ResourceType type) = 0;
    // The item the container's order puts on top, detached. Callers test IsEmpty first.
    virtual ResourceBehavior* WithdrawFromTop() = 0;
    virtual void InitSave(int32_t hash) = 0;
    virtual void Fill(const std::vector<ResourceType>& kinds) = 0;
    // Empties at once, items back to their pools; no event.
    virtual void Clear() = 0;
    // Creation hook: adds the two animators and hands them the settings.
    void Awake() override;
    virtual void SetStorageData(ResourcePileData* newData);
    virtual void AdjustMovementPosition(engine::Vector3 shift) = 0;

    void InvokeOnFilled() { OnFilled.Invoke(); }
    void InvokeOnEmptied() { OnEmptied.Invoke(); }
    void SetMovementTarget(engine::Transform* target);
    // The moving target while its object lives, else null.
    engine::Transform* MovingTarget() const;
    ResourcePileData* Data() const { return data; }

    void Start() override;
    void LateUpdate() override;  // movement sway

    static void Reflect(engine::TypeBuilder<StorageBehavior>& t) {
        t.Field("data", &StorageBehavior::data).Field("movingTarget", &StorageBehavior::movingTarget);
    }

protected:
    // Parents an item to the pool container, keeping its world pose.
    static void Detach(ResourceBehavior* item);
    // Detaches an item and deactivates it: back to its pool.
    static void ReturnToPool(ResourceBehavior* item);
    // Ends a running flight of the slot (the item stays where it is) and a running move
    // (the item is shown at full size again, so it never travels on half shrunk).
    void EndAnimations(Slot* slot);
    // Closes holes below the top of a stack-like slot list (filled from index 0 up to `filled`):
    // each hole takes the current top item, which flies on if it was flying, else shrinks and
    // moves. `filled` drops by one per hole.
    void ShiftIntoHoles(std::vector<std::unique_ptr<Slot>>& slots, int& filled);
    // Takes the topmost item of TYPE out of a stack-like slot list (still attached), closing the
    // hole it leaves; null when there is none.
    ResourceBehavior* TakeTopmostOfType(std::vector<std::unique_ptr<Slot>>& slots, int& filled, ResourceType type);
    // Stops every animation, sends every item back to its pool and empties the slots.
    void ClearSlots(std::vector<std::unique_ptr<Slot>>& slots);
    // Slot counts and cell size of the grid the settings describe; all zero when the settings
    // give no usable grid (logged).
    struct Grid {
        int nx = 0, ny = 0, nz = 0;
        engine::Vector3 cell{0.0f};
        int Count() const { return nx * ny * nz; }
    };
    Grid ComputeGrid() const;
    // A grid slot at column k, layer i, row j with its own random turn about the vertical axis.
    std::unique_ptr<Slot> MakeGridSlot(const Grid& grid, int k, int i, int j) const;

private:
    engine::Ref<engine::GameObject> movingTargetObject;
};

using Slot = StorageBehavior::Slot;

}  // namespace Orvanta::Portivo
