/*
 * Draws all its random values from one process-wide generator, so a seed or a saved state fixes
 * what follows. Adding, removing or reordering draws changes the later values, while reading the
 * seed, state or fingerprint does not.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {
namespace {

// xoshiro128** : small, fast, and the same sequence on every platform.
struct Xoshiro {
    uint32_t s[4];
    uint32_t seed;
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    void Seed(uint32_t v) {
        seed = v;
        uint64_t z = v + 0x9E3779B97F4A7C15ull;
        for (auto& w : s) {
            z += 0x9E3779B97F4A7C15ull;
            uint64_t x = z;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            w = static_cast<uint32_t>((x ^ (x >> 31)) >> 16);
        }
        // From an all-zero state Next would return 0 forever.
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    }
    uint32_t Next() {
        uint32_t result = Rotl(s[1] * 5, 7) * 9;
        uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

Xoshiro& Gen() {
    static Xoshiro g = [] {
        Xoshiro x{};
        x.Seed(12345);
        return x;
    }();
    return g;
}

}  // namespace

void Random::InitState(uint32_t seed) { Gen().Seed(seed); }
uint32_t Random::seed() { return Gen().seed; }
uint32_t Random::NextUInt() { return Gen().Next(); }

std::array<uint32_t, 4> Random::GetState() {
    const auto& s = Gen().s;
    return {s[0], s[1], s[2], s[3]};
}

void Random::SetState(const std::array<uint32_t, 4>& state) {
    if (state == std::array<uint32_t, 4>{}) return;
    for (size_t i = 0; i < 4; ++i) Gen().s[i] = state[i];
}

uint64_t Random::StateFingerprint() {
    const auto& s = Gen().s;
    return (uint64_t(s[0]) << 32 | s[1]) ^ ((uint64_t(s[2]) << 32 | s[3]) * 0x9e3779b97f4a7c15ull);
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(Gen().Next() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

int Random::Range(int a, int b) {
    // An empty range draws nothing, so the sequence stays where it was.
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Scales the draw to the span: for 1 and 7 the span is 6, so a draw of 2^31 gives 3 and
    // returns 4, and the largest draw gives 5 and returns 6.
    return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(Gen().Next()) * span) >> 32));
}

Vector2 Random::insideUnitCircle() {
    float angle = value() * 2.0f * math::PI;
    // The square root spreads points evenly by area: a quarter of them fall within radius 0.5,
    // which holds a quarter of the disc.
    float r = std::sqrt(value());
    return {std::cos(angle) * r, std::sin(angle) * r};
}

Vector3 Random::insideUnitSphere() {
    // Retries until a point of the cube lies within the ball, so the number of draws varies, in
    // steps of three.
    for (;;) {
        Vector3 v(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

}  // namespace engine
