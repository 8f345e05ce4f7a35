#pragma once
// Money icons that fly in arcs from the character into the zone it is paying: one icon per
// payment step, homing onto the zone even if it moves. A plain list walked once per frame; the
// icons come from the currency's pool and go back to it by being switched off.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/tween/ui_tweens.h"
#include "game/player/player_seams.h"

#include <vector>

namespace Orvanta::Portivo {

struct CurrencyParticleCase {
    engine::Ref<engine::GameObject> particle;
    engine::Vector3 spawnPoint{0.0f};
    engine::Vector3 key1{0.0f};  // the control point, from spawnPoint
    engine::Quaternion startRotation{1, 0, 0, 0};
    engine::Quaternion angularSpeed{1, 0, 0, 0};  // the rotation at the end of the flight
    engine::Ref<engine::GameObject> target;  // read through its transform every frame
    float duration = 0.0f;
    float time = 0.0f;
};

class CurrencyParticleSystem : public engine::Component, public ICurrencyParticleSpawner {
public:
    static constexpr float SIDE_DISTANCE = 5.0f;            // the arc's control point, sideways
    static constexpr float MIN_RISE = 3.0f, MAX_RISE = 7.0f;
    static constexpr float SECONDS_PER_UNIT = 0.5f;

    EaseCurve scaleCurve;  // the icon's scale over the flight's eased progress
    std::vector<CurrencyParticleCase> particles;

    void SpawnParticle(CurrencyType type, engine::Vector3 spawnPoint, engine::Transform& target) override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<CurrencyParticleSystem>& t);
};

// Registers the component with the asset loader. Harmless to call again.
void RegisterEffectsTypes();

}  // namespace Orvanta::Portivo
