/*
 * Simulates particle systems on the CPU and turns their particles into billboards. Enabled systems
 * sit in one list shared by all worlds, and one hook per world steps that world's systems after
 * LateUpdate. Each step ages and moves the living particles, spawns new ones from the rate and the
 * bursts, then rewrites the billboards. Living particles fill the first count slots of a pool
 * sized by maxParticles, and billboards run parallel to it.
 */
#include "engine/particles/particle_system.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// One hook serves all systems of a world; systems counts them, and the hook is removed when it
// reaches zero.
struct WorldHook {
    World* world;
    int hookId;
    int systems;
};

std::vector<ParticleSystem*>& Live() {
    static std::vector<ParticleSystem*> live;
    return live;
}

std::vector<WorldHook>& Hooks() {
    static std::vector<WorldHook> hooks;
    return hooks;
}

// Particles draw from their own generator so that adding an effect never shifts the game's
// random sequence; seeds still follow the run's seed and creation order.
uint32_t NextSeed() {
    static uint32_t created = 0;
    uint32_t x = Random::seed() ^ (0x9E3779B9u * ++created);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    // The xorshift in NextFloat would stay at zero forever if it started there.
    return x ? x : 1u;
}

// Keeps the cycle loop in Simulate moving forward even if settings hold a duration of zero.
constexpr float MIN_DURATION = 0.001f;
// Keeps age / lifetime from dividing by zero.
constexpr float MIN_LIFETIME = 0.0001f;

}  // namespace

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("preset", &ParticleSystem::preset)
        .Field("settings", &ParticleSystem::settings)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
}

ParticleSystem::~ParticleSystem() { Unregister(); }

// Copies the preset over the inline settings, so this system does not follow later edits to the
// preset. A preset was already sanitised when it loaded; inline settings are sanitised here.
void ParticleSystem::Awake() {
    rng = NextSeed();
    if (preset)
        settings = static_cast<const ParticleSettings&>(*preset);
    else
        settings.Sanitise(gameObject().name + ": ParticleSystem");
    Reserve();
}

void ParticleSystem::OnEnable() {
    Register();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
    Clear();
    Unregister();
}

void ParticleSystem::OnDestroy() { Unregister(); }

// Does nothing before Awake or when already registered, so a system is listed and counted once.
void ParticleSystem::Register() {
    if (registered || !awoken()) return;
    registered = true;
    hostWorld = &world();
    Live().push_back(this);
    for (WorldHook& h : Hooks())
        if (h.world == hostWorld) {
            ++h.systems;
            return;
        }
    World* w = hostWorld;
    // The hook captures the world and not this system, since it must outlive whichever system
    // happened to create it.
    int id = w->AddPhaseHook(Phase::PostLateUpdate, [w] { SimulateWorld(*w); });
    Hooks().push_back({w, id, 1});
}

// Reached from OnDisable, OnDestroy and the destructor; the registered flag makes repeated calls
// harmless to the count.
void ParticleSystem::Unregister() {
    if (!registered) return;
    registered = false;
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    auto& hooks = Hooks();
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].world != hostWorld) continue;
        if (--hooks[i].systems == 0) {
            hostWorld->RemovePhaseHook(hooks[i].hookId);
            hooks.erase(hooks.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
    }
    hostWorld = nullptr;
}

const std::vector<ParticleSystem*>& ParticleSystem::LiveSystems() { return Live(); }

