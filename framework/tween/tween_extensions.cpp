/*
 * Animates a transform's scale, position or rotation, and starts those animations. An operation
 * takes a pooled tween, binds it to the transform, fills in its values and passes it to Start,
 * which puts it in a runner channel. From then on the runner drives it: Invoke works out the value
 * for the current moment and writes it to the transform, and DefaultComplete writes the final one.
 * The values have to be in place before Start, because the tween belongs to its channel from that
 * call on.
 */
#include "framework/tween/tween_extensions.h"

#include "framework/tween/tween.h"
#include "framework/tween/tween_cases.h"

#include <cmath>
#include <limits>

namespace Orvanta {

using engine::Vector3;
using engine::math::LerpUnclamped;

// ---- kinds ----

void TweenCaseScale::Invoke(float) { target->SetLocalScale(LerpUnclamped(startValue, resultValue, easeFunction(state))); }
// The goal is written directly, so the final scale is exact even if the easing does not return
// precisely 1 at the end.
void TweenCaseScale::DefaultComplete() { target->SetLocalScale(resultValue); }

// Turns overall progress back into seconds to choose the phase, then eases within that phase. With
// firstTime 0.2 and secondTime 0.3, delay is 0.5; state 0.7 gives elapsed 0.35, which is 0.15 into
// a second phase of 0.3, so secondEase receives 0.5.
void TweenCasePushScale::Invoke(float) {
    float elapsed = delay * state;
    if (elapsed <= firstTime) {
        // With a zero firstTime this branch is taken only while elapsed is 0; the guard then keeps
        // startValue instead of dividing 0 by 0.
        float t = firstTime > 0.0f ? engine::math::Clamp01(elapsed / firstTime) : 0.0f;
        target->SetLocalScale(LerpUnclamped(startValue, firstScale, firstEase(t)));
    } else {
        // The divisor is what delay leaves after firstTime, so if delay is changed after the
        // start, the second phase stretches or shrinks while the first keeps its length.
        float t = secondTime > 0.0f ? engine::math::Clamp01((elapsed - firstTime) / (delay - firstTime)) : 0.0f;
        target->SetLocalScale(LerpUnclamped(firstScale, secondScale, secondEase(t)));
    }
}
void TweenCasePushScale::DefaultComplete() { target->SetLocalScale(secondScale); }

// Runs on its own clock, totalTime, and not on state: DOPingPongScale sets so long a duration that
// state hardly leaves 0.
void TweenCasePingPongScale::Invoke(float deltaTime) {
    totalTime += deltaTime;
    // A period of zero cannot oscillate; hold the low end.
    if (!(halfPeriod > 0.0f)) {
        target->SetLocalScale(Vector3(minValue));
        return;
    }
    // Wraps the clock into one rise and fall. With halfPeriod 0.5, minValue 1 and maxValue 2, a
    // totalTime of 1.75 gives m = 0.75, halfway through the falling half, so linear easing yields
    // 2 - 0.5 = 1.5.
    float m = std::fmod(totalTime, 2.0f * halfPeriod);
    float s = m < halfPeriod ? minValue + (maxValue - minValue) * risingEase(m / halfPeriod)
                             : maxValue + (minValue - maxValue) * fallingEase((m - halfPeriod) / halfPeriod);
    target->SetLocalScale(Vector3(s));
}
void TweenCasePingPongScale::DefaultComplete() { target->SetLocalScale(Vector3(minValue)); }

void TweenCasePosition::Invoke(float) { target->SetPosition(LerpUnclamped(startValue, resultValue, easeFunction(state))); }
void TweenCasePosition::DefaultComplete() { target->SetPosition(resultValue); }

void TweenCaseLocalPosition::Invoke(float) {
    target->SetLocalPosition(LerpUnclamped(startValue, resultValue, easeFunction(state)));
}
void TweenCaseLocalPosition::DefaultComplete() { target->SetLocalPosition(resultValue); }

// Reads the position afresh on each call and replaces y alone, so other code can move x and z
// while the tween runs.
void TweenCasePositionY::Invoke(float) {
    Vector3 p = target->position();
    p.y = LerpUnclamped(startValue, resultValue, easeFunction(state));
    target->SetPosition(p);
}
void TweenCasePositionY::DefaultComplete() {
    Vector3 p = target->position();
    p.y = resultValue;
    target->SetPosition(p);
}

// Interpolates each angle as a plain number, with no wrap at 360: from 350 to 10 the halfway value
// is 180, the long way round.
void TweenCaseEulerRotation::Invoke(float) {
    target->SetEulerAngles(LerpUnclamped(startValue, resultValue, easeFunction(state)));
}
void TweenCaseEulerRotation::DefaultComplete() { target->SetEulerAngles(resultValue); }

// Normalised interpolation does not turn at a constant rate, so even linear easing gives a
// slightly uneven angular speed on wide turns.
void TweenCaseRotation::Invoke(float) {
    target->SetRotation(engine::math::NLerpUnclamped(startValue, resultValue, easeFunction(state)));
}
void TweenCaseRotation::DefaultComplete() { target->SetRotation(resultValue); }

// ---- operations ----

namespace {
// T has to offer SetTransform, as the kinds derived from TweenCaseTransform do. Null from NewCase
// is passed on, and the callers turn it into an empty handle.
template <typename T>
T* NewOn(engine::Transform& transform) {
    T* t = Tween::NewCase<T>();
    if (t) t->SetTransform(transform);
    return t;
}
// StartTween comes last because the type set before it decides the channel; a later SetType does
// not move the tween.
TweenHandle Start(TweenCase& t, float time, bool unscaledTime, TweenType tweenType) {
    return t.SetTime(time).SetUnscaledMode(unscaledTime).SetType(tweenType).StartTween();
}
}  // namespace

TweenHandle DOScale(engine::Transform& transform, const Vector3& resultValue, float time, bool unscaledTime,
                    TweenType tweenType) {
    auto* t = NewOn<TweenCaseScale>(transform);
    if (!t) return {};
    // Captured at the call and not at the first pass, so a scale set in between is overwritten.
    t->startValue = transform.localScale();
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOScale(engine::Transform& transform, float resultValue, float time, bool unscaledTime,
                    TweenType tweenType) {
    return DOScale(transform, Vector3(resultValue), time, unscaledTime, tweenType);
}

TweenHandle DOPushScale(engine::Transform& transform, const Vector3& firstScale, const Vector3& secondScale,
                        float firstTime, float secondTime, Ease::Type firstEase, Ease::Type secondEase,
                        bool unscaledTime, TweenType tweenType) {
    auto* t = NewOn<TweenCasePushScale>(transform);
    if (!t) return {};
    t->startValue = transform.localScale();
    t->firstScale = firstScale;
    t->secondScale = secondScale;
    t->firstTime = firstTime;
    t->secondTime = secondTime;
    t->firstEase = Ease::GetFunction(firstEase);
    t->secondEase = Ease::GetFunction(secondEase);
    // Invoke finds the second phase by subtracting firstTime from this sum.
    return Start(*t, firstTime + secondTime, unscaledTime, tweenType);
}

TweenHandle DOPushScale(engine::Transform& transform, float firstScale, float secondScale, float firstTime,
                        float secondTime, Ease::Type firstEase, Ease::Type secondEase, bool unscaledTime,
                        TweenType tweenType) {
    return DOPushScale(transform, Vector3(firstScale), Vector3(secondScale), firstTime, secondTime, firstEase,
                       secondEase, unscaledTime, tweenType);
}

// Does not read the current scale: the first pass puts the transform near minScale, whatever scale
// it had before.
TweenHandle DOPingPongScale(engine::Transform& transform, float minScale, float maxScale, float halfPeriod,
                            Ease::Type risingEase, Ease::Type fallingEase, bool unscaledTime) {
    auto* t = NewOn<TweenCasePingPongScale>(transform);
    if (!t) return {};
    t->minValue = minScale;
    t->maxValue = maxScale;
    t->halfPeriod = halfPeriod;
    // The object may be a reused one, and its Clear does not touch totalTime; without this the
    // oscillation would resume from the previous tween's clock.
    t->totalTime = 0.0f;
    t->risingEase = Ease::GetFunction(risingEase);
    t->fallingEase = Ease::GetFunction(fallingEase);
    // The largest float stands in for an endless duration, leaving Kill or Complete to end the
    // tween.
    return Start(*t, std::numeric_limits<float>::max(), unscaledTime, TweenType::Frame);
}

TweenHandle DOMove(engine::Transform& transform, const Vector3& resultValue, float time, bool unscaledTime,
                   TweenType tweenType) {
    auto* t = NewOn<TweenCasePosition>(transform);
    if (!t) return {};
    t->startValue = transform.position();
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOLocalMove(engine::Transform& transform, const Vector3& resultValue, float time, bool unscaledTime,
                        TweenType tweenType) {
    auto* t = NewOn<TweenCaseLocalPosition>(transform);
    if (!t) return {};
    t->startValue = transform.localPosition();
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOMoveY(engine::Transform& transform, float resultValue, float time, bool unscaledTime,
                    TweenType tweenType) {
    auto* t = NewOn<TweenCasePositionY>(transform);
    if (!t) return {};
    t->startValue = transform.position().y;
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DORotate(engine::Transform& transform, const Vector3& resultEuler, float time, bool unscaledTime,
                     TweenType tweenType) {
    auto* t = NewOn<TweenCaseEulerRotation>(transform);
    if (!t) return {};
    // The goal is reached from these angles by plain interpolation, so to turn from 350 to 10 the
    // short way, pass 370.
    t->startValue = transform.eulerAngles();
    t->resultValue = resultEuler;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DORotate(engine::Transform& transform, const engine::Quaternion& resultRotation, float time,
                     bool unscaledTime, TweenType tweenType) {
    auto* t = NewOn<TweenCaseRotation>(transform);
    if (!t) return {};
    // Orientations are blended here, not angles, so a goal cannot ask for extra full turns as the
    // Euler overload can.
    t->startValue = transform.rotation();
    t->resultValue = resultRotation;
    return Start(*t, time, unscaledTime, tweenType);
}

}  // namespace Orvanta
