#pragma once
// Tweens on transforms. Each reads its start value now, runs for `time` seconds in channel
// tweenType and returns the started tween (none without a live runner). Values are
// interpolated without clamping, so overshooting easings pass the end value.

#include "engine/core/transform.h"
#include "framework/tween/tween_case.h"

namespace Orvanta {

TweenHandle DOScale(engine::Transform& transform, const engine::Vector3& resultValue, float time,
                    bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
TweenHandle DOScale(engine::Transform& transform, float resultValue, float time, bool unscaledTime = false,
                    TweenType tweenType = TweenType::Frame);

// Start -> firstScale over firstTime, then -> secondScale over secondTime; ends at secondScale.
TweenHandle DOPushScale(engine::Transform& transform, const engine::Vector3& firstScale,
                        const engine::Vector3& secondScale, float firstTime, float secondTime,
                        Ease::Type firstEase = Ease::Type::Linear, Ease::Type secondEase = Ease::Type::Linear,
                        bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
TweenHandle DOPushScale(engine::Transform& transform, float firstScale, float secondScale, float firstTime,
                        float secondTime, Ease::Type firstEase = Ease::Type::Linear,
                        Ease::Type secondEase = Ease::Type::Linear, bool unscaledTime = false,
                        TweenType tweenType = TweenType::Frame);

// Oscillates the uniform scale between minScale and maxScale, halfPeriod seconds each way, in
// the Frame channel until killed; ends (on Complete) at minScale.
TweenHandle DOPingPongScale(engine::Transform& transform, float minScale, float maxScale, float halfPeriod,
                            Ease::Type risingEase = Ease::Type::Linear, Ease::Type fallingEase = Ease::Type::Linear,
                            bool unscaledTime = false);

TweenHandle DOMove(engine::Transform& transform, const engine::Vector3& resultValue, float time,
                   bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
TweenHandle DOLocalMove(engine::Transform& transform, const engine::Vector3& resultValue, float time,
                        bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
// World y only.
TweenHandle DOMoveY(engine::Transform& transform, float resultValue, float time, bool unscaledTime = false,
                    TweenType tweenType = TweenType::Frame);

// World rotation to Euler angles (degrees), interpolating the angles from the current ones.
TweenHandle DORotate(engine::Transform& transform, const engine::Vector3& resultEuler, float time,
                     bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
TweenHandle DORotate(engine::Transform& transform, const engine::Quaternion& resultRotation, float time,
                     bool unscaledTime = false, TweenType tweenType = TweenType::Frame);

}  // namespace Orvanta
