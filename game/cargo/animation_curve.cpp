/*
 * Evaluates keyframed curves and builds simple ones. Evaluate finds the pair of keys around a time
 * and blends their values and tangents, which relies on the keys being in ascending time order.
 */
#include "game/cargo/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    // Written as a negated comparison so that a NaN time also lands here and gives the first
    // value.
    if (keys.size() == 1 || !(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Keys are few (a handful per curve); a linear search beats anything cleverer here.
    size_t i = 1;
    while (i < keys.size() && keys[i].time < time) ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float t = (time - a.time) / span;
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are slopes per unit of time, so they are scaled by span. Linear(0, 0, 2, 10) has
    // slope 5; at time 0.5, t is 0.25 and the terms 1.40625 + 1.5625 - 0.46875 give 2.5.
    const float v = h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
    // An infinite tangent makes the sum non-finite; the segment then holds its left key's value,
    // like a step.
    return std::isfinite(v) ? v : a.value;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so the slope falls back to flat.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    AnimationCurve c;
    c.keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
    return c;
}

AnimationCurve AnimationCurve::Constant(float value) {
    AnimationCurve c;
    c.keys = {{0.0f, value, 0.0f, 0.0f}};
    return c;
}

}  // namespace Orvanta::Portivo
