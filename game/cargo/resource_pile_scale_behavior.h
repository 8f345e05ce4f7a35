#pragma once
// Moves an item between two slots of its container: it shrinks to nothing where it is, jumps to
// the new slot half-way and grows back. Added by every container to itself; advanced in Update.

#include "engine/core/component.h"
#include "game/cargo/storage_behavior.h"

#include <vector>

namespace Orvanta::Portivo {

class ResourcePileScaleBehavior : public engine::Component {
public:
    struct ItemScaleCase {
        Slot* slot = nullptr;
        float duration = 0.0f;
        float time = 0.0f;
        bool isMoved = false;
    };

    std::vector<ItemScaleCase> scaleCases;
    ResourcePileData* data = nullptr;

    void Awake() override;
    void SetData(ResourcePileData* newData) { data = newData; }
    // Starts moving the slot's item (already assigned to the slot) into it.
    void Scale(Slot* slot);
    bool Has(const Slot* slot) const;
    void Remove(const Slot* slot);
    // Every moving item to the pool container at full size (the container then frees them).
    void Clear();
    int Count() const { return static_cast<int>(scaleCases.size()); }

    void Update() override;
};

}  // namespace Orvanta::Portivo
