/*
 * Drives one currency panel: its text and width, the count-up, and its showing and hiding. Amounts
 * pass through SetAmount, which remembers the number shown before so that CountUp can replay the
 * rise from it. Hiding runs in two stages, a fade and then a shrink, before the object is
 * deactivated; both stages share fadeTweenCase, so either show method can cancel whichever is
 * running. A separate timer starts the hide later.
 */
#include "framework/currency/currency_ui.h"

#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/currency/currencies_helper.h"
#include "framework/currency/currency.h"
#include "framework/localization/localization.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/tween/ui_tweens.h"

#include <algorithm>
#include <cmath>

namespace Orvanta {

engine::Vector2 UIHelper::PanelSize(size_t characters) {
    // Zero is handled apart because subtracting 1 from an unsigned 0 would wrap. 3 characters give
    // index 2 (width 280), and 9 give index 5 (width 380).
    size_t i = characters == 0 ? 0 : std::min(characters, PANEL_SIZES.size()) - 1;
    return PANEL_SIZES[i];
}

void CurrencyUI::Reflect(engine::TypeBuilder<CurrencyUI>& t) {
    t.Field("text", &CurrencyUI::text)
        .Field("icon", &CurrencyUI::icon)
        .Field("canvasGroup", &CurrencyUI::canvasGroup)
        .Field("rectTransform", &CurrencyUI::rectTransform);
}

// The amount follows the language's number format.
void CurrencyUI::Awake() { Localization::OnLanguageChanged() += engine::Bind(this, &CurrencyUI::Redraw); }
void CurrencyUI::OnDestroy() { Localization::OnLanguageChanged() -= engine::Bind(this, &CurrencyUI::Redraw); }

void CurrencyUI::Initialise(Currency* c) {
    currency = c;
    if (canvasGroup) canvasGroup->alpha = 0.0f;
    // Set before Redraw, which applies this height to the rect; a reused panel may still hold the
    // 0 its last hide ended on.
    preferredHeight = UIHelper::PANEL_HEIGHT;
    if (icon && currency && !currency->Icon().empty() && icon->sprite != currency->Icon()) {
        icon->sprite = currency->Icon();
        icon->SetTexture(engine::LoadTexture(icon->sprite));  // a missing file is logged, drawn plain
    }
    Redraw();
}

void CurrencyUI::SetText(const std::string& value) {
    if (text) text->SetText(value);
    panelWidth = UIHelper::PanelSize(value.size()).x;
    // Passes the current height back in to apply the new width, so a text change during a shrink
    // does not undo it.
    SetPreferredHeight(preferredHeight);
}

void CurrencyUI::Redraw() { SetAmount(currency ? currency->Amount() : 0); }

void CurrencyUI::SetAmount(int amount) {
    countTweenCase.Kill();
    // With 100 on screen, SetAmount(150) keeps 100 here and CountUp(150, ...) then runs from 100
    // to 150. A second SetAmount(150) in between makes this 150, and the CountUp is ignored.
    previousShown = shownAmount;
    targetAmount = amount;
    ShowAmount(amount);
}

void CurrencyUI::ShowAmount(int amount) {
    shownAmount = amount;
    SetText(CurrenciesHelper::Format(amount));
}

void CurrencyUI::CountUp(int to, float duration) {
    if (to != targetAmount || previousShown >= to) return;
    countTweenCase.Kill();
    ShowAmount(previousShown);
    countTweenCase = Tween::DoFloat(static_cast<float>(previousShown), static_cast<float>(to), duration,
                                    engine::Bind(this, &CurrencyUI::OnCountStep))
                         .SetEasing(Ease::Type::QuadOut);
    // The float steps are coarse for large amounts: the count always lands on the exact one.
    if (countTweenCase)
        countTweenCase.OnComplete([self = engine::Ref<CurrencyUI>(this)] {
            // A float cannot hold every int above 16,777,216 (16,777,217 becomes 16,777,216), so
            // the stored int is shown at the end.
            if (CurrencyUI* ui = self.Get()) ui->ShowAmount(ui->targetAmount);
        });
    else
        ShowAmount(to);
    popTweenCase.Kill();
    // A pop cut short can leave the panel enlarged, so the next one starts from scale 1.
    transform().SetLocalScale(1.0f);
    popTweenCase = DOPushScale(transform(), POP_SCALE, 1.0f, POP_UP_TIME, POP_DOWN_TIME, Ease::Type::QuadOut, Ease::Type::QuadIn);
}

void CurrencyUI::OnCountStep(float value) {
    // Never past the target, whatever the float rounding.
    ShowAmount(std::min(static_cast<int>(std::lround(static_cast<double>(value))), targetAmount));
}

void CurrencyUI::SetPreferredHeight(float h) {
    preferredHeight = h;
    if (rectTransform) rectTransform->SetSizeWithCurrentAnchors({panelWidth, preferredHeight});
}

void CurrencyUI::Show() {
    gameObject().SetActive(true);
    fadeTweenCase.Kill();
    hiding = false;
    SetPreferredHeight(UIHelper::PANEL_HEIGHT);
    if (canvasGroup) fadeTweenCase = DOFade(*canvasGroup, 1.0f, FADE_DURATION);
}

void CurrencyUI::ShowImmediately() {
    fadeTweenCase.Kill();
    hiding = false;
    gameObject().SetActive(true);
    // A hide cut short may have shrunk the panel already.
    SetPreferredHeight(UIHelper::PANEL_HEIGHT);
    if (canvasGroup) canvasGroup->alpha = 1.0f;
}

void CurrencyUI::Hide() {
    fadeTweenCase.Kill();
    hiding = true;
    if (canvasGroup) {
        fadeTweenCase = DOFade(*canvasGroup, 0.0f, FADE_DURATION).OnComplete(engine::Bind(this, &CurrencyUI::OnFadedOut));
        if (fadeTweenCase) return;
    }
    OnFadedOut();
}

void CurrencyUI::OnFadedOut() {
    // Each step goes through SetPreferredHeight, so preferredHeight stays at 0 after the hide
    // until a show or Initialise restores it.
    fadeTweenCase = Tween::DoFloat(preferredHeight, 0.0f, FADE_DURATION, engine::Bind(this, &CurrencyUI::SetPreferredHeight))
                        .SetEasing(Ease::Type::QuadOut)
                        .OnComplete(engine::Bind(this, &CurrencyUI::OnShrunk));
    if (!fadeTweenCase) OnShrunk();
}

void CurrencyUI::OnShrunk() {
    hiding = false;
    gameObject().SetActive(false);
}

// A new call restarts the wait; the earlier callback is dropped without being called.
void CurrencyUI::DisableAfter(float seconds, engine::Delegate<> onDisable) {
    disableTweenCase.Kill();
    pendingOnDisable = std::move(onDisable);
    disableTweenCase = Tween::DelayedCall(seconds, engine::Bind(this, &CurrencyUI::OnDisableTimer));
}

void CurrencyUI::OnDisableTimer() {
    Hide();
    // Moved out and cleared first, so the callback can call DisableAfter again without its new
    // delegate being wiped. It runs as the hide begins, not when the panel is gone.
    engine::Delegate<> cb = std::move(pendingOnDisable);
    pendingOnDisable = {};
    cb();
}

// Cancels only the waiting timer; a hide already under way goes on.
void CurrencyUI::KillDisable() {
    disableTweenCase.Kill();
    pendingOnDisable = {};
}

}  // namespace Orvanta
