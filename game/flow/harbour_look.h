#pragma once
// Each harbour has its own time of day: sky, sun, ambient light and sea colours come from a
// look asset per level (index = level index; levels past the list keep the last look), and its
// own scenery round the play area (warehouses, cranes, boats in that harbour's paint). The game
// controller applies the look of the level it is about to build, while the screen is hidden for
// the level change.

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace engine {
class Camera;
class Light;
class WaterSurface;
}  // namespace engine

namespace Orvanta::Portivo {

class HarbourLookSettings : public engine::Asset {
public:
    engine::Color skyColor{0.62f, 0.84f, 0.95f, 1.0f};  // the camera's clear colour and the fog's horizon
    engine::Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float sunIntensity = 1.0f;
    engine::Vector3 sunRotation{50.0f, -35.0f, 0.0f};  // Euler degrees: a lower sun casts longer shadows
    engine::Color ambientSkyColor{0.62f, 0.72f, 0.85f, 1.0f};
    engine::Color ambientGroundColor{0.42f, 0.4f, 0.36f, 1.0f};
    engine::Color shallowColor{0.3f, 0.78f, 0.85f, 1.0f};
    engine::Color deepColor{0.1f, 0.45f, 0.7f, 1.0f};
    engine::Color foamColor{0.95f, 0.98f, 1.0f, 1.0f};
    const engine::Template* scenery = nullptr;  // built under the look's object; none when unset
    // What moves round the harbour (boats, gulls), apart from the scenery so that the scenery
    // can be merged into static batches; built beside it.
    const engine::Template* traffic = nullptr;

    static void Reflect(engine::TypeBuilder<HarbourLookSettings>& t);
};

class HarbourLookBehavior : public engine::Component {
public:
    std::vector<HarbourLookSettings*> looks;
    engine::Camera* mainCamera = nullptr;
    engine::Light* sun = nullptr;
    engine::WaterSurface* sea = nullptr;

    // The look of level `levelId` (zero-based); nothing when there are no looks.
    void Apply(int levelId);
    const HarbourLookSettings* LookOf(int levelId) const;
    int AppliedLevel() const { return applied; }
    // The scenery and the traffic of the applied look (null when it has none).
    engine::GameObject* Scenery() const { return sceneryObject; }
    engine::GameObject* Traffic() const { return trafficObject; }

    static void Reflect(engine::TypeBuilder<HarbourLookBehavior>& t);

private:
    int applied = -1;
    const engine::Template* sceneryShown = nullptr;
    engine::GameObject* sceneryObject = nullptr;
    const engine::Template* trafficShown = nullptr;
    engine::GameObject* trafficObject = nullptr;
};

}  // namespace Orvanta::Portivo
