/*
 * Flies currency icons through the world to a target along a curve. SpawnParticle takes an icon
 * from the currency's pool and records its path, rotations and flight time; Update then moves
 * every recorded icon each frame and drops those whose time is up or whose target is gone.
 * Switching an icon off ends its flight, and OnDisable does so for all that are still in the air.
 */
#include "game/effects/currency_particle_system.h"
#include "game/effects/currency_cloud_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/core/bezier.h"
#include "framework/currency/currencies_controller.h"
#include "framework/pool/pool.h"
#include "framework/tween/ease.h"

#include <cmath>

namespace Orvanta::Portivo {

namespace {

// Turns by up to 180 degrees about x and y: a random point of (0.5, -0.5) gives 90 and -90.
engine::Quaternion RandomTumble() {
    const engine::Vector2 p = engine::Random::insideUnitCircle();
    return engine::math::Euler(180.0f * p.x, 180.0f * p.y, 0.0f);
}

}  // namespace

void CurrencyParticleSystem::Reflect(engine::TypeBuilder<CurrencyParticleSystem>& t) {
    t.Field("scaleCurve", &CurrencyParticleSystem::scaleCurve);
}

void CurrencyParticleSystem::SpawnParticle(CurrencyType type, engine::Vector3 spawnPoint, engine::Transform& target) {
    Currency* currency = CurrenciesController::GetCurrency(type);
    Pool* pool = currency ? currency->GetPool() : nullptr;
    engine::GameObject* icon = pool ? pool->GetPooledObject(true) : nullptr;
    // A missing currency, pool or icon means that nothing is spawned, without a message.
    if (!icon) return;
    CurrencyParticleCase c;
    c.particle = icon;
    c.spawnPoint = spawnPoint;
    const float angle = engine::Random::Range(0.0f, 360.0f) * engine::math::Deg2Rad;
    // An offset from the spawn point to the curve's middle control point: SIDE_DISTANCE to a
    // random side, and up by a random rise. At 90 degrees the sideways part lies wholly along z.
    c.key1 = engine::Vector3(SIDE_DISTANCE * std::cos(angle), engine::Random::Range(MIN_RISE, MAX_RISE),
                             SIDE_DISTANCE * std::sin(angle));
    c.startRotation = RandomTumble();
    // Update uses this as the rotation at the end of the flight, not as a speed.
    c.angularSpeed = RandomTumble();
    c.target = &target.gameObject();
    // Set once from the distance at spawn, so a target that moves later bends the path but doesn't
    // change the time.
    c.duration = SECONDS_PER_UNIT * engine::math::Distance(spawnPoint, target.position());
    icon->transform().SetPositionAndRotation(spawnPoint, c.startRotation);
    icon->transform().SetLocalScale(scaleCurve.Evaluate(0.0f));
    particles.push_back(c);
}

void CurrencyParticleSystem::Update() {
    const float dt = engine::Time::deltaTime;
    for (size_t i = 0; i < particles.size();) {
        CurrencyParticleCase& c = particles[i];
        c.time += dt;
        engine::GameObject* icon = c.particle.Get();
        engine::GameObject* targetObject = c.target.Get();
        engine::Transform* target = targetObject ? &targetObject->transform() : nullptr;
        if (!icon || !target || c.time > c.duration) {
            if (icon) icon->SetActive(false);
            // The next case slides into this place, so the index stays as it is. The reference c
            // is no longer valid after this.
            particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float t = Ease::Interpolate(c.time / c.duration, Ease::Type::SineInOut);
        engine::Transform& tr = icon->transform();
        tr.SetLocalScale(scaleCurve.Evaluate(t));
        // The target's position is read anew each frame, so the curve ends where the target is
        // now.
        tr.SetPositionAndRotation(Bezier::EvaluateQuadratic(c.spawnPoint, c.spawnPoint + c.key1, target->position(), t),
                                  engine::math::NLerpUnclamped(c.startRotation, c.angularSpeed, t));
        ++i;
    }
}

void CurrencyParticleSystem::OnDisable() {
    // Once the list is cleared nothing would move these icons, and they would hang in the air.
    for (CurrencyParticleCase& c : particles)
        if (engine::GameObject* icon = c.particle.Get()) icon->SetActive(false);
    particles.clear();
}

void RegisterEffectsTypes() {
    engine::ComponentRegistry::Register<CurrencyParticleSystem>("CurrencyParticleSystem");
    RegisterCurrencyCloudTypes();
}

}  // namespace Orvanta::Portivo
