#pragma once
// Settings shared by every container: the slot box, the sway and the item animations
// (ResourcePileData), and the hand-placed positions of a heaped pile (ChaoticPilePositionsData).

#include "engine/assets/assets.h"
#include "framework/core/duo_types.h"
#include "framework/tween/ease.h"
#include "game/cargo/animation_curve.h"
#include "framework/save/resource_type.h"

#include <vector>

namespace Orvanta::Portivo {

class ResourcePileData : public engine::Asset {
public:
    bool isOrderly = false;                        // ordered piles fill each layer in grid order
    engine::Vector3 dimensions{1.0f};              // box the slots fill, world units (x width, y height, z depth)
    engine::Vector3 resourceDimensions{1.0f};      // one item's cell
    DuoFloat randomSlotRotationY;                  // degrees, drawn per slot
    bool isMovable = false;                        // sways when its moving target moves
    float shiftMultiplier = 0.0f;                  // target speed -> sway offset
    AnimationCurve tensionCurve;                   // authored, not used
    AnimationCurve yCurve;                         // sway weight by height fraction (stacks)
    AnimationCurve springCurve;                    // spring-back weight over seconds after stopping
    DuoVector3 key1, key2;                         // ranges of the two Bezier control offsets of a flight
    float speed = 10.0f;                           // flight speed, units per second
    Ease::Type flightEasing = Ease::Type::Linear;
    float scaleDuration = 0.3f;                    // seconds of a move between slots
    Ease::Type scaleEasing = Ease::Type::Linear;

    bool IsOrderly() const { return isOrderly; }
    engine::Vector3 Dimensions() const { return dimensions; }
    engine::Vector3 ResourceDimensions() const { return resourceDimensions; }
    DuoFloat RandomSlotRotationY() const { return randomSlotRotationY; }
    bool IsMovable() const { return isMovable; }
    float ShiftMultiplier() const { return shiftMultiplier; }
    const AnimationCurve& TensionCurve() const { return tensionCurve; }
    const AnimationCurve& YCurve() const { return yCurve; }
    const AnimationCurve& SpringCurve() const { return springCurve; }
    DuoVector3 Key1() const { return key1; }
    DuoVector3 Key2() const { return key2; }
    float Speed() const { return speed; }
    Ease::Type FlightEasing() const { return flightEasing; }
    float ScaleDuration() const { return scaleDuration; }
    Ease::Type ScaleEasing() const { return scaleEasing; }

    void OnLoaded() override;

    static void Reflect(engine::TypeBuilder<ResourcePileData>& t) {
        t.Field("isOrderly", &ResourcePileData::isOrderly)
            .Field("dimensions", &ResourcePileData::dimensions)
            .Field("resourceDimensions", &ResourcePileData::resourceDimensions)
            .Field("randomSlotRotationY", &ResourcePileData::randomSlotRotationY)
            .Field("isMovable", &ResourcePileData::isMovable)
            .Field("shiftMultiplier", &ResourcePileData::shiftMultiplier)
            .Field("tensionCurve", &ResourcePileData::tensionCurve)
            .Field("yCurve", &ResourcePileData::yCurve)
            .Field("springCurve", &ResourcePileData::springCurve)
            .Field("key1", &ResourcePileData::key1)
            .Field("key2", &ResourcePileData::key2)
            .Field("speed", &ResourcePileData::speed)
            .Field("flightEasing", &ResourcePileData::flightEasing)
            .Field("scaleDuration", &ResourcePileData::scaleDuration)
            .Field("scaleEasing", &ResourcePileData::scaleEasing);
    }
};

struct ResourcePosition {
    engine::Vector3 localPos{0.0f};
    engine::Quaternion localRotation{1, 0, 0, 0};

    static void Reflect(engine::TypeBuilder<ResourcePosition>& t) {
        t.Field("localPos", &ResourcePosition::localPos).Field("localRotation", &ResourcePosition::localRotation);
    }
};

class ChaoticPilePositionsData : public engine::Asset {
public:
    ResourceType type = ResourceType::Box;  // the kind the positions were laid out for; not read
    std::vector<ResourcePosition> resourcePositions;

    static void Reflect(engine::TypeBuilder<ChaoticPilePositionsData>& t) {
        t.Field("type", &ChaoticPilePositionsData::type).Field("resourcePositions", &ChaoticPilePositionsData::resourcePositions);
    }
};

}  // namespace Orvanta::Portivo
