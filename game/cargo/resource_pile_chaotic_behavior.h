#pragma once
// A heaped pile: its slots are hand-placed positions from a data asset, filled in the asset's
// order and emptied last in, first out. It never sways.

#include "framework/save/save_records.h"
#include "game/cargo/storage_behavior.h"

#include <memory>
#include <vector>

namespace Orvanta::Portivo {

class ResourcePileChaoticBehavior : public StorageBehavior {
public:
    ChaoticPilePositionsData* positionData = nullptr;
    std::vector<std::unique_ptr<Slot>> slots;  // one per position, in the asset's order
    ResourcePileSave* save = nullptr;
    int32_t saveHash = 0;

    int NextAvailableSlotId() const { return nextAvailableSlotId; }
    void SetNextAvailableSlotId(int v) { nextAvailableSlotId = v; }

    bool IsFull() const override { return nextAvailableSlotId >= static_cast<int>(slots.size()); }
    bool IsEmpty() const override { return nextAvailableSlotId <= 0; }
    int Count(ResourceType type) const override;
    bool Store(ResourceBehavior* resource) override;
    ResourceBehavior* Withdraw(ResourceType type) override;
    ResourceBehavior* WithdrawFromTop() override;
    void InitSave(int32_t hash) override;
    void Fill(const std::vector<ResourceType>& kinds) override;
    void Clear() override;
    void Awake() override;
    void AdjustMovementPosition(engine::Vector3) override {}

    bool StoreInstant(ResourceBehavior* resource);
    int Capacity() const { return static_cast<int>(slots.size()); }

    static void Reflect(engine::TypeBuilder<ResourcePileChaoticBehavior>& t) {
        t.Inherit<StorageBehavior>().Field("positionData", &ResourcePileChaoticBehavior::positionData);
    }

private:
    int nextAvailableSlotId = 0;
};

}  // namespace Orvanta::Portivo
