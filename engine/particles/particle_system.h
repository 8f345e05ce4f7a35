#pragma once
// A CPU particle system on a scene object. Simulated once a frame after LateUpdate
// (Phase::PostLateUpdate, so it sees final transforms), headless too; drawn by the renderer from
// LiveSystems() / particles(). Storage is sized to maxParticles when settings change; a frame
// never allocates.
//
// Play        starts a cycle (nothing if already playing); particles already alive stay.
// Stop        stops emitting; live particles finish their lives. isPlaying turns false at once.
// Clear       removes every live particle; emission is unchanged.
// A non-looping system stops emitting after `duration` and stops playing when its last particle
// dies. Deactivating the object stops and clears it; activating it plays again if playOnAwake.
//
// Authored fields: "preset" (a ParticlePreset path; its settings replace "settings" on Awake),
// "settings" (inline ParticleSettings), "playOnAwake", "useUnscaledTime".

#include "engine/core/component.h"
#include "engine/particles/particle_settings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class World;

// One particle as the renderer draws it: a camera-facing quad.
struct ParticleBillboard {
    Vector3 position;  // world
    float size;        // width and height in metres
    Color color;       // rgba, straight alpha
    float rotation;    // degrees around the view axis
};

class ParticleSystem : public Component {
public:
    const ParticlePreset* preset = nullptr;
    ParticleSettings settings;
    bool playOnAwake = true;
    bool useUnscaledTime = false;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    void Play();
    void Stop();
    void Clear();
    // Emits count particles now (also when not playing), as far as maxParticles allows.
    void Emit(int count);

    bool isPlaying() const { return playing; }
    bool isEmitting() const { return emitting; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing || count > 0; }
    int particleCount() const { return count; }
    float time() const { return cycleTime; }  // seconds into the current cycle

    // Replaces the settings (limits enforced and logged) and resizes storage if needed.
    void SetSettings(const ParticleSettings& s);
    void ApplyPreset(const ParticlePreset* p);

    // The live particles, updated each simulated frame.
    std::span<const ParticleBillboard> particles() const { return {billboards.data(), static_cast<size_t>(count)}; }

    // Systems that are active and enabled, in every world (check world() when drawing one).
    static const std::vector<ParticleSystem*>& LiveSystems();
    // Advances every live system of `world` by its frame time; the world's frame hook calls it.
    static void SimulateWorld(World& world);

    // Advances this system by dt seconds (tests, tools).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~ParticleSystem() override;

private:
    struct Particle {
        Vector3 position;  // local or world, per simulationSpace
        Vector3 velocity;
        float age, lifetime;
        float size, rotation, angularVelocity;
        Color color;
    };

    void Reserve();
    void Spawn(int n);
    void SpawnOne(const glm::mat4& toWorld, const Quaternion& rotation);
    void FireBursts(float from, float to);
    void WriteBillboards();
    float NextFloat();  // [0, 1)
    void Register();
    void Unregister();

    std::vector<Particle> pool;
    std::vector<ParticleBillboard> billboards;
    int count = 0;
    bool playing = false;
    bool emitting = false;
    bool registered = false;
    float cycleTime = 0.0f;
    float emitCredit = 0.0f;
    uint32_t rng = 1;
    World* hostWorld = nullptr;
};

}  // namespace engine
