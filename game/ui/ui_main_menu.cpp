/*
 * Shows and hides the title page and keeps its money label current. ShowPage switches the canvas
 * on and brings the pieces in; Hide clears isPageDisplayed at once, sends the pieces out and
 * switches the canvas off last. The page therefore counts as hidden while it can still be seen, so
 * a new show may arrive while the delays run and has to cancel them. The buttons test the same
 * flag, so taps on a leaving menu open nothing.
 */
#include "game/ui/ui_main_menu.h"

#include <typeinfo>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_helper.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/ui/ui_controller.h"
#include "framework/ui/ui_level_number_text.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_settings.h"

namespace Orvanta::Portivo {

void UIMainMenu::Reflect(engine::TypeBuilder<UIMainMenu>& t) {
    t.Field("tapToPlayRect", &UIMainMenu::tapToPlayRect)
        .Field("coinsLabel", &UIMainMenu::coinsLabel)
        .Field("coinsAmountsText", &UIMainMenu::coinsAmountsText)
        .Field("storeButtonRect", &UIMainMenu::storeButtonRect)
        .Field("storePage", &UIMainMenu::storePage);
}

void UIMainMenu::Init() {
    UIPage::Init();
    UpdateCashLabel();
    storeButtonRect.Init(STORE_AD_RIGHT_OFFSET_X);
    // A repeated Init must not subscribe twice, or each change would be handled twice.
    if (!subscribed) {
        CurrenciesController::OnCurrencyAmountChanged += engine::Bind(this, &UIMainMenu::OnCurrencyChanged);
        subscribed = true;
    }
}

void UIMainMenu::OnDestroy() {
    if (subscribed) CurrenciesController::OnCurrencyAmountChanged -= engine::Bind(this, &UIMainMenu::OnCurrencyChanged);
    subscribed = false;
    tapToPlayPingPong.Kill();
    tapToPlayScaleCase.Kill();
    showHideStoreAdButtonDelayTweenCase.Kill();
    hideCanvasCase.Kill();
    storeOpenCase.Kill();
}

void UIMainMenu::OnCurrencyChanged(CurrencyType type, int, int) {
    // Changes made while the menu is hidden are skipped; ShowPage refreshes the label when the
    // menu returns.
    if (type == CurrencyType::Money && isPageDisplayed) UpdateCashLabel();
}

void UIMainMenu::UpdateCashLabel() {
    if (coinsAmountsText)
        coinsAmountsText->SetText(CurrenciesHelper::Format(CurrenciesController::Get(CurrencyType::Money)));
}

// ---- page ----

void UIMainMenu::Show() { ShowPage(false); }

void UIMainMenu::ShowImmediately() { ShowPage(true); }

void UIMainMenu::ShowPage(bool immediately) {
    if (isPageDisplayed) return;
    // The store button's late hide is cancelled too, or the button would leave again up to 0.1 s
    // after the menu came back.
    showHideStoreAdButtonDelayTweenCase.Kill();
    // A hide still running would switch the canvas off under the page just shown.
    hideCanvasCase.Kill();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    UpdateCashLabel();
    ShowTapToPlay(immediately);
    coinsLabel.Show(immediately, COINS_LABEL_SCALE);
    storeButtonRect.Show(immediately);
    if (UILevelNumberText::instance()) UILevelNumberText::Show(immediately);
}

void UIMainMenu::Hide() {
    if (!isPageDisplayed) return;
    showHideStoreAdButtonDelayTweenCase.Kill();
    isPageDisplayed = false;
    HideTapToPlayText(false);
    coinsLabel.Hide(false, COINS_LABEL_SCALE);
    engine::Ref<UIMainMenu> self(this);
    showHideStoreAdButtonDelayTweenCase = Tween::DelayedCall(STORE_BUTTON_HIDE_DELAY, [self] {
        if (UIMainMenu* m = self.Get()) m->storeButtonRect.Hide(false);
    });
    // The delay matches the tap-to-play label's exit, 0.2 + 0.35 = 0.55 s, so the canvas goes off
    // as the label reaches 0. A shorter one would cut the label off.
    hideCanvasCase = Tween::DelayedCall(HIDDEN_PAGE_DELAY, [self] {
        UIMainMenu* m = self.Get();
        if (!m) return;
        if (engine::Canvas* c = m->canvas()) c->SetEnabled(false);
    });
    if (!hideCanvasCase)  // no tween runner: done at once
        if (engine::Canvas* c = canvas()) c->SetEnabled(false);
}

void UIMainMenu::HideImmediately() {
    if (!isPageDisplayed) return;
    hideCanvasCase.Kill();
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    isPageDisplayed = false;
}

// ---- tap to play ----

void UIMainMenu::StartPulse() {
    if (!tapToPlayRect) return;
    tapToPlayPingPong = DOPingPongScale(tapToPlayRect->transform(), 1.0f, PULSE_SCALE, PULSE_HALF_PERIOD,
                                        Ease::Type::QuadIn, Ease::Type::QuadOut, true);
}

void UIMainMenu::ShowTapToPlay(bool immediately) {
    // The pulse and the pop drive the same scale, so both stop before it is set.
    if (tapToPlayPingPong.isActive()) tapToPlayPingPong.Kill();
    tapToPlayScaleCase.Kill();
    if (!tapToPlayRect) {
        engine::Log::Error("[UI Main Menu]: tapToPlayRect is not set");
        return;
    }
    engine::Transform& t = tapToPlayRect->transform();
    if (immediately) {
        t.SetLocalScale(1.0f);
        StartPulse();
        return;
    }
    t.SetLocalScale(0.0f);
    engine::Ref<UIMainMenu> self(this);
    // Grows from 0 to 1.2 in 0.35 s and falls to 1.0 in 0.2 s. The pulse starts on completion,
    // from that same 1.0, so the label does not jump.
    tapToPlayScaleCase =
        DOPushScale(t, 1.2f, 1.0f, 0.35f, 0.2f, Ease::Type::CubicOut, Ease::Type::CubicIn).OnComplete([self] {
            if (UIMainMenu* m = self.Get()) m->StartPulse();
        });
}

void UIMainMenu::HideTapToPlayText(bool immediately) {
    if (tapToPlayPingPong.isActive()) tapToPlayPingPong.Kill();
    tapToPlayScaleCase.Kill();
    // A missing label is passed over quietly here; ShowTapToPlay is the one that logs it.
    if (!tapToPlayRect) return;
    engine::Transform& t = tapToPlayRect->transform();
    if (immediately) {
        t.SetLocalScale(0.0f);
        return;
    }
    tapToPlayScaleCase = DOPushScale(t, 1.2f, 0.0f, 0.2f, 0.35f, Ease::Type::CubicOut, Ease::Type::CubicIn);
}

// ---- buttons ----

void UIMainMenu::TapToPlayButton() {
    // Played before the check, so an ignored tap still makes its sound.
    engine::Audio::Play("button");
    if (!isPageDisplayed) return;  // a second tap while the menu goes
    UIController::HidePage<UIMainMenu>(false);
    // Back to the harbour: the overlay was left up under the menu, or comes back if it went.
    UIController::ShowPage<UIGame>(false);
}

void UIMainMenu::StoreButton() {
    if (!isPageDisplayed) return;
    UIController::HidePage<UIMainMenu>(false);
    // Hide leaves the shared level label alone, so it is taken away here; TapToPlayButton lets it
    // stay for play.
    UILevelNumberText::Hide(false);
    engine::Ref<UIMainMenu> self(this);
    // Waits as long as Hide takes to switch the canvas off, so the store does not open over a menu
    // that is still leaving.
    storeOpenCase = Tween::DelayedCall(HIDDEN_PAGE_DELAY, [self] {
        UIMainMenu* m = self.Get();
        if (!m) return;
        // typeid of the dereferenced pointer gives the page's actual class rather than UIPage,
        // because the base has virtual methods. The controller is asked for that type.
        if (m->storePage)
            UIController::ShowPage(PageType::Of(typeid(*m->storePage)), false);
        else  // no store in this scene: back to play, label and all
            UILevelNumberText::Show(false);
    });
    engine::Audio::Play("button");
}

void UIMainMenu::SettingsButton() {
    if (isPageDisplayed) UISettings::Open();
}

}  // namespace Orvanta::Portivo
