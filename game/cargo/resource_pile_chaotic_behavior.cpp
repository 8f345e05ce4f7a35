/*
 * Treats its slots as a stack: nextAvailableSlotId is both the number of filled slots and the
 * index of the next free one. Stores write at that index and then raise it; a withdrawal from the
 * top lowers it and takes what lies there. Awake has to build the slots before InitSave or Fill
 * can place anything. While a save record is attached, stores and withdrawals also update its list
 * of kinds.
 */
#include "game/cargo/resource_pile_chaotic_behavior.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_flight_behavior.h"
#include "game/cargo/resource_pile_save_ops.h"
#include "game/cargo/resource_pile_scale_behavior.h"

namespace Orvanta::Portivo {

void ResourcePileChaoticBehavior::Awake() {
    StorageBehavior::Awake();
    slots.clear();
    nextAvailableSlotId = 0;
    // Without positions the slot list stays empty, so IsFull and IsEmpty are both true (0 >= 0 and
    // 0 <= 0) and every store is refused.
    if (!positionData) {
        engine::Log::ErrorF("{}: the heaped pile has no positions asset; it holds nothing.", gameObject().name);
        return;
    }
    slots.reserve(positionData->resourcePositions.size());
    for (const ResourcePosition& p : positionData->resourcePositions) {
        // Slots are allocated one by one because flights and moves keep raw Slot pointers, which
        // must stay valid when the vector moves its elements.
        auto slot = std::make_unique<Slot>();
        slot->initialLocalPos = slot->adjustedLocalPos = p.localPos;
        slot->initialLocalRotation = slot->adjustedLocalRotation = p.localRotation;
        slots.push_back(std::move(slot));
    }
}

int ResourcePileChaoticBehavior::Count(ResourceType type) const {
    int n = 0;
    for (int i = 0; i < nextAvailableSlotId; ++i)
        if (ResourceBehavior* item = slots[static_cast<size_t>(i)]->Item(); item && item->Type() == type) ++n;
    return n;
}

bool ResourcePileChaoticBehavior::StoreInstant(ResourceBehavior* resource) {
    if (!resource || IsFull()) return false;
    Slot* slot = slots[static_cast<size_t>(nextAvailableSlotId)].get();
    slot->item = resource;
    resource->transform().SetParent(&transform(), true);
    resource->transform().SetLocalPositionAndRotation(slot->initialLocalPos, slot->initialLocalRotation);
    slot->isStill = false;
    if (save) AddPileResource(*save, resource->Type());
    ++nextAvailableSlotId;
    // Checked after the counter has moved: in a pile of 5 the fifth item takes slot 4, the counter
    // becomes 5 and the event fires.
    if (IsFull()) InvokeOnFilled();
    return true;
}

bool ResourcePileChaoticBehavior::Store(ResourceBehavior* resource) {
    if (!resource || IsFull()) return false;
    Slot* slot = slots[static_cast<size_t>(nextAvailableSlotId)].get();
    slot->item = resource;
    Detach(resource);
    // True while the item is on its way; landing sets it back to false. The slot already has its
    // item here, because Fly starts nothing for an empty slot.
    slot->isStill = true;
    flightBehavior->Fly(slot);
    ++nextAvailableSlotId;
    if (IsFull()) InvokeOnFilled();
    if (save) AddPileResource(*save, resource->Type());
    return true;
}

void ResourcePileChaoticBehavior::Fill(const std::vector<ResourceType>& kinds) {
    if (kinds.empty()) return;
    while (!IsFull()) {
        // Each free slot gets its own draw, so a kind may repeat or not appear at all. Items
        // already in the pile stay.
        const ResourceType type = kinds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(kinds.size())))];
        ResourceBehavior* item = ResourceManager::GetResource(type);
        if (!item || !StoreInstant(item)) {
            if (item) item->gameObject().SetActive(false);
            return;
        }
    }
}

ResourceBehavior* ResourcePileChaoticBehavior::WithdrawFromTop() {
    if (IsEmpty()) return nullptr;
    // The counter points one past the top: with 3 items it goes from 3 to 2, and slot 2 holds the
    // last one stored.
    --nextAvailableSlotId;
    Slot* slot = slots[static_cast<size_t>(nextAvailableSlotId)].get();
    ResourceBehavior* item = slot->Item();
    EndAnimations(slot);
    slot->item = nullptr;
    if (IsEmpty()) InvokeOnEmptied();
    if (save && item) RemovePileResource(*save, item->Type());
    Detach(item);
    return item;
}

ResourceBehavior* ResourcePileChaoticBehavior::Withdraw(ResourceType type) {
    ResourceBehavior* item = TakeTopmostOfType(slots, nextAvailableSlotId, type);
    if (!item) return nullptr;
    if (IsEmpty()) InvokeOnEmptied();
    if (save) RemovePileResource(*save, type);
    Detach(item);
    return item;
}

void ResourcePileChaoticBehavior::Clear() {
    ClearSlots(slots);
    nextAvailableSlotId = 0;
}

void ResourcePileChaoticBehavior::InitSave(int32_t hash) {
    saveHash = hash;
    // On a repeated call this also keeps the restored kinds from being appended to the previously
    // attached record.
    save = nullptr;
    save = RestorePile(hash, gameObject().name, [this](ResourceBehavior* item) { return StoreInstant(item); });
}

}  // namespace Orvanta::Portivo