void ParticleSystem::SimulateWorld(World& w) {
    const auto& live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        ParticleSystem* s = live[i];
        if (s->hostWorld == &w) s->Simulate(s->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
}

// Living particles keep the speed, size and lifetime they drew at birth, but the curves over
// lifetime apply to them from the next billboard write.
void ParticleSystem::SetSettings(const ParticleSettings& s) {
    settings = s;
    settings.Sanitise(awoken() ? gameObject().name + ": ParticleSystem" : std::string("ParticleSystem"));
    Reserve();
}

// Passing null only forgets the preset; the current settings stay in force.
void ParticleSystem::ApplyPreset(const ParticlePreset* p) {
    preset = p;
    if (p) SetSettings(*p);
}

// Resizes both arrays together. Going from 100 slots to 40 with 70 alive leaves 40, and those cut
// are simply the last in the pool, not the oldest.
void ParticleSystem::Reserve() {
    const size_t n = static_cast<size_t>(std::clamp(settings.maxParticles, 1, ParticleSettings::MAX_PARTICLES_LIMIT));
    if (pool.size() == n) return;
    pool.resize(n);
    billboards.resize(n);
    count = std::min(count, static_cast<int>(n));
}

// Does nothing while emitting. Otherwise it starts a fresh cycle, and particles left from an
// earlier run live on.
void ParticleSystem::Play() {
    if (emitting) return;
    Reserve();
    playing = true;
    emitting = true;
    cycleTime = 0.0f;
    emitCredit = 0.0f;
}

// Ends emission only; Simulate goes on ageing the living particles until they die or Clear is
// called.
void ParticleSystem::Stop() {
    playing = false;
    emitting = false;
}

void ParticleSystem::Clear() { count = 0; }

float ParticleSystem::NextFloat() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 to 16777215 /
    // 16777216 and never reaches 1.
    return static_cast<float>(rng >> 8) * (1.0f / 16777216.0f);
}

// Works whether or not the system is playing, and refreshes the billboards at once instead of
// waiting for the next step.
void ParticleSystem::Emit(int n) {
    Reserve();
    Spawn(n);
    WriteBillboards();
}

void ParticleSystem::Spawn(int n) {
    if (n <= 0 || count >= static_cast<int>(pool.size())) return;
    const Transform& t = transform();
    const glm::mat4& toWorld = t.localToWorldMatrix();
    const Quaternion rotation = t.rotation();
    for (int i = 0; i < n && count < static_cast<int>(pool.size()); ++i) SpawnOne(toWorld, rotation);
}

// Each property takes its own draw, so adding or reordering NextFloat calls changes how an effect
// looks for a given seed.
void ParticleSystem::SpawnOne(const glm::mat4& toWorld, const Quaternion& rotation) {
    const ParticleSettings& s = settings;
    Vector3 point(0.0f), dir(0.0f, 1.0f, 0.0f);
    auto randomDirection = [this] {
        // Uniform on the sphere.
        float z = NextFloat() * 2.0f - 1.0f;
        float a = NextFloat() * 2.0f * math::PI;
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return Vector3(r * std::cos(a), z, r * std::sin(a));
    };
    switch (s.shape) {
        case ParticleShape::Point:
            dir = randomDirection();
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            dir = randomDirection();
            if (s.shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            // Volume grows with the cube of the radius, so the cube root spreads points evenly: a
            // draw of 0.125 lands at half the radius. Without it they would crowd the centre.
            point = dir * (s.radius * std::cbrt(NextFloat()));
            break;
        }
        case ParticleShape::Cone: {
            float a = NextFloat() * 2.0f * math::PI;
            // The square root does the same for the area of the disc: a draw of 0.25 gives half
            // the radius.
            float r = s.radius * std::sqrt(NextFloat());
            point = Vector3(r * std::cos(a), 0.0f, r * std::sin(a));
            // Uniform over the spherical cap of the half-angle.
            float cosMax = std::cos(glm::radians(std::clamp(s.angle, 0.0f, 90.0f)));
            float cosT = 1.0f - NextFloat() * (1.0f - cosMax);
            float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
            float b = NextFloat() * 2.0f * math::PI;
            dir = Vector3(sinT * std::cos(b), cosT, sinT * std::sin(b));
            break;
        }
        case ParticleShape::Box:
            point = (Vector3(NextFloat(), NextFloat(), NextFloat()) - 0.5f) * s.boxSize;
            break;
    }
    Particle& p = pool[static_cast<size_t>(count++)];
    const float speed = s.startSpeed.Lerp(NextFloat());
    if (s.simulationSpace == ParticleSpace::World) {
        p.position = Vector3(toWorld * glm::vec4(point, 1.0f));
        // Only the rotation is applied, so the transform's scale moves the birth point but does
        // not change the speed.
        p.velocity = rotation * dir * speed;
    } else {
        p.position = point;
        p.velocity = dir * speed;
    }
    p.age = 0.0f;
    p.lifetime = std::max(MIN_LIFETIME, s.startLifetime.Lerp(NextFloat()));
    p.size = s.startSize.Lerp(NextFloat());
    p.rotation = s.startRotation.Lerp(NextFloat());
    p.angularVelocity = s.angularVelocity.Lerp(NextFloat());
    p.color = glm::mix(s.startColor.min, s.startColor.max, NextFloat());
}

