#pragma once
// What a particle system emits and how its particles move and fade. Authored inline on a
// ParticleSystem component or, shared, as a ParticlePreset data asset under assets/particles/:
//
//   {"type": "ParticlePreset", "fields": {
//       "duration": 1, "looping": false, "startLifetime": [0.6, 1.2], "startSpeed": [3, 6],
//       "startSize": 0.15, "startColor": ["#ff5a5a", "#5ad2ff"], "gravity": [0, -9.8, 0],
//       "bursts": [{"time": 0, "count": 40}], "shape": "Cone", "angle": 30,
//       "sizeOverLifetime": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}}
//
// Ranges are written as one number or [min, max]; each particle draws its own value.
// Units: seconds, metres, metres per second, degrees.

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/math.h"

#include <string_view>
#include <vector>

namespace engine {

// A uniform random range; min == max gives a constant.
struct ParticleRange {
    float min = 0.0f, max = 0.0f;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a range
    ParticleRange(float a, float b) : min(a), max(b) {}
    float Lerp(float t) const { return min + (max - min) * t; }
};

// Two colours to pick between per particle (one colour: both the same).
struct ColorRange {
    Color min{1, 1, 1, 1}, max{1, 1, 1, 1};
    ColorRange() = default;
    ColorRange(Color c) : min(c), max(c) {}  // NOLINT
    ColorRange(Color a, Color b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
    static void Reflect(TypeBuilder<ParticleBurst>& t) { t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count); }
};

// One key of a curve over a particle's normalised age (0 = born, 1 = dies).
struct ParticleFloatKey {
    float time = 0.0f;
    float value = 1.0f;
    static void Reflect(TypeBuilder<ParticleFloatKey>& t) { t.Field("time", &ParticleFloatKey::time).Field("value", &ParticleFloatKey::value); }
};
struct ParticleColorKey {
    float time = 0.0f;
    Color color{1, 1, 1, 1};
    static void Reflect(TypeBuilder<ParticleColorKey>& t) { t.Field("time", &ParticleColorKey::time).Field("color", &ParticleColorKey::color); }
};

// Where particles start and which way they go, in the system's local frame (+Y is "out").
enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box };
// Local: particles move with the system's transform. World: once born they stay in the world.
enum class ParticleSpace { Local, World };
// Hints for the renderer: the billboard's picture and blending.
enum class ParticleSprite { Soft, Disc, Square };
enum class ParticleBlend { Alpha, Additive };

template <>
struct EnumTraits<ParticleShape> {
    static constexpr std::string_view names[] = {"Point", "Sphere", "Hemisphere", "Cone", "Box"};
};
template <>
struct EnumTraits<ParticleSpace> {
    static constexpr std::string_view names[] = {"Local", "World"};
};
template <>
struct EnumTraits<ParticleSprite> {
    static constexpr std::string_view names[] = {"Soft", "Disc", "Square"};
};
template <>
struct EnumTraits<ParticleBlend> {
    static constexpr std::string_view names[] = {"Alpha", "Additive"};
};

struct ParticleSettings {
    static constexpr int MAX_PARTICLES_LIMIT = 10000;

    float duration = 1.0f;  // one emission cycle [Limit: > 0]
    bool looping = true;
    int maxParticles = 100;  // alive at once; more are not emitted [Limit: 1..MAX_PARTICLES_LIMIT]

    float rateOverTime = 10.0f;  // particles per second [Limit: >= 0]
    std::vector<ParticleBurst> bursts;

    ParticleRange startLifetime{1.0f};  // [Limit: > 0]
    ParticleRange startSpeed{1.0f};
    ParticleRange startSize{0.2f};       // billboard width [Limit: >= 0]
    ParticleRange startRotation{0.0f};   // around the view axis
    ParticleRange angularVelocity{0.0f};  // degrees per second
    ColorRange startColor;

    Vector3 gravity{0.0f, 0.0f, 0.0f};  // world acceleration
    float drag = 0.0f;                  // share of speed lost per second [Limit: >= 0]

    ParticleShape shape = ParticleShape::Cone;
    float radius = 0.1f;          // Sphere, Hemisphere, Cone base
    float angle = 25.0f;          // Cone half-angle [Limit: 0..90]
    Vector3 boxSize{1, 1, 1};     // Box

    ParticleSpace simulationSpace = ParticleSpace::Local;
    // Multipliers over normalised age; empty = 1 (white).
    std::vector<ParticleFloatKey> sizeOverLifetime;
    std::vector<ParticleColorKey> colorOverLifetime;

    ParticleSprite sprite = ParticleSprite::Soft;
    ParticleBlend blend = ParticleBlend::Alpha;

    static void Reflect(TypeBuilder<ParticleSettings>& t);

    // Puts every value into its limits; each value changed is logged as "WHERE: field ...".
    // Returns the number of values changed.
    int Sanitise(std::string_view where);

    static float Evaluate(const std::vector<ParticleFloatKey>& keys, float t);
    static Color Evaluate(const std::vector<ParticleColorKey>& keys, float t);
};

// A shared set of settings (assets/particles/*.json).
class ParticlePreset : public Asset, public ParticleSettings {
public:
    static void Reflect(TypeBuilder<ParticlePreset>& t) { t.Inherit<ParticleSettings>(); }
    void OnLoaded() override { Sanitise(path); }
};

template <>
struct FieldCodec<ParticleRange> {
    static bool Read(const Json& j, ParticleRange& out, LoadContext& ctx);
};
template <>
struct FieldCodec<ColorRange> {
    static bool Read(const Json& j, ColorRange& out, LoadContext& ctx);
};

}  // namespace engine
