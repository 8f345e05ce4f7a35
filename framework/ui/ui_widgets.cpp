/*
 * Drives scale, alpha and anchored-x animations by starting a tween and keeping its handle as the
 * record of what is running. Scaling and fading kill the old tween before starting another, so the
 * latest request wins; sliding does the reverse and lets the running one finish. When the tween
 * call returns an empty handle, hiding, fading and sliding write the end value themselves, so the
 * widget still lands where it was sent.
 */
#include "framework/ui/ui_widgets.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/tween/tween_extensions.h"

namespace Orvanta {

// ---- UIScalableObject ----

void UIScalableObject::Reflect(engine::TypeBuilder<UIScalableObject>& t) {
    t.Field("showHideDuration", &UIScalableObject::showHideDuration).Field("rect", &UIScalableObject::rect);
}

void UIScalableObject::Show(bool immediately, float m) {
    // Killed before the rect check and the immediate path, so an older tween cannot go on writing
    // over the scale set below.
    scaleCase.Kill();
    scaleCase.Reset();
    if (!rect) {
        engine::Log::Error("[UI Scalable Object]: rect is not set");
        return;
    }
    engine::Transform& t = rect->transform();
    if (immediately) {
        t.SetLocalScale(1.0f);
        return;
    }
    // With the default 0.3 s, the growth to m takes 0.192 s and the settling to 1 takes 0.108 s.
    t.SetLocalScale(0.0f);
    // Real time, as the fades: a page opened over a paused game still pops in.
    scaleCase = DOPushScale(t, m, 1.0f, showHideDuration * 0.64f, showHideDuration * 0.36f, Ease::Type::CubicOut,
                            Ease::Type::CubicIn, true);
}

void UIScalableObject::Hide(bool immediately, float m, engine::Delegate<> onCompleted) {
    scaleCase.Kill();
    scaleCase.Reset();
    if (!rect) {
        engine::Log::Error("[UI Scalable Object]: rect is not set");
        // Called even though nothing was hidden, so a caller that continues from the callback is
        // not left waiting.
        if (onCompleted) onCompleted();
        return;
    }
    engine::Transform& t = rect->transform();
    if (immediately) {
        t.SetLocalScale(0.0f);
        if (onCompleted) onCompleted();
        return;
    }
    scaleCase = DOPushScale(t, m, 0.0f, showHideDuration * 0.36f, showHideDuration * 0.64f, Ease::Type::CubicOut,
                            Ease::Type::CubicIn, true);
    if (!scaleCase) {
        // No tween runner: finish at once rather than leave the caller waiting.
        t.SetLocalScale(0.0f);
        if (onCompleted) onCompleted();
        return;
    }
    // The delegate is moved only here, after the early returns that still need to call it.
    if (onCompleted) scaleCase.OnComplete(std::move(onCompleted));
}

// ---- UIFade ----

void UIFade::Reflect(engine::TypeBuilder<UIFade>& t) { t.Field("fadeCanvasGroup", &UIFade::fadeCanvasGroup); }

void UIFade::Fade(float from, float to, float duration, bool immediately) {
    fadeCase.Kill();
    fadeCase.Reset();
    if (!fadeCanvasGroup) {
        engine::Log::Error("[UI Fade]: fadeCanvasGroup is not set");
        return;
    }
    if (immediately) {
        fadeCanvasGroup->alpha = to;
        return;
    }
    // The fade starts at from, not at the current alpha: a Hide that interrupts a Show at 0.4
    // jumps to 1 first.
    fadeCanvasGroup->alpha = from;
    fadeCase = DOFade(*fadeCanvasGroup, to, duration, true);
    if (!fadeCase) fadeCanvasGroup->alpha = to;
}

void UIFade::Show(float duration, bool immediately) { Fade(0.0f, 1.0f, duration, immediately); }
void UIFade::Hide(float duration, bool immediately) { Fade(1.0f, 0.0f, duration, immediately); }

// ---- UIMainMenuButton ----

void UIMainMenuButton::Reflect(engine::TypeBuilder<UIMainMenuButton>& t) {
    t.Field("rect", &UIMainMenuButton::rect)
        .Field("showStoreAdButtonsCurve", &UIMainMenuButton::showStoreAdButtonsCurve)
        .Field("hideStoreAdButtonsCurve", &UIMainMenuButton::hideStoreAdButtonsCurve)
        .Field("showHideDuration", &UIMainMenuButton::showHideDuration);
}

void UIMainMenuButton::Init(float x) {
    rectXPosBehindOfTheScreen = x;
    // Call this while the button stands in its laid-out place, since the x read here is where Show
    // will bring it.
    if (rect) savedRectPosX = rect->anchoredPosition().x;
}

void UIMainMenuButton::Slide(float from, float to, const EaseCurve& curve, bool immediately) {
    // Checked first, so even an immediate request is dropped during a slide.
    if (showHideCase.isActive()) return;
    if (!rect) {
        engine::Log::Error("[UI Main Menu Button]: rect is not set");
        return;
    }
    // Only x is animated; y is read now and passed back unchanged.
    engine::Vector2 p = rect->anchoredPosition();
    if (immediately) {
        rect->SetAnchoredPosition({to, p.y});
        return;
    }
    rect->SetAnchoredPosition({from, p.y});
    showHideCase = SetEasingCurve(DOAnchoredPosition(*rect, {to, p.y}, showHideDuration), curve);
    if (!showHideCase) rect->SetAnchoredPosition({to, p.y});
}

void UIMainMenuButton::Show(bool immediately) {
    Slide(rectXPosBehindOfTheScreen, savedRectPosX, showStoreAdButtonsCurve, immediately);
}

void UIMainMenuButton::Hide(bool immediately) {
    Slide(savedRectPosX, rectXPosBehindOfTheScreen, hideStoreAdButtonsCurve, immediately);
}

}  // namespace Orvanta
