/*
 * Stacks cargo in layers, filled from the bottom and emptied from the top. currentLayerId is the
 * layer that receives stores and equals the number of layers when all are full; it steps up when a
 * layer fills and down when the top one empties, and IsEmpty and WithdrawFromTop depend on it.
 * Each layer moves slot pointers between emptySlots and fullSlots, while ownedSlots owns the
 * slots. Stores and withdrawals update the save record, if there is one, before the filled or
 * emptied event fires.
 */
#include "game/cargo/resource_pile_behavior.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/cargo/cargo_pool.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_flight_behavior.h"
#include "game/cargo/resource_pile_save_ops.h"
#include "game/cargo/resource_pile_scale_behavior.h"

#include <algorithm>

namespace Orvanta::Portivo {

namespace {
void DetachItem(ResourceBehavior* item) {
    if (item) item->transform().SetParent(PoolObjectsContainer(), true);
}
}  // namespace

// ---- layer ----

Slot* ResourcePileBehavior::Layer::Store(ResourceBehavior* item, bool instant) {
    if (emptySlots.empty()) return nullptr;
    const int index = isOrderly ? 0 : engine::Random::Range(0, static_cast<int>(emptySlots.size()));
    Slot* slot = emptySlots[static_cast<size_t>(index)];
    slot->item = item;
    if (instant) item->transform().SetLocalPositionAndRotation(slot->adjustedLocalPos, slot->adjustedLocalRotation);
    emptySlots.erase(emptySlots.begin() + index);
    // New entries go to the front, so an orderly Take, which reads the back, returns the item held
    // longest: after stores into slots 0, 1, 2 the list is 2, 1, 0 and slot 0 is emptied first.
    fullSlots.insert(fullSlots.begin(), slot);
    return slot;
}

ResourceBehavior* ResourcePileBehavior::Layer::Take(Slot** outSlot) {
    if (fullSlots.empty()) return nullptr;
    const int index = isOrderly ? static_cast<int>(fullSlots.size()) - 1 : engine::Random::Range(0, static_cast<int>(fullSlots.size()));
    Slot* slot = fullSlots[static_cast<size_t>(index)];
    ResourceBehavior* item = slot->Item();
    DetachItem(item);
    slot->item = nullptr;
    fullSlots.erase(fullSlots.begin() + index);
    emptySlots.push_back(slot);
    if (outSlot) *outSlot = slot;
    return item;
}

ResourceBehavior* ResourcePileBehavior::Layer::Withdraw(ResourceType type, Slot** outSlot) {
    // The search starts at the front, so the latest stored item of the kind goes first.
    for (size_t i = 0; i < fullSlots.size(); ++i) {
        Slot* slot = fullSlots[i];
        ResourceBehavior* item = slot->Item();
        if (!item || item->Type() != type) continue;
        DetachItem(item);
        slot->item = nullptr;
        fullSlots.erase(fullSlots.begin() + static_cast<std::ptrdiff_t>(i));
        emptySlots.push_back(slot);
        if (outSlot) *outSlot = slot;
        return item;
    }
    return nullptr;
}

void ResourcePileBehavior::Layer::Clear() {
    for (size_t i = 0; i < fullSlots.size(); ++i) {
        Slot* slot = fullSlots[i];
        if (ResourceBehavior* item = slot->Item()) {
            item->transform().SetParent(PoolObjectsContainer(), true);
            item->gameObject().SetActive(false);
        }
        slot->item = nullptr;
        // Freed slots line up ahead of those already empty: with 2, 1, 0 full and 3 empty, the
        // list becomes 2, 1, 0, 3.
        emptySlots.insert(emptySlots.begin() + static_cast<std::ptrdiff_t>(std::min(i, emptySlots.size())), slot);
    }
    fullSlots.clear();
}

// ---- pile ----

void ResourcePileBehavior::Awake() {
    StorageBehavior::Awake();
    const Grid grid = ComputeGrid();
    ownedSlots.reserve(static_cast<size_t>(grid.Count()));
    layers.assign(static_cast<size_t>(grid.ny), Layer{});
    for (int i = 0; i < grid.ny; ++i) {
        Layer& layer = layers[static_cast<size_t>(i)];
        layer.isOrderly = data && data->isOrderly;
        layer.emptySlots.reserve(static_cast<size_t>(grid.nx * grid.nz));
        layer.fullSlots.reserve(static_cast<size_t>(grid.nx * grid.nz));
        for (int j = 0; j < grid.nz; ++j)
            for (int k = 0; k < grid.nx; ++k) {
                // Each slot is allocated on its own, so the layers' raw pointers stay valid while
                // ownedSlots grows.
                ownedSlots.push_back(MakeGridSlot(grid, k, i, j));
                layer.emptySlots.push_back(ownedSlots.back().get());
            }
    }
    currentLayerId = 0;
}

bool ResourcePileBehavior::IsEmpty() const {
    if (layers.empty()) return true;
    // Testing layer 0 is enough because currentLayerId is 0 only while nothing lies above it.
    return currentLayerId == 0 && layers[0].IsEmpty();
}

int ResourcePileBehavior::Capacity() const {
    int n = 0;
    for (const Layer& l : layers) n += l.Capacity();
    return n;
}

int ResourcePileBehavior::CountAll() const {
    int n = 0;
    for (const Layer& l : layers) n += l.Count();
    return n;
}

std::vector<ResourceType> ResourcePileBehavior::GetSnapShot() const {
    std::vector<ResourceType> kinds;
    kinds.reserve(static_cast<size_t>(CountAll()));
    for (const Layer& l : layers)
        for (const Slot* s : l.fullSlots)
            if (const ResourceBehavior* item = s->Item()) kinds.push_back(item->Type());
    return kinds;
}

int ResourcePileBehavior::Count(ResourceType type) const {
    int n = 0;
    // In a full pile currentLayerId is one past the last layer: with 3 layers it is 3, and top
    // becomes 2.
    const int top = std::min(currentLayerId, static_cast<int>(layers.size()) - 1);
    for (int i = 0; i <= top; ++i)
        for (const Slot* s : layers[static_cast<size_t>(i)].fullSlots)
            if (const ResourceBehavior* item = s->Item(); item && item->Type() == type) ++n;
    return n;
}

// Needed after withdrawals: taking the only item of layer 1 sets currentLayerId back to 0, which
// is full, so the next store must step up to layer 1 again.
void ResourcePileBehavior::SeekStoreLayer() {
    while (currentLayerId < static_cast<int>(layers.size()) && layers[static_cast<size_t>(currentLayerId)].IsFull()) ++currentLayerId;
}

int ResourcePileBehavior::TopNonEmptyLayer() const {
    for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i)
        if (!layers[static_cast<size_t>(i)].IsEmpty()) return i;
    return -1;
}

