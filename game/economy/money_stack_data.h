#pragma once
// The layout of a money stack: its footprint, the size of one bill, the random yaw of the bills
// and the money each layer holds. Money beyond the listed layers goes into further layers of
// the last listed capacity.

#include "engine/assets/assets.h"
#include "engine/core/math.h"
#include "framework/core/duo_types.h"

#include <vector>

namespace Orvanta::Portivo {

class MoneyStackData : public engine::Asset {
public:
    engine::Vector3 size{4.0f, 1.0f, 2.0f};          // x, z: the patch (y: editor outline only)
    engine::Vector3 moneyItemSize{1.0f, 0.1f, 1.0f};  // x, z: grid cell; y: height of one layer
    DuoFloat randomSlotRotationY;                      // degrees
    std::vector<int> layerValues;                      // money capacity of layer 0, 1, ...

    const engine::Vector3& Size() const { return size; }
    const engine::Vector3& MoneyItemSize() const { return moneyItemSize; }
    const DuoFloat& RandomSlotRotationY() const { return randomSlotRotationY; }
    const std::vector<int>& LayerValues() const { return layerValues; }

    // Capacity of layer index: its listed value, or the last one for layers past the list.
    // Never below 1 (a broken list is reported when the asset loads).
    int LayerCapacity(int index) const;

    // Bill grid of one layer; each at least 1.
    int Columns() const;
    int Rows() const;

    void OnLoaded() override;

    static void Reflect(engine::TypeBuilder<MoneyStackData>& t) {
        t.Field("size", &MoneyStackData::size)
            .Field("moneyItemSize", &MoneyStackData::moneyItemSize)
            .Field("randomSlotRotationY", &MoneyStackData::randomSlotRotationY)
            .Field("layerValues", &MoneyStackData::layerValues);
    }
};

}  // namespace Orvanta::Portivo
