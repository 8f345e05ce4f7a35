#pragma once
// One seeded generator for the whole run (--seed), so a run can be repeated exactly.

#include "engine/core/math.h"

#include <array>
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(uint32_t seed);
    static uint32_t seed();
    // Uniform in [a, b], both ends included.
    static float Range(float a, float b);
    // Uniform in [a, b), b excluded; returns a when b <= a.
    static int Range(int a, int b);
    // Uniform in [0, 1].
    static float value();
    // Uniform inside the unit disc.
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static uint32_t NextUInt();
    // The generator's whole state folded into one number, for replay checkpoints; draws nothing.
    static uint64_t StateFingerprint();
    // The generator's whole state, to carry on a run's draws elsewhere (a replay that starts
    // mid-run). An all-zero state is no state and is ignored.
    static std::array<uint32_t, 4> GetState();
    static void SetState(const std::array<uint32_t, 4>& state);
};

}  // namespace engine
