#pragma once
// Quadratic and cubic Bézier curves by repeated linear interpolation; t is clamped to [0, 1].
// Used by flying cargo items and money bills.

#include "engine/core/math.h"

namespace Orvanta {

struct Bezier {
    static engine::Vector3 EvaluateQuadratic(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                                             float t) {
        t = engine::math::Clamp01(t);
        engine::Vector3 ab = engine::math::LerpUnclamped(a, b, t);
        engine::Vector3 bc = engine::math::LerpUnclamped(b, c, t);
        return engine::math::LerpUnclamped(ab, bc, t);
    }

    static engine::Vector3 EvaluateCubic(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                                         const engine::Vector3& d, float t) {
        t = engine::math::Clamp01(t);
        engine::Vector3 abc = EvaluateQuadratic(a, b, c, t);
        engine::Vector3 bcd = EvaluateQuadratic(b, c, d, t);
        return engine::math::LerpUnclamped(abc, bcd, t);
    }
};

}  // namespace Orvanta
