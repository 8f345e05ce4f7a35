#pragma once
// A curve of keyframes with tangents (cubic Hermite between keys), as authored for the stack's
// sway: {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...]}.
// Outside the first and last key the curve holds the end values; a curve with no keys is 0.

#include "engine/assets/reflection.h"

#include <vector>

namespace Orvanta::Portivo {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static void Reflect(engine::TypeBuilder<Keyframe>& t) {
        t.Field("time", &Keyframe::time)
            .Field("value", &Keyframe::value)
            .Field("inTangent", &Keyframe::inTangent)
            .Field("outTangent", &Keyframe::outTangent);
    }
};

struct AnimationCurve {
    std::vector<Keyframe> keys;  // by time; assets that hold curves sort them when they load

    float Evaluate(float time) const;

    // Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float value);

    static void Reflect(engine::TypeBuilder<AnimationCurve>& t) { t.Field("keys", &AnimationCurve::keys); }
};

}  // namespace Orvanta::Portivo