// The interval includes from and excludes to, so a burst on the border between two steps fires
// once. One timed at or after the duration never fires.
void ParticleSystem::FireBursts(float from, float to) {
    for (const ParticleBurst& b : settings.bursts)
        if (b.time >= from && b.time < to) Spawn(b.count);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that a NaN step becomes zero as well as a negative one.
    if (!(dt > 0.0f)) dt = 0.0f;
    if (static_cast<int>(pool.size()) != std::clamp(settings.maxParticles, 1, ParticleSettings::MAX_PARTICLES_LIMIT)) Reserve();
    const ParticleSettings& s = settings;

    const Vector3 gravity =
        s.simulationSpace == ParticleSpace::Local ? transform().InverseTransformDirection(s.gravity) : s.gravity;
    // Stops at zero so that strong drag or a long step halts a particle instead of reversing it. A
    // drag of 2 with dt 0.1 keeps 0.8 of the speed.
    const float keep = std::max(0.0f, 1.0f - s.drag * dt);
    for (int i = 0; i < count;) {
        Particle& p = pool[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Fills the gap with the last living particle. The index stays put, because that
            // particle has not been stepped yet this frame.
            p = pool[static_cast<size_t>(--count)];
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        ++i;
    }

    if (emitting) {
        const float duration = std::max(MIN_DURATION, s.duration);
        float from = cycleTime, to = cycleTime + dt;
        // A one-shot system earns credit only up to its end: with duration 1, cycleTime 0.9 and dt
        // 0.25, just 0.1 seconds count.
        const float emitTime = s.looping ? dt : std::clamp(duration - from, 0.0f, dt);
        emitCredit += std::max(0.0f, s.rateOverTime) * emitTime;
        // More than fits is dropped anyway; the cap also keeps a huge rate from overflowing.
        emitCredit = std::min(emitCredit, static_cast<float>(pool.size()) + 1.0f);
        const int n = static_cast<int>(emitCredit);
        // The fraction is carried over, so low rates stay accurate. At 10 per second and dt 0.25,
        // 2.5 gives 2 particles, and the next step has 3.0 and gives 3.
        emitCredit -= static_cast<float>(n);
        Spawn(n);
        // Runs once for each cycle end passed. When looping with duration 1, going from 0.9 to
        // 1.15 fires bursts in 0.9 to 1, then in 0 to 0.15 after the loop.
        while (emitting && to >= duration) {
            FireBursts(from, duration);
            if (!s.looping) {
                emitting = false;
                to = duration;
            } else {
                from = 0.0f;
                to -= duration;
            }
        }
        if (emitting) FireBursts(from, to);
        cycleTime = to;
    }
    // After emission ends by itself, playing stays true until the last particle has died.
    if (playing && !emitting && count == 0) playing = false;
    WriteBillboards();
}

// Local particles are moved to world space here on each write, which is what makes them follow the
// transform. Entries from count onwards are left stale.
void ParticleSystem::WriteBillboards() {
    const ParticleSettings& s = settings;
    const bool local = s.simulationSpace == ParticleSpace::Local;
    const glm::mat4 toWorld = local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
    for (int i = 0; i < count; ++i) {
        const Particle& p = pool[static_cast<size_t>(i)];
        const float t = p.age / p.lifetime;
        ParticleBillboard& b = billboards[static_cast<size_t>(i)];
        b.position = local ? Vector3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
        b.size = p.size * ParticleSettings::Evaluate(s.sizeOverLifetime, t);
        b.color = p.color * ParticleSettings::Evaluate(s.colorOverLifetime, t);
        b.rotation = p.rotation;
    }
}

}  // namespace engine