bool ResourcePileBehavior::Store(ResourceBehavior* item) {
    if (!item) return false;
    SeekStoreLayer();
    if (IsFull()) return false;
    Layer& layer = layers[static_cast<size_t>(currentLayerId)];
    Slot* slot = layer.Store(item, false);
    // Keeps AdjustMovementPosition off the item while it flies here.
    slot->isStill = true;
    flightBehavior->Fly(slot);
    if (save) AddPileResource(*save, item->Type());
    if (layer.IsFull()) ++currentLayerId;
    if (IsFull()) InvokeOnFilled();
    return true;
}

bool ResourcePileBehavior::StoreInstant(ResourceBehavior* item) {
    if (!item) return false;
    SeekStoreLayer();
    if (IsFull()) return false;
    // Parented first, since the layer then sets a pose local to the pile.
    item->transform().SetParent(&transform(), true);
    Layer& layer = layers[static_cast<size_t>(currentLayerId)];
    Slot* slot = layer.Store(item, true);
    // The item is already in place, so AdjustMovementPosition may move it from now on.
    slot->isStill = false;
    if (save) AddPileResource(*save, item->Type());
    if (layer.IsFull()) ++currentLayerId;
    if (IsFull()) InvokeOnFilled();
    return true;
}

void ResourcePileBehavior::StoreAll(const std::vector<ResourceType>& kinds) {
    for (ResourceType type : kinds) {
        if (IsFull()) return;
        ResourceBehavior* item = ResourceManager::GetResource(type);
        if (!item) continue;
        StoreInstant(item);
    }
}

void ResourcePileBehavior::Fill(const std::vector<ResourceType>& kinds) {
    if (kinds.empty()) return;
    while (!IsFull()) {
        const ResourceType type = kinds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(kinds.size())))];
        ResourceBehavior* item = ResourceManager::GetResource(type);
        // Stops at a kind without an item instead of drawing again, as the loop might never end if
        // no kind in the list can be supplied.
        if (!item || !StoreInstant(item)) {
            if (item) item->gameObject().SetActive(false);
            return;
        }
    }
}

