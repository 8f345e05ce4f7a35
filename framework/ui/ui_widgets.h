#pragma once
// Small animated pieces shared by several pages: a widget that pops in and out by scale, a
// canvas group that fades, and a side button that slides in from off-screen. Plain records
// embedded in pages and read from the scene with them.

#include "engine/assets/reflection.h"
#include "engine/core/event.h"
#include "framework/tween/tween_case.h"
#include "framework/tween/ui_tweens.h"

namespace engine {
class RectTransform;
class CanvasGroup;
}  // namespace engine

namespace Orvanta {

class UIScalableObject {
public:
    float showHideDuration = 0.3f;   // seconds
    engine::RectTransform* rect = nullptr;

    float ShowHideDuration() const { return showHideDuration; }
    engine::RectTransform* Rect() const { return rect; }

    // Immediately: scale 1. Else from 0 to M (CubicOut, 64% of the time), then to 1 (CubicIn),
    // on unscaled time, as every show and hide here.
    void Show(bool immediately, float scaleMultiplier);
    // Immediately: scale 0 and ONCOMPLETED at once. Else to M (CubicOut, 36%), then to 0
    // (CubicIn, 64%), then ONCOMPLETED. A new show or hide replaces one still running.
    void Hide(bool immediately, float scaleMultiplier, engine::Delegate<> onCompleted = {});

    static void Reflect(engine::TypeBuilder<UIScalableObject>& t);

private:
    TweenHandle scaleCase;
};

class UIFade {
public:
    engine::CanvasGroup* fadeCanvasGroup = nullptr;

    // Alpha to 1 (at once, or from 0 over DURATION unscaled seconds).
    void Show(float duration, bool immediately);
    // Alpha to 0 (at once, or from 1 over DURATION unscaled seconds).
    void Hide(float duration, bool immediately);

    static void Reflect(engine::TypeBuilder<UIFade>& t);

private:
    void Fade(float from, float to, float duration, bool immediately);
    TweenHandle fadeCase;
};

class UIMainMenuButton {
public:
    engine::RectTransform* rect = nullptr;
    EaseCurve showStoreAdButtonsCurve;
    EaseCurve hideStoreAdButtonsCurve;
    float showHideDuration = 0.3f;
    float savedRectPosX = 0.0f;              // anchored x in its laid-out place
    float rectXPosBehindOfTheScreen = 0.0f;  // anchored x out of view
    TweenHandle showHideCase;

    // Remembers the laid-out x and the off-screen x.
    void Init(float rectXPosBehindOfTheScreen);
    // Both are ignored while a slide is running.
    void Show(bool immediately);
    void Hide(bool immediately);

    static void Reflect(engine::TypeBuilder<UIMainMenuButton>& t);

private:
    void Slide(float from, float to, const EaseCurve& curve, bool immediately);
};

}  // namespace Orvanta
