/*
 * Animates UI values (anchored position, size, graphic and group alpha) and evaluates the keyed
 * curves that can shape them. An operation takes a pooled tween, binds it to the component,
 * records the current value and the goal, and starts it in a runner channel. On each pass Invoke
 * gets its blend factor from Eased, which uses a curve if SetEasingCurve attached one and the
 * easing function otherwise. Because the tween objects are reused, the Clear overrides have to
 * drop targets, curves and flags, or the next user would inherit them.
 */
#include "framework/tween/ui_tweens.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/tween/tween.h"

#include <algorithm>

namespace Orvanta {

using engine::Vector2;

void EaseCurve::Key::Reflect(engine::TypeBuilder<Key>& t) {
    t.Field("time", &Key::time).Field("value", &Key::value).Field("inTangent", &Key::inTangent).Field("outTangent", &Key::outTangent);
}

void EaseCurve::Reflect(engine::TypeBuilder<EaseCurve>& t) { t.Field("keys", &EaseCurve::keys); }

// Both tangents are 1, so the tangent terms cancel the cubic's bend and Evaluate returns t itself:
// at 0.5 the terms are 0 + 0.125 + 0.5 - 0.125 = 0.5.
EaseCurve EaseCurve::Linear() {
    EaseCurve c;
    c.keys = {{0, 0, 1, 1}, {1, 1, 1, 1}};
    return c;
}

// Expects the keys in ascending time and does not sort them. No keys means the identity, and
// outside the key range the nearest end value is held, with no extrapolation.
float EaseCurve::Evaluate(float t) const {
    if (keys.empty()) return t;
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key at or after t. Since t is below the last key's time, the scan stops
    // there at the latest. Two keys sharing a time make a step: at that time the earlier one's
    // value applies, just after it the later one's.
    size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // Position within the segment: between keys at 0.2 and 0.6, t = 0.3 gives s = 0.25.
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite with tangents scaled to the segment.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * dt + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * b.inTangent * dt;
}

namespace {

// Base of the UI kinds: an optional curve replaces the easing.
class TweenCaseUI : public TweenCase {
public:
    // While a curve is attached the easing function is ignored, so a later SetEasing has no
    // visible effect.
    float Eased() const { return hasCurve ? curve.Evaluate(state) : easeFunction(state); }
    // Copies the keys, so the caller's curve may change or go away while the tween runs. An empty
    // curve still counts as attached and gives linear progress.
    void SetCurve(const EaseCurve& c) {
        curve.keys.assign(c.keys.begin(), c.keys.end());
        hasCurve = true;
    }

protected:
    void Clear() override {
        hasCurve = false;
        curve.keys.clear();   // capacity kept for the next use of this object
        TweenCase::Clear();
    }
    EaseCurve curve;
    bool hasCurve = false;
};

class TweenCaseAnchoredPosition final : public TweenCaseUI {
public:
    // Tests the component reference as well as the game object checked by the base, because Invoke
    // and DefaultComplete dereference target.
    bool Validate() override { return target && TweenCase::Validate(); }
    void Invoke(float) override {
        Vector2 p = engine::math::LerpUnclamped(startValue, resultValue, Eased());
        // The offset follows raw state, not the eased value, so its timing is independent of the
        // easing. Moving y from 0 to 100 with linear easing and an offset of 30 at the midpoint
        // gives 50 + 30 = 80.
        if (withOffset) p.y += offset.Evaluate(state);
        target->SetAnchoredPosition(p);
    }
    void DefaultComplete() override {
        Vector2 p = resultValue;
        // The offset's end value stays in the result: a curve ending at 5 leaves the rect 5 above
        // resultValue, matching where the last passes were heading.
        if (withOffset) p.y += offset.Evaluate(1.0f);
        target->SetAnchoredPosition(p);
    }
    engine::Ref<engine::RectTransform> target;
    Vector2 startValue{0.0f}, resultValue{0.0f};
    EaseCurve offset;
    bool withOffset = false;

protected:
    void Clear() override {
        target.Reset();
        offset.keys.clear();
        withOffset = false;
        TweenCaseUI::Clear();
    }
};

class TweenCaseSize final : public TweenCaseUI {
public:
    bool Validate() override { return target && TweenCase::Validate(); }
    void Invoke(float) override { target->SetSizeDelta(engine::math::LerpUnclamped(startValue, resultValue, Eased())); }
    void DefaultComplete() override { target->SetSizeDelta(resultValue); }
    engine::Ref<engine::RectTransform> target;
    Vector2 startValue{0.0f}, resultValue{0.0f};

protected:
    void Clear() override {
        target.Reset();
        TweenCaseUI::Clear();
    }
};

class TweenCaseGraphicFade final : public TweenCaseUI {
public:
    bool Validate() override { return target && TweenCase::Validate(); }
    // Writes alpha alone, so other code may change the colour during the fade. The value is not
    // clamped here, so an overshooting easing can take it past the goal.
    void Invoke(float) override { target->color.a = engine::math::LerpUnclamped(startValue, resultValue, Eased()); }
    void DefaultComplete() override { target->color.a = resultValue; }
    engine::Ref<engine::Graphic> target;
    float startValue = 0.0f, resultValue = 0.0f;

protected:
    void Clear() override {
        target.Reset();
        TweenCaseUI::Clear();
    }
};

class TweenCaseGroupFade final : public TweenCaseUI {
public:
    bool Validate() override { return target && TweenCase::Validate(); }
    void Invoke(float) override { target->alpha = engine::math::LerpUnclamped(startValue, resultValue, Eased()); }
    void DefaultComplete() override { target->alpha = resultValue; }
    engine::Ref<engine::CanvasGroup> target;
    float startValue = 0.0f, resultValue = 0.0f;

protected:
    void Clear() override {
        target.Reset();
        TweenCaseUI::Clear();
    }
};

// T needs a public target member that accepts the component. SetTarget also registers the owning
// game object, which the base Validate checks.
template <typename T, typename C>
T* NewOn(C& component) {
    T* t = Tween::NewCase<T>();
    if (!t) return nullptr;
    t->target = &component;
    t->SetTarget(component.gameObject());
    return t;
}

TweenHandle Start(TweenCase& t, float time, bool unscaled, TweenType type) {
    return t.SetTime(time).SetUnscaledMode(unscaled).SetType(type).StartTween();
}

}  // namespace

TweenHandle DOAnchoredPosition(engine::RectTransform& rect, const Vector2& resultValue, float time, bool unscaledTime,
                               TweenType tweenType) {
    // withOffset is not set here: it starts false, and Clear resets it when a tween that used it
    // leaves its channel.
    auto* t = NewOn<TweenCaseAnchoredPosition>(rect);
    if (!t) return {};
    t->startValue = rect.anchoredPosition();
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOAnchoredPositionWithVerticalOffset(engine::RectTransform& rect, const Vector2& resultValue,
                                                 const EaseCurve& offsetCurve, float time, bool unscaledTime,
                                                 TweenType tweenType) {
    auto* t = NewOn<TweenCaseAnchoredPosition>(rect);
    if (!t) return {};
    t->startValue = rect.anchoredPosition();
    t->resultValue = resultValue;
    // Copied for the same reason as an easing curve. An empty offset curve is not a zero offset:
    // Evaluate then returns state, which adds up to 1 to y.
    t->offset.keys.assign(offsetCurve.keys.begin(), offsetCurve.keys.end());
    t->withOffset = true;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOSize(engine::RectTransform& rect, const Vector2& resultValue, float time, bool unscaledTime,
                   TweenType tweenType) {
    auto* t = NewOn<TweenCaseSize>(rect);
    if (!t) return {};
    t->startValue = rect.sizeDelta();
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOFade(engine::Graphic& graphic, float resultValue, float time, bool unscaledTime, TweenType tweenType) {
    auto* t = NewOn<TweenCaseGraphicFade>(graphic);
    if (!t) return {};
    // Starting from the present alpha lets a new fade take over from a half-finished one without a
    // jump.
    t->startValue = graphic.color.a;
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

TweenHandle DOFade(engine::CanvasGroup& group, float resultValue, float time, bool unscaledTime, TweenType tweenType) {
    auto* t = NewOn<TweenCaseGroupFade>(group);
    if (!t) return {};
    t->startValue = group.alpha;
    t->resultValue = resultValue;
    return Start(*t, time, unscaledTime, tweenType);
}

// The cast yields null for an empty handle and for tweens that are not UI kinds, which are
// returned unchanged. The tween has already been started by now, so the curve takes effect from
// its next Invoke.
TweenHandle SetEasingCurve(const TweenHandle& tween, const EaseCurve& curve) {
    if (auto* ui = dynamic_cast<TweenCaseUI*>(tween.Get())) ui->SetCurve(curve);
    return tween;
}

}  // namespace Orvanta
