/*
 * Holds a character's cargo in one row of slots, of which the first availableSlotId are occupied;
 * storing and taking move that boundary. Slot and count are updated before the filled or emptied
 * event fires, so listeners see the new state. A settings change waits until the stack is empty
 * and then rebuilds the slots, through a routine or, on an inactive object, directly or after the
 * next OnEnable.
 */
#include "game/cargo/player_storage_behavior.h"

#include "engine/audio/audio.h"
#include "game/cargo/cargo_visitor.h"
#include "game/cargo/resource_pile_flight_behavior.h"
#include "game/cargo/resource_pile_scale_behavior.h"

namespace Orvanta::Portivo {

void PlayerStorageBehavior::Awake() {
    StorageBehavior::Awake();
    InitSlots();
}

void PlayerStorageBehavior::InitSlots() {
    // Records of the old slots must not outlive them (only moves can be left on an empty stack).
    for (auto& s : slots) EndAnimations(s.get());
    slots.clear();
    availableSlotId = 0;
    const Grid grid = ComputeGrid();
    slots.reserve(static_cast<size_t>(grid.Count()));
    // Height is the outer loop, so indices fill a whole level before the next: with nx 2 and nz 3,
    // slots 0 to 5 are the bottom level and slot 6 starts the second.
    for (int i = 0; i < grid.ny; ++i)
        for (int j = 0; j < grid.nz; ++j)
            for (int k = 0; k < grid.nx; ++k) slots.push_back(MakeGridSlot(grid, k, i, j));
}

int PlayerStorageBehavior::Count(ResourceType type) const {
    int n = 0;
    for (int i = 0; i < availableSlotId; ++i)
        if (ResourceBehavior* item = slots[static_cast<size_t>(i)]->Item(); item && item->Type() == type) ++n;
    return n;
}

bool PlayerStorageBehavior::Store(ResourceBehavior* item) {
    if (!item || IsFull()) return false;
    Slot* slot = slots[static_cast<size_t>(availableSlotId)].get();
    slot->item = item;
    Detach(item);
    // While isStill is set, AdjustMovementPosition leaves the item's position alone, so it does
    // not fight the flight.
    slot->isStill = true;
    ++availableSlotId;
    flightBehavior->Fly(slot);
    if (this == PlayerCargo::Storage()) engine::Audio::Play("cargo");
    if (IsFull()) InvokeOnFilled();
    return true;
}

ResourceBehavior* PlayerStorageBehavior::WithdrawFromTop() {
    if (IsEmpty()) return nullptr;
    Slot* slot = slots[static_cast<size_t>(availableSlotId - 1)].get();
    EndAnimations(slot);
    ResourceBehavior* item = slot->Item();
    slot->item = nullptr;
    --availableSlotId;
    if (this == PlayerCargo::Storage()) engine::Audio::Play("drop");
    if (IsEmpty()) InvokeOnEmptied();
    Detach(item);
    return item;
}

ResourceBehavior* PlayerStorageBehavior::Withdraw(ResourceType type) {
    // Nothing here lowers availableSlotId, so the IsEmpty test below relies on the helper having
    // done so.
    ResourceBehavior* item = TakeTopmostOfType(slots, availableSlotId, type);
    if (!item) return nullptr;
    if (this == PlayerCargo::Storage()) engine::Audio::Play("drop");
    if (IsEmpty()) InvokeOnEmptied();
    Detach(item);
    return item;
}

void PlayerStorageBehavior::Clear() {
    ClearSlots(slots);
    availableSlotId = 0;
}

void PlayerStorageBehavior::SetStorageData(ResourcePileData* newData) {
    StorageBehavior::SetStorageData(newData);
    // An earlier wait is dropped so that two settings changes cause a single rebuild.
    if (layoutRoutine) StopRoutine(layoutRoutine);
    if (!gameObject().activeInHierarchy()) {
        // Routines need an active host; the layout is rebuilt when the stack is enabled again.
        if (IsEmpty())
            InitSlots();
        else
            layoutPending = true;
        return;
    }
    layoutRoutine = StartRoutine(WaitForEmptyStorage([this] { InitSlots(); }));
}

void PlayerStorageBehavior::OnEnable() {
    if (!layoutPending) return;
    layoutPending = false;
    layoutRoutine = StartRoutine(WaitForEmptyStorage([this] { InitSlots(); }));
}

engine::Routine PlayerStorageBehavior::WaitForEmptyStorage(std::function<void()> onComplete) {
    while (!IsEmpty()) co_await engine::NextFrame();
    if (onComplete) onComplete();
}

void PlayerStorageBehavior::AdjustMovementPosition(engine::Vector3 shift) {
    const size_t n = slots.size();
    const AnimationCurve* curve = data ? &data->yCurve : nullptr;
    for (size_t i = 0; i < n; ++i) {
        Slot* slot = slots[i].get();
        // A one-slot stack has no height fraction; it is weighted as the bottom of a stack.
        const float fraction = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // With 5 slots, slot 2 has fraction 0.5; if the curve gives 0.4 there, a shift of 1 moves
        // it back by 0.4. Without settings the weight is 0 and slots stay at their initial places.
        slot->adjustedLocalPos = slot->initialLocalPos - shift * (curve ? curve->Evaluate(fraction) : 0.0f);
        if (!slot->isStill)
            if (ResourceBehavior* item = slot->Item()) item->transform().SetLocalPosition(slot->adjustedLocalPos);
    }
}

}  // namespace Orvanta::Portivo
