/*
 * Lists the particle settings for loading, forces them into their limits, evaluates the curves
 * over a particle's age and reads the two range types from JSON. Reading checks only the form of a
 * value; Sanitise then repairs its range and order. Evaluate relies on that repair, because it
 * expects keys in time order.
 */
#include "engine/particles/particle_settings.h"

#include "engine/core/log.h"

#include <algorithm>

namespace engine {

// ParticlePreset inherits this list, so a field added here can be set both inline on a component
// and in a shared preset.
void ParticleSettings::Reflect(TypeBuilder<ParticleSettings>& t) {
    using S = ParticleSettings;
    t.Field("duration", &S::duration)
        .Field("looping", &S::looping)
        .Field("maxParticles", &S::maxParticles)
        .Field("rateOverTime", &S::rateOverTime)
        .Field("bursts", &S::bursts)
        .Field("startLifetime", &S::startLifetime)
        .Field("startSpeed", &S::startSpeed)
        .Field("startSize", &S::startSize)
        .Field("startRotation", &S::startRotation)
        .Field("angularVelocity", &S::angularVelocity)
        .Field("startColor", &S::startColor)
        .Field("gravity", &S::gravity)
        .Field("drag", &S::drag)
        .Field("shape", &S::shape)
        .Field("radius", &S::radius)
        .Field("angle", &S::angle)
        .Field("boxSize", &S::boxSize)
        .Field("simulationSpace", &S::simulationSpace)
        .Field("sizeOverLifetime", &S::sizeOverLifetime)
        .Field("colorOverLifetime", &S::colorOverLifetime)
        .Field("sprite", &S::sprite)
        .Field("blend", &S::blend);
}

namespace {

// Carries the log prefix and the running count of changes through one Sanitise call.
struct Fixer {
    std::string_view where;
    int changes = 0;
    void Min(float& v, float lo, const char* field, bool inclusive = true) {
        // The test asks whether the value is good rather than bad, so a NaN fails it and is
        // replaced too.
        if (inclusive ? v >= lo : v > lo) return;
        Log::ErrorF("{}: {} must be {} {} (was {})", where, field, inclusive ? "at least" : "more than", lo, v);
        // An exclusive limit cannot be used as the new value itself. A duration of 0 with lo 0
        // becomes 0.001, while an inclusive rateOverTime of -5 becomes 0.
        v = inclusive ? lo : std::max(lo, 0.001f);
        ++changes;
    }
    // Swaps reversed ends first and then applies the floor to each. With a floor of 0, {2, -1}
    // becomes {-1, 2} and then {0, 2}, which counts as two changes.
    void Range(ParticleRange& r, float lo, const char* field, bool inclusive = true) {
        if (r.min > r.max) {
            Log::ErrorF("{}: {} has min {} above max {}", where, field, r.min, r.max);
            std::swap(r.min, r.max);
            ++changes;
        }
        Min(r.min, lo, field, inclusive);
        Min(r.max, lo, field, inclusive);
    }
};

}  // namespace

int ParticleSettings::Sanitise(std::string_view where) {
    Fixer f{where};
    f.Min(duration, 0.0f, "duration", false);
    if (maxParticles < 1 || maxParticles > MAX_PARTICLES_LIMIT) {
        Log::ErrorF("{}: maxParticles must be 1..{} (was {})", where, MAX_PARTICLES_LIMIT, maxParticles);
        // ParticleSystem allocates this many slots up front, so the upper limit also bounds its
        // memory.
        maxParticles = std::clamp(maxParticles, 1, MAX_PARTICLES_LIMIT);
        ++f.changes;
    }
    f.Min(rateOverTime, 0.0f, "rateOverTime");
    for (ParticleBurst& b : bursts) {
        if (b.count < 0) {
            Log::ErrorF("{}: a burst count must be at least 0 (was {})", where, b.count);
            b.count = 0;
            ++f.changes;
        }
        f.Min(b.time, 0.0f, "a burst time");
    }
    f.Range(startLifetime, 0.0f, "startLifetime", false);
    // Negative speeds are valid. The floor is so far down that for ordinary values this call only
    // puts min and max in order.
    f.Range(startSpeed, -1e9f, "startSpeed");
    f.Range(startSize, 0.0f, "startSize");
    f.Range(startRotation, -1e9f, "startRotation");
    f.Range(angularVelocity, -1e9f, "angularVelocity");
    f.Min(drag, 0.0f, "drag");
    f.Min(radius, 0.0f, "radius");
    if (angle < 0.0f || angle > 90.0f) {
        Log::ErrorF("{}: angle must be 0..90 (was {})", where, angle);
        angle = std::clamp(angle, 0.0f, 90.0f);
        ++f.changes;
    }
    // Compares with a strict less-than, so keys sharing a time count as sorted; the stable sorts
    // below likewise keep such keys in their listed order.
    auto sorted = [](const auto& keys) {
        return std::is_sorted(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    };
    if (!sorted(sizeOverLifetime)) {
        Log::ErrorF("{}: sizeOverLifetime keys are not in time order; sorted", where);
        std::stable_sort(sizeOverLifetime.begin(), sizeOverLifetime.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        ++f.changes;
    }
    if (!sorted(colorOverLifetime)) {
        Log::ErrorF("{}: colorOverLifetime keys are not in time order; sorted", where);
        std::stable_sort(colorOverLifetime.begin(), colorOverLifetime.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        ++f.changes;
    }
    // Bursts may be listed in any order; only the simulation wants them sorted.
    if (!sorted(bursts)) std::stable_sort(bursts.begin(), bursts.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    // Sorting the bursts is neither logged nor counted, so 0 can be returned although their order
    // changed.
    return f.changes;
}

namespace {
// Interpolates linearly between neighbouring keys and holds the end values outside them. With keys
// (0, 1) and (1, 0), t = 0.25 gives 1 + (0 - 1) * 0.25 = 0.75.
template <typename Key, typename Value, typename Get>
Value EvaluateKeys(const std::vector<Key>& keys, float t, Value none, Get get) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        // Stops at the first key not before t. Two keys with the same time therefore make a step:
        // at exactly that time the first one's value is returned, just after it the second one's.
        if (t > keys[i].time) continue;
        float span = keys[i].time - keys[i - 1].time;
        float u = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
        return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * u;
    }
    return get(keys.back());
}
}  // namespace

float ParticleSettings::Evaluate(const std::vector<ParticleFloatKey>& keys, float t) {
    return EvaluateKeys(keys, t, 1.0f, [](const ParticleFloatKey& k) { return k.value; });
}

Color ParticleSettings::Evaluate(const std::vector<ParticleColorKey>& keys, float t) {
    return EvaluateKeys(keys, t, Color(1.0f), [](const ParticleColorKey& k) { return k.color; });
}

// Accepts 0.15 as a constant and [3, 6] as min 3, max 6. A reversed pair is accepted here and
// swapped later by Sanitise; on failure out is left unchanged.
bool FieldCodec<ParticleRange>::Read(const Json& j, ParticleRange& out, LoadContext& ctx) {
    float a = 0, b = 0;
    if (NumberFits(j, a)) {
        out = ParticleRange(a);
        return true;
    }
    if (j.is_array() && j.size() == 2 && NumberFits(j[0], a) && NumberFits(j[1], b)) {
        out = ParticleRange(a, b);
        return true;
    }
    ctx.Error("expected a number or [min, max]: " + ExpectedNumber<float>());
    return false;
}

// A two-element array whose first element is a number is not taken as a pair but passed on to the
// colour codec. The result is stored only once everything has been read.
bool FieldCodec<ColorRange>::Read(const Json& j, ColorRange& out, LoadContext& ctx) {
    // [c1, c2] with c1 and c2 colours; anything else is read as one colour.
    if (j.is_array() && j.size() == 2 && !j[0].is_number()) {
        Color a = out.min, b = out.max;
        ctx.Push(size_t{0});
        bool ok = FieldCodec<Color>::Read(j[0], a, ctx);
        ctx.Pop();
        ctx.Push(size_t{1});
        // The read stands before "&& ok" so that the second colour is still read, and its errors
        // reported, when the first has failed.
        ok = FieldCodec<Color>::Read(j[1], b, ctx) && ok;
        ctx.Pop();
        if (ok) out = ColorRange(a, b);
        return ok;
    }
    Color c = out.min;
    if (!FieldCodec<Color>::Read(j, c, ctx)) return false;
    out = ColorRange(c);
    return true;
}

}  // namespace engine
