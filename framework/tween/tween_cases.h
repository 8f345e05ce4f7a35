#pragma once
// The tween kinds that animate plain values and scene transforms.

#include "engine/core/transform.h"
#include "framework/tween/tween_case.h"

#include <limits>

namespace Orvanta {

// A timer: its completion callbacks do the work.
class TweenCaseDefault final : public TweenCase {
public:
    void Invoke(float) override {}
    void DefaultComplete() override {}
};

// Completes in the channel pass whose frame counter reaches resultFrame, then runs callback.
class TweenCaseUpdateNextFrame final : public TweenCase {
public:
    void Setup(TweenCallback cb, int targetFrame) {
        callback = std::move(cb);
        resultFrame = targetFrame;
        delay = std::numeric_limits<float>::max();
    }
    void Invoke(float) override;
    void DefaultComplete() override { callback(); }
    int resultFrame = 0;

protected:
    void Clear() override {
        callback = {};
        TweenCase::Clear();
    }

private:
    TweenCallback callback;
};

class TweenCaseFloat final : public TweenCase {
public:
    void Setup(float start, float end, engine::Delegate<float> cb) {
        startValue = start;
        resultValue = end;
        callback = std::move(cb);
    }
    void Invoke(float) override { callback(startValue + (resultValue - startValue) * easeFunction(state)); }
    void DefaultComplete() override { callback(resultValue); }
    float startValue = 0.0f;
    float resultValue = 0.0f;

protected:
    void Clear() override {
        callback = {};
        TweenCase::Clear();
    }

private:
    engine::Delegate<float> callback;
};

// Base of the kinds that move, turn or scale a transform.
class TweenCaseTransform : public TweenCase {
public:
    void SetTransform(engine::Transform& t) {
        target = &t;
        SetTarget(t.gameObject());
    }

protected:
    void Clear() override {
        target = nullptr;
        TweenCase::Clear();
    }
    // Valid while parentObject is alive (Validate runs before every Invoke).
    engine::Transform* target = nullptr;
};

class TweenCaseScale final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    engine::Vector3 startValue{1.0f}, resultValue{1.0f};
};

// Two phases: start -> first scale over firstTime, then -> second scale over secondTime.
class TweenCasePushScale final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    engine::Vector3 startValue{1.0f}, firstScale{1.0f}, secondScale{1.0f};
    float firstTime = 0.0f, secondTime = 0.0f;
    Ease::Function firstEase = Ease::Linear, secondEase = Ease::Linear;
};

// Uniform scale oscillating between min and max (halfPeriod each way) until killed.
class TweenCasePingPongScale final : public TweenCaseTransform {
public:
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
    float minValue = 1.0f, maxValue = 1.0f, halfPeriod = 1.0f, totalTime = 0.0f;
    Ease::Function risingEase = Ease::Linear, fallingEase = Ease::Linear;
};

class TweenCasePosition final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    engine::Vector3 startValue{0.0f}, resultValue{0.0f};
};

class TweenCaseLocalPosition final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    engine::Vector3 startValue{0.0f}, resultValue{0.0f};
};

class TweenCasePositionY final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    float startValue = 0.0f, resultValue = 0.0f;
};

// World rotation through interpolated Euler angles (degrees).
class TweenCaseEulerRotation final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    engine::Vector3 startValue{0.0f}, resultValue{0.0f};
};

// World rotation through unclamped normalised quaternion interpolation.
class TweenCaseRotation final : public TweenCaseTransform {
public:
    void Invoke(float) override;
    void DefaultComplete() override;
    engine::Quaternion startValue{1, 0, 0, 0}, resultValue{1, 0, 0, 0};
};

}  // namespace Orvanta
