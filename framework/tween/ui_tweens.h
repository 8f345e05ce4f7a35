#pragma once
// Tweens on UI elements: anchored position (optionally with a vertical offset curve), size and
// alpha (of an image, a text or a canvas group). Like the transform tweens, each reads its
// start value now, runs for `time` seconds in channel tweenType and returns the started tween
// (none without a live runner); values are interpolated without clamping.
//
// EaseCurve is an authored curve (keys with tangents, Hermite between keys) that can replace a
// tween's easing: SetEasingCurve(handle, curve) on any tween made here.

#include "engine/assets/reflection.h"
#include "engine/core/math.h"
#include "framework/tween/tween_case.h"

#include <vector>

namespace engine {
class RectTransform;
class Graphic;
class CanvasGroup;
}  // namespace engine

namespace Orvanta {

struct EaseCurve {
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;
        static void Reflect(engine::TypeBuilder<Key>& t);
    };
    std::vector<Key> keys;   // by time; none: the identity (linear 0 -> 1)

    // Value at t; clamped to the first and last keys outside their range.
    float Evaluate(float t) const;
    static EaseCurve Linear();
    static void Reflect(engine::TypeBuilder<EaseCurve>& t);
};

TweenHandle DOAnchoredPosition(engine::RectTransform& rect, const engine::Vector2& resultValue, float time,
                               bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
// As DOAnchoredPosition, plus offsetCurve(raw progress) added to the vertical coordinate.
TweenHandle DOAnchoredPositionWithVerticalOffset(engine::RectTransform& rect, const engine::Vector2& resultValue,
                                                 const EaseCurve& offsetCurve, float time, bool unscaledTime = false,
                                                 TweenType tweenType = TweenType::Frame);
// Size delta.
TweenHandle DOSize(engine::RectTransform& rect, const engine::Vector2& resultValue, float time,
                   bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
// Colour alpha of an Image, RawImage or Text.
TweenHandle DOFade(engine::Graphic& graphic, float resultValue, float time, bool unscaledTime = false,
                   TweenType tweenType = TweenType::Frame);
TweenHandle DOFade(engine::CanvasGroup& group, float resultValue, float time, bool unscaledTime = false,
                   TweenType tweenType = TweenType::Frame);

// Replaces the easing of a UI tween with CURVE (copied). No effect on other kinds.
TweenHandle SetEasingCurve(const TweenHandle& tween, const EaseCurve& curve);

}  // namespace Orvanta
