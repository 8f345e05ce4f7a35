#pragma once
// The stack on a character's back (the player's and the workers'): a grid filled bottom-up,
// last in first out. A hole left by taking an item from the middle is closed by moving the top
// item into it. New settings take effect for the layout once the stack is empty.

#include "game/cargo/storage_behavior.h"

#include <functional>
#include <memory>
#include <vector>

namespace Orvanta::Portivo {

class PlayerStorageBehavior : public StorageBehavior {
public:
    std::vector<std::unique_ptr<Slot>> slots;  // stacking order
    int availableSlotId = 0;                   // next free slot = items held

    bool IsFull() const override { return availableSlotId >= static_cast<int>(slots.size()); }
    bool IsEmpty() const override { return availableSlotId <= 0; }
    int Count(ResourceType type) const override;
    bool Store(ResourceBehavior* item) override;
    ResourceBehavior* Withdraw(ResourceType type) override;
    ResourceBehavior* WithdrawFromTop() override;
    void InitSave(int32_t) override {}
    void Fill(const std::vector<ResourceType>&) override {}
    void Clear() override;
    void Awake() override;
    void SetStorageData(ResourcePileData* newData) override;
    void AdjustMovementPosition(engine::Vector3 shift) override;
    void OnEnable() override;

    // Rebuilds the slots from the settings; the stack must be empty.
    void InitSlots();
    // Calls onComplete once the stack is empty (checked now, then once per frame).
    engine::Routine WaitForEmptyStorage(std::function<void()> onComplete);

    int Capacity() const { return static_cast<int>(slots.size()); }
    int CountAll() const { return availableSlotId; }

    static void Reflect(engine::TypeBuilder<PlayerStorageBehavior>& t) { t.Inherit<StorageBehavior>(); }

private:
    engine::RoutineHandle layoutRoutine;
    bool layoutPending = false;
};

}  // namespace Orvanta::Portivo