ResourceBehavior* ResourcePileBehavior::WithdrawFromTop() {
    const int n = static_cast<int>(layers.size());
    if (n == 0) return nullptr;
    // A full pile points past its last layer, and the layer receiving stores may be empty with a
    // full one below; both are corrected before taking.
    if (currentLayerId >= n) currentLayerId = std::max(n - 1, 0);
    if (layers[static_cast<size_t>(currentLayerId)].IsEmpty()) --currentLayerId;
    if (currentLayerId < 0) {
        // Only an empty pile gets here; callers test IsEmpty first.
        currentLayerId = 0;
        return nullptr;
    }
    Layer& layer = layers[static_cast<size_t>(currentLayerId)];
    Slot* slot = nullptr;
    ResourceBehavior* item = layer.Take(&slot);
    if (!item) return nullptr;
    EndAnimations(slot);
    DetachItem(item);
    if (layer.IsEmpty() && currentLayerId != 0) --currentLayerId;
    if (save) RemovePileResource(*save, item->Type());
    if (IsEmpty()) InvokeOnEmptied();
    return item;
}

ResourceBehavior* ResourcePileBehavior::Withdraw(ResourceType type) {
    const int n = static_cast<int>(layers.size());
    // currentLayerId may name an empty layer or none, so the top is looked up.
    const int top = TopNonEmptyLayer();
    if (top < 0) return nullptr;
    Slot* freed = nullptr;
    ResourceBehavior* item = nullptr;
    int from = top;
    for (; from >= 0; --from) {
        item = layers[static_cast<size_t>(from)].Withdraw(type, &freed);
        if (item) break;
    }
    if (!item) return nullptr;
    EndAnimations(freed);
    // A full pile is no longer full; the layer that receives stores is the top one again.
    if (currentLayerId >= n) currentLayerId = n - 1;
    if (from < top) {
        // Keep lower layers full: an item of the top layer moves down into the hole.
        Layer& topLayer = layers[static_cast<size_t>(top)];
        Slot* oldSlot = nullptr;
        ResourceBehavior* moved = topLayer.Take(&oldSlot);
        if (moved) {
            // Read before EndAnimations, which would end the flight being asked about.
            const bool wasFlying = flightBehavior->Has(oldSlot);
            EndAnimations(oldSlot);
            // When the lower layer was full, the freed slot is its only empty one, so the item
            // lands exactly in the hole.
            Slot* slot = layers[static_cast<size_t>(from)].Store(moved, false);
            slot->isStill = true;
            if (wasFlying) {
                flightBehavior->Fly(slot);
            } else {
                // It moves within the pile, so it stays parented to it.
                moved->transform().SetParent(&transform(), true);
                scaleBehavior->Scale(slot);
            }
        }
    }
    // The hole has moved to the top layer, so that is the one that can have become empty.
    if (layers[static_cast<size_t>(top)].IsEmpty() && currentLayerId != 0) --currentLayerId;
    if (save) RemovePileResource(*save, item->Type());
    if (IsEmpty()) InvokeOnEmptied();
    return item;
}

void ResourcePileBehavior::Clear() {
    // Animations go first, while their slots still hold items. The save record is left as it is
    // and no emptied event is raised here.
    flightBehavior->Clear();
    scaleBehavior->Clear();
    for (Layer& l : layers) l.Clear();
    currentLayerId = 0;
}

void ResourcePileBehavior::InitSave(int32_t hash) {
    saveHash = hash;
    // With save null, StoreInstant does not write the restored items into the record a second
    // time.
    save = nullptr;
    ResourcePileSave* record = RestorePile(hash, gameObject().name, [this](ResourceBehavior* item) { return StoreInstant(item); });
    save = record;
}

void ResourcePileBehavior::AdjustMovementPosition(engine::Vector3 shift) {
    const int top = std::min(currentLayerId, static_cast<int>(layers.size()) - 1);
    for (int i = 0; i <= top; ++i)
        for (Slot* slot : layers[static_cast<size_t>(i)].fullSlots) {
            // The weight grows with height: at y 0 a slot stays put, at 1 it moves by half the
            // shift, at 2 by all of it.
            slot->adjustedLocalPos = slot->initialLocalPos + shift * (0.5f * slot->initialLocalPos.y);
            if (!slot->isStill)
                if (ResourceBehavior* item = slot->Item()) item->transform().SetLocalPosition(slot->adjustedLocalPos);
        }
}

}  // namespace Orvanta::Portivo
