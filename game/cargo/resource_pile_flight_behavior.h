#pragma once
// Flies items into slots of its container along a cubic Bezier curve. Added by every container
// to itself. Flights are plain records in one list, advanced in Update; each one re-reads the
// container's pose every frame, so an item lands on a container that moved meanwhile.

#include "engine/core/component.h"
#include "game/cargo/storage_behavior.h"

#include <vector>

namespace Orvanta::Portivo {

class ResourcePileFlightBehavior : public engine::Component {
public:
    struct ItemFlightCase {
        Slot* slot = nullptr;
        float duration = 0.0f;
        float time = 0.0f;
        engine::Vector3 startPostion{0.0f};
        engine::Quaternion startRotation{1, 0, 0, 0};
        engine::Vector3 key1{0.0f};
        engine::Vector3 key2{0.0f};
    };

    std::vector<ItemFlightCase> flightCases;
    ResourcePileData* data = nullptr;

    void Awake() override;
    void SetData(ResourcePileData* newData) { data = newData; }
    // Starts flying the slot's item from where it is now.
    void Fly(Slot* slot);
    bool Has(const Slot* slot) const;
    // Drops the first flight of the slot; the item stays where it is.
    void Remove(const Slot* slot);
    // Every flying item back to its pool.
    void Clear();
    int Count() const { return static_cast<int>(flightCases.size()); }

    void Update() override;

private:
    void Land(ItemFlightCase& flight);
};

}  // namespace Orvanta::Portivo
