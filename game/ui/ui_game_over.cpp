/*
 * Runs the game-over page as a chain of delayed tweens. Show hides the widgets and fades the
 * background in, then one timer brings in the title and the continue button and starts two more,
 * for the no-thanks button and the pulse. Both buttons ask the page controller to hide the page.
 * isPageDisplayed stays true until the delayed end of Hide, so an active hideCase is what tells a
 * closing page from an open one.
 */
#include "game/ui/ui_game_over.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/ui/ui_controller.h"

namespace Orvanta::Portivo {

void UIGameOver::Reflect(engine::TypeBuilder<UIGameOver>& t) {
    t.Field("noThanksDelay", &UIGameOver::noThanksDelay)
        .Field("levelFailed", &UIGameOver::levelFailed)
        .Field("backgroundFade", &UIGameOver::backgroundFade)
        .Field("continueButton", &UIGameOver::continueButton)
        .Field("noThanksButton", &UIGameOver::noThanksButton)
        .Field("noThanksText", &UIGameOver::noThanksText);
}

void UIGameOver::OnDestroy() {
    KillTimers();
    hideCase.Kill();
    continuePingPongCase.Kill();
}

// Stops only the steps that bring widgets in. hideCase and the pulse are left to the callers,
// since Hide lets the button go on pulsing until the canvas goes off.
void UIGameOver::KillTimers() {
    widgetsCase.Kill();
    pulseStartCase.Kill();
    noThanksCase.Kill();
}

void UIGameOver::StartPulse() {
    // The old pulse is dropped first so that two do not drive the same scale.
    continuePingPongCase.Kill();
    if (!continueButton.rect) return;
    continuePingPongCase = DOPingPongScale(continueButton.rect->transform(), 1.0f, PULSE_SCALE, PULSE_HALF_PERIOD,
                                           Ease::Type::QuadIn, Ease::Type::QuadOut, true);
}

void UIGameOver::SetNoThanksActive(bool on) {
    if (noThanksButton) noThanksButton->gameObject().SetActive(on);
    if (noThanksText) noThanksText->gameObject().SetActive(on);
}

void UIGameOver::ShowNoThanksButton(float delayToShow, bool immediately) {
    noThanksCase.Kill();
    if (immediately) {
        SetNoThanksActive(true);
        return;
    }
    engine::Ref<UIGameOver> self(this);
    noThanksCase = Tween::DelayedCall(delayToShow, [self] {
        if (UIGameOver* p = self.Get()) p->SetNoThanksActive(true);
    });
    // An empty handle means the call was not scheduled, so the button appears at once rather than
    // not at all.
    if (!noThanksCase) SetNoThanksActive(true);
}

void UIGameOver::HideNoThanksButton() {
    noThanksCase.Kill();
    SetNoThanksActive(false);
}

// ---- page ----

void UIGameOver::Show() {
    if (isPageDisplayed) {
        // Shown again while the hide still runs: the page stays instead of vanishing under it.
        if (!hideCase.isActive()) return;
        hideCase.Kill();
    }
    KillTimers();
    continuePingPongCase.Kill();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    levelFailed.Hide(true, 1.1f);
    continueButton.Hide(true, 1.05f);
    HideNoThanksButton();
    backgroundFade.Show(FADE_TIME, false);
    engine::Ref<UIGameOver> self(this);
    // Counted from Show with the default delay: title and continue button at 0.3 * 0.8 = 0.24 s,
    // no-thanks button at 0.24 + 2.0 = 2.24 s.
    widgetsCase = Tween::DelayedCall(WIDGETS_DELAY, [self] {
        UIGameOver* p = self.Get();
        if (!p) return;
        p->levelFailed.Show(false, 1.1f);
        p->ShowNoThanksButton(p->noThanksDelay, false);
        p->continueButton.Show(false, 1.05f);
        p->pulseStartCase = Tween::DelayedCall(p->continueButton.ShowHideDuration(), [self] {
            if (UIGameOver* q = self.Get()) q->StartPulse();
        });
    });
}

void UIGameOver::ShowImmediately() {
    if (isPageDisplayed) {
        if (!hideCase.isActive()) return;
        hideCase.Kill();
    }
    KillTimers();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    backgroundFade.Show(0.0f, true);
    levelFailed.Show(true, 1.1f);
    ShowNoThanksButton(noThanksDelay * 0.5f, false);
    StartPulse();
    continueButton.Show(true, 1.1f);
}

void UIGameOver::Hide() {
    if (!isPageDisplayed || hideCase.isActive()) return;
    // Without this a widget timer still waiting would bring its button in during the fade-out.
    KillTimers();
    HiddenPageDelay = FADE_TIME;
    backgroundFade.Hide(FADE_TIME, false);
    engine::Ref<UIGameOver> self(this);
    hideCase = Tween::DelayedCall(HiddenPageDelay, [self] {
        UIGameOver* p = self.Get();
        if (!p) return;
        if (engine::Canvas* c = p->canvas()) c->SetEnabled(false);
        // Cleared only at the end, which lets a Show during the fade find the running hideCase and
        // take the page back.
        p->isPageDisplayed = false;
        if (p->continuePingPongCase.isActive()) p->continuePingPongCase.Kill();
    });
    if (!hideCase) HideImmediately();
}

void UIGameOver::HideImmediately() {
    // Killed before the early return, so no delayed hide is left to switch off a page shown later.
    hideCase.Kill();
    if (!isPageDisplayed) return;
    KillTimers();
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    isPageDisplayed = false;
    if (continuePingPongCase.isActive()) continuePingPongCase.Kill();
}

// ---- buttons ----

void UIGameOver::ContinueButton() {
    engine::Audio::Play("button");
    UIController::HidePage<UIGameOver>(false);
}

void UIGameOver::NoThanksButton() {
    engine::Audio::Play("button");
    UIController::HidePage<UIGameOver>(false);
}

}  // namespace Orvanta::Portivo
