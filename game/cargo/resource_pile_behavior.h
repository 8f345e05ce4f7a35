#pragma once
// A pile that stands in the world (a ship's deck pile, a car's load bed): a box of slots filled
// layer by layer, each layer in grid order (orderly) or at random free places. Empties from the
// top layer down; within an ordered layer the item stored first leaves first.
// Can be bound to a save record that always names its content.

#include "game/cargo/storage_behavior.h"
#include "framework/save/save_records.h"

#include <memory>
#include <vector>

namespace Orvanta::Portivo {

class ResourcePileBehavior : public StorageBehavior {
public:
    class Layer {
    public:
        std::vector<Slot*> emptySlots;  // in the order an ordered layer fills them
        std::vector<Slot*> fullSlots;   // most recently filled first
        bool isOrderly = false;

        bool IsEmpty() const { return fullSlots.empty(); }
        bool IsFull() const { return emptySlots.empty(); }
        int Capacity() const { return static_cast<int>(emptySlots.size() + fullSlots.size()); }
        int Count() const { return static_cast<int>(fullSlots.size()); }

        // Puts the item into the next slot (first free one, or a random one) and returns the slot.
        Slot* Store(ResourceBehavior* item, bool instant);
        // Takes the oldest item (orderly) or a random one, detached; the freed slot goes to outSlot.
        ResourceBehavior* Take(Slot** outSlot);
        // The most recent item of the kind, detached, or null.
        ResourceBehavior* Withdraw(ResourceType type, Slot** outSlot);
        // Every item back to its pool; reverses an ordered layer's fill order.
        void Clear();
    };

    std::vector<Layer> layers;  // bottom first
    int currentLayerId = 0;
    ResourcePileSave* save = nullptr;
    int32_t saveHash = 0;

    bool IsFull() const override { return currentLayerId >= static_cast<int>(layers.size()); }
    bool IsEmpty() const override;
    int Count(ResourceType type) const override;
    bool Store(ResourceBehavior* item) override;
    ResourceBehavior* Withdraw(ResourceType type) override;
    ResourceBehavior* WithdrawFromTop() override;
    void InitSave(int32_t hash) override;
    void Fill(const std::vector<ResourceType>& kinds) override;
    void Clear() override;
    void Awake() override;
    void AdjustMovementPosition(engine::Vector3 shift) override;

    int Capacity() const;
    int CountAll() const;
    // Kinds held, layer by layer from the bottom, within a layer most recent first.
    std::vector<ResourceType> GetSnapShot() const;
    bool StoreInstant(ResourceBehavior* item);
    // One new item per kind, in order, stored instantly; stops when full.
    void StoreAll(const std::vector<ResourceType>& kinds);

    static void Reflect(engine::TypeBuilder<ResourcePileBehavior>& t) { t.Inherit<StorageBehavior>(); }

private:
    // Skips layers that are already full, so a store after top withdrawals finds room.
    void SeekStoreLayer();
    int TopNonEmptyLayer() const;
    std::vector<std::unique_ptr<Slot>> ownedSlots;
};

}  // namespace Orvanta::Portivo
