/*
 * Runs the heads-up page shown during play: its coin counter and level number, the full-screen
 * fade, the coin burst for rewards, and a seagull that flies past and offers money for a video.
 * Awake makes the page the live instance, which the static functions look up, and subscribes to
 * currency changes; OnDestroy undoes both. Control mostly passes through tweens whose callbacks
 * hold weak references and look the object up again, since page or icon may be gone by then. The
 * seagull's path is timer, flying button, panel, video, coin burst, and last the payment.
 */
#include "game/ui/ui_game.h"

#include "engine/audio/audio.h"
#include "game/ui/world_follow_button.h"
#include "game/bonus/seagull_preview.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/money_ledger.h"
#include "framework/currency/currencies_helper.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/currency/currency_ui.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_manager.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/tween/ui_tweens.h"
#include "framework/ui/ui_level_number_text.h"
#include "game/flow/level_controller.h"
#include "game/upgrades/base_upgrade.h"
#include "game/upgrades/upgrades_controller.h"

#include <cmath>
#include <string>

namespace Orvanta::Portivo {

namespace {
// Set in Awake and cleared in OnDestroy, so the static functions find nothing outside that span
// and have to cope with null.
engine::Ref<UIGame> live;
}

void UIGame::Reflect(engine::TypeBuilder<UIGame>& t) {
    t.Field("levelProgress", &UIGame::levelProgress)
        .Field("coinsLabel", &UIGame::coinsLabel)
        .Field("coinsAmountText", &UIGame::coinsAmountText)
        .Field("flyingTextParent", &UIGame::flyingTextParent)
        .Field("flyingTarget", &UIGame::flyingTarget)
        .Field("treasurePanel", &UIGame::treasurePanel)
        .Field("coffeRVButton", &UIGame::coffeRVButton)
        .Field("seagullButtonRectTrasnform", &UIGame::seagullButtonRectTrasnform)
        .Field("seagullVerticalMovementCurve", &UIGame::seagullVerticalMovementCurve)
        .Field("seagullPanel", &UIGame::seagullPanel)
        .Field("seaqullMoneyRewardText", &UIGame::seaqullMoneyRewardText)
        .Field("seagullMoneyIcon", &UIGame::seagullMoneyIcon)
        .Field("fadeImage", &UIGame::fadeImage);
    ReflectTreasure(t);
}

UIGame* UIGame::Instance() { return live.Get(); }

// Null both when no page is live and when the field was left unset, but just the first case is
// logged, so callers check the result. The two accessors below work the same way.
engine::RectTransform* UIGame::FlyingTextParent() {
    UIGame* g = Instance();
    if (!g) engine::Log::Error("[UIGame]: There is no game page!");
    return g ? g->flyingTextParent : nullptr;
}

engine::RectTransform* UIGame::FlyingTarget() {
    UIGame* g = Instance();
    if (!g) engine::Log::Error("[UIGame]: There is no game page!");
    return g ? g->flyingTarget : nullptr;
}

engine::Image* UIGame::FadeImage() {
    UIGame* g = Instance();
    if (!g) engine::Log::Error("[UIGame]: There is no game page!");
    return g ? g->fadeImage : nullptr;
}

void UIGame::Awake() {
    live = this;
    // Despite its name this holds the time the next flight is due; Update compares the clock with
    // it and moves it forward.
    seagullLastActivationTime = engine::Time::time + SEAGULL_FIRST_COOLDOWN_TIME;
    if (treasurePanel) treasurePanel->SetActive(false);
    if (seagullButtonRectTrasnform) seagullButtonRectTrasnform->gameObject().SetActive(false);
    if (seagullPanel) seagullPanel->SetActive(false);
    // The game opens with a short fade from the fade colour.
    if (fadeImage) {
        fadeImage->gameObject().SetActive(true);
        fadeImage->color.a = 1.0f;
        // The callback holds a reference instead of the raw pointer, so a fade that ends after the
        // image is destroyed does nothing.
        engine::Ref<engine::Image> image(fadeImage);
        fadeCase = DOFade(*fadeImage, 0.0f, FADE_TIME).OnComplete([image] {
            if (engine::Image* i = image.Get()) i->gameObject().SetActive(false);
        });
    }
    moneyPool = PoolManager::GetPoolByName(MONEY_POOL);
    CurrenciesController::OnCurrencyAmountChanged += engine::Bind(this, &UIGame::OnCurrencyAmountChanged);
    // Remembered so that OnDestroy doesn't remove a handler that was never added, as when Awake
    // has not run.
    currencySubscribed = true;
}

void UIGame::OnCurrencyAmountChanged(CurrencyType type, int amount, int difference) {
    // Gains alone are animated here: a change from 100 to 150 arrives as amount 150, difference
    // 50, and counts up to 150. Spending and zero changes leave without touching the panel.
    if (difference <= 0) return;
    CurrenciesUIController* panels = CurrenciesController::GetCurrenciesUIController();
    if (CurrencyUI* panel = panels ? panels->GetPanel(type) : nullptr) panel->CountUp(amount, COUNT_UP_TIME);
}

void UIGame::Start() { RefreshLevelNumber(); }

// The upgrade's level is zero-based and the label is not, so level 2 reads as 3. Runs at Start and
// again inside DoHidden, after the hidden change, which may have moved the level.
void UIGame::RefreshLevelNumber() {
    // Quietly nothing before the upgrades are up (a scene without them keeps "LEVEL 1").
    for (BaseUpgrade* u : UpgradesController::ActiveUpgrades())
        if (u && u->GetUpgradeType() == UpgradeType::GameProgress) UILevelNumberText::SetLevelNumber(u->UpgradeLevel() + 1);
}

void UIGame::OnDestroy() {
    fadeCase.Kill();
    hideCase.Kill();
    seagullMovementTweenCase.Kill();
    seagullPanelCase.Kill();
    KillTreasureTweens();
    if (currencySubscribed) CurrenciesController::OnCurrencyAmountChanged -= engine::Bind(this, &UIGame::OnCurrencyAmountChanged);
    currencySubscribed = false;
    // If a newer page has already made itself the live one, destroying this one must not clear it.
    if (live.Get() == this) live.Reset();
}

void UIGame::Update() {
    if (engine::Time::time > seagullLastActivationTime) {
        // Rearmed before the launch, so the cooldown runs from the start of one flight to the
        // start of the next, whatever becomes of the button in between.
        seagullLastActivationTime = engine::Time::time + SEAGULL_COOLDOWN_TIME;
        ActivateSeagullButton();
    }
}

// ---- page ----

void UIGame::Show() {
    if (isPageDisplayed) {
        // Shown again while the hide still runs: the page stays, instead of vanishing a moment
        // later under the pending hide.
        if (!hideCase.isActive()) return;
        hideCase.Kill();
        // The level label's pop-out is still running and would switch it off at its end; end
        // it now so the label pops back in with the counter.
        if (UILevelNumberText::instance()) UILevelNumberText::Hide(true);
    }
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    coinsLabel.Show(false, LABEL_SCALE);
    if (UILevelNumberText::instance()) UILevelNumberText::Show(false);
}

void UIGame::ShowImmediately() {
    if (isPageDisplayed && !hideCase.isActive()) return;
    // A hide still pending would otherwise switch the canvas off shortly after this call.
    hideCase.Kill();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
}

void UIGame::Hide() {
    // isPageDisplayed stays true until the hide has run out, so the running tween is what tells a
    // page on its way out from one that is staying. A second call doesn't restart the delay.
    if (!isPageDisplayed || hideCase.isActive()) return;
    coinsLabel.Hide(false, LABEL_SCALE);
    if (UILevelNumberText::instance()) UILevelNumberText::Hide(false);
    // The canvas has to stay enabled while the coin label plays its pop-out, so the delay is taken
    // from the label's own duration.
    HiddenPageDelay = coinsLabel.ShowHideDuration();
    engine::Ref<UIGame> self(this);
    hideCase = Tween::DelayedCall(HiddenPageDelay, [self] {
        UIGame* g = self.Get();
        if (!g) return;
        if (engine::Canvas* c = g->canvas()) c->SetEnabled(false);
        g->isPageDisplayed = false;
    });
    if (!hideCase) {  // no delay: done at once
        if (engine::Canvas* c = canvas()) c->SetEnabled(false);
        isPageDisplayed = false;
    }
}

void UIGame::HideImmediately() {
    // Killed before the early return, so no delayed hide is left to fire into a later Show.
    hideCase.Kill();
    if (!isPageDisplayed) return;
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    isPageDisplayed = false;
}

// ---- fade ----

void UIGame::FadeTo(float alpha, SimpleHandler onComplete) {
    // Both directions share one handle, so a new fade replaces the one under way instead of two
    // tweens pulling at the same alpha. fadeImage must be set; DoHidden checks it before both of
    // its calls.
    fadeCase.Kill();
    fadeCase = DOFade(*fadeImage, alpha, FADE_TIME).OnComplete(std::move(onComplete));
}

// Fades to full cover, runs the callback there, then fades back and switches the image off. With a
// page the callback runs a fade later, after this function has returned; without one it runs
// before the return, so callers can't rely on either order.
void UIGame::DoHidden(SimpleHandler callback) {
    UIGame* g = Instance();
    if (!g || !g->fadeImage) {
        // Without the page there is nothing to hide behind; the change itself must still happen.
        engine::Log::Error("[UIGame]: There is no game page to fade!");
        if (callback) callback();
        return;
    }
    g->fadeImage->gameObject().SetActive(true);
    engine::Ref<UIGame> self(g);
    g->FadeTo(1.0f, [self, callback] {
        if (callback) callback();
        RefreshLevelNumber();
        // The callback may have destroyed the page, so it is looked up again before the fade back.
        UIGame* page = self.Get();
        if (!page || !page->fadeImage) return;
        page->FadeTo(0.0f, [self] {
            if (UIGame* p = self.Get(); p && p->fadeImage) p->fadeImage->gameObject().SetActive(false);
        });
    });
}

void UIGame::DoHidden(std::function<void()> onHidden) {
    // An empty function is passed on as an empty handler instead of being wrapped, so the check
    // for a set callback still skips it.
    if (onHidden)
        UIGame::DoHidden(SimpleHandler(std::move(onHidden)));
    else
        UIGame::DoHidden(SimpleHandler());
}

// ---- money reward ----

void UIGame::ShowMoneyRewardAnimation(SimpleHandler onComplete) {
    // Awake may have run before the pool existed, so a failed lookup is tried again here.
    if (!moneyPool) moneyPool = PoolManager::GetPoolByName(MONEY_POOL);
    if (!moneyPool || !flyingTextParent) {
        engine::Log::ErrorF("[UIGame]: No \"{}\" pool or fly-in parent for the coin burst!", MONEY_POOL);
    } else {
        for (int i = 0; i < REWARD_ICONS; ++i) LaunchIcon();
    }
    // Runs even when the burst could not be shown, because the seagull payment hangs on this
    // callback. The delay is counted from now and doesn't wait for the icons to land.
    Tween::DelayedCall(REWARD_DELAY, [onComplete] {
        if (onComplete) onComplete();
    });
}

void UIGame::LaunchIcon() {
    engine::GameObject* icon = moneyPool->GetPooledObject(true);
    engine::RectTransform* rect = icon ? icon->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        if (icon) icon->SetActive(false);
        return;
    }
    rect->transform().SetParent(&flyingTextParent->transform(), false);
    // A reused icon still has the 0.4 scale and the end position of its last flight, so both are
    // reset.
    rect->transform().SetLocalScale(1.0f);
    rect->SetAnchoredPosition({0.0f, 0.0f});
    // The two axes are drawn separately, so the icons scatter over a square around the parent's
    // anchor point.
    const engine::Vector2 burst(engine::Random::Range(-REWARD_SPREAD, REWARD_SPREAD),
                                engine::Random::Range(-REWARD_SPREAD, REWARD_SPREAD));
    engine::Ref<engine::RectTransform> iconRef(rect);
    engine::Ref<engine::RectTransform> target(flyingTarget);
    DOAnchoredPosition(*rect, burst, REWARD_BURST_TIME)
        .SetEasing(Ease::Type::CubicOut)
        .OnComplete([iconRef, target] {
            engine::RectTransform* r = iconRef.Get();
            if (!r) return;
            // Read when the second leg starts. The value is used without conversion, so the target
            // has to be laid out in the same space as the icons' parent. Without a target the
            // icons fly back to where they burst from.
            const engine::Vector2 to = target.Get() ? target.Get()->anchoredPosition() : engine::Vector2(0.0f);
            DOAnchoredPosition(*r, to, REWARD_FLIGHT_TIME).SetEasing(Ease::Type::CubicIn).OnComplete([iconRef] {
                if (engine::RectTransform* done = iconRef.Get()) done->gameObject().SetActive(false);
            });
            DOScale(r->transform(), 0.4f, REWARD_FLIGHT_TIME).SetEasing(Ease::Type::CubicIn);
        });
    DORotate(rect->transform(), engine::Vector3(0.0f, 0.0f, engine::Random::Range(-180.0f, 180.0f)), REWARD_SPIN_TIME);
}

void UIGame::UpdateCashLabel(int cashAmounts) {
    if (coinsAmountText) coinsAmountText->SetText(std::to_string(cashAmounts));
}

void UIGame::UpdateLevelProgress(float value) {
    if (levelProgress) levelProgress->SetValue(value);
}

void UIGame::AddMoneyButton() { CurrenciesController::Add(Currency::Type::Money, 1000000, true); }

void UIGame::Test() { OpenSeagullPanel(2500); }

// ---- seagull ----

int UIGame::SeagullReward(int mostExpensivePrice) {
    // One and a half times the price, rounded to a multiple of 50. A price of 330 gives 495 / 50 =
    // 9.9, so 10 steps and 500. Exact halves go to the even step: 150 gives 4.5 and pays 200,
    // while 250 gives 7.5 and pays 400. Prices of 16 or less round to 0.
    const float x = static_cast<float>(mostExpensivePrice) * 1.5f / 50.0f;
    return static_cast<int>(std::nearbyint(x)) * 50;  // the default rounding: halves to even
}

void UIGame::LayOutIconAndAmount(engine::RectTransform& icon, engine::Text& amount, float gap) {
    engine::RectTransform* text = amount.rectTransform();
    if (!text) return;
    const float iconWidth = icon.sizeDelta().x;
    const float textWidth = amount.preferredWidth();
    // Icon, gap and text are centred as one block around x = 0. With an icon 60 wide, a gap of 10
    // and text 130 wide, the block is 200 and starts at -100; the icon's centre lands at -70 and
    // the text's at 35, so the text spans -30 to 100. This counts on both being anchored and
    // pivoted at their middle.
    const float left = -(iconWidth + gap + textWidth) * 0.5f;
    icon.SetAnchoredPosition({left + iconWidth * 0.5f, icon.anchoredPosition().y});
    // The text's box is the text itself, so the left-aligned digits start right after the gap.
    text->SetSizeDelta({textWidth, text->sizeDelta().y});
    text->SetAnchoredPosition({left + iconWidth + gap + textWidth * 0.5f, text->anchoredPosition().y});
}

void UIGame::ActivateSeagullButton() {
    if (seagullMovementTweenCase.isActive()) seagullMovementTweenCase.Kill();
    if (!seagullButtonRectTrasnform) return;
    engine::Audio::Play("seagull");
    // Switched off again in DisableSeagullButton, which both endings of a flight, the tap and the
    // arrival, go through.
    SeagullPreview::EnablePreview();
    engine::RectTransform& button = *seagullButtonRectTrasnform;
    button.gameObject().SetActive(true);
    button.SetAnchoredPosition({SEAGULL_START_X, SEAGULL_Y});
    engine::Ref<UIGame> self(this);
    seagullMovementTweenCase =
        DOAnchoredPositionWithVerticalOffset(button, {SEAGULL_END_X, SEAGULL_Y}, seagullVerticalMovementCurve, SEAGULL_FLIGHT_TIME)
            .OnComplete([self] {
                if (UIGame* g = self.Get()) g->DisableSeagullButton();
            });
}

void UIGame::DisableSeagullButton() {
    SeagullPreview::DisablePreview();
    if (seagullMovementTweenCase.isActive()) seagullMovementTweenCase.Kill();
    if (seagullButtonRectTrasnform) seagullButtonRectTrasnform->gameObject().SetActive(false);
}

void UIGame::OnSeagullButtonClicked() {
    // Withdrawn first, which also kills the flight, so one flight leads to one offer. The reward
    // is worked out from the price at the moment of the tap.
    DisableSeagullButton();
    OpenSeagullPanel(SeagullReward(LevelController::GetTheMostExpensiveUpgradePrice()));
}

void UIGame::OpenSeagullPanel(int moneyAmount) {
    if (seagullPanel) {
        seagullPanel->SetActive(true);
        seagullPanel->transform().SetLocalScale(0.0f);
        // A closing tween from the previous offer may still be shrinking the panel and would fight
        // the new one.
        seagullPanelCase.Kill();
        seagullPanelCase = DOPushScale(seagullPanel->transform(), 1.1f, 1.0f, 0.3f, 0.1f, Ease::Type::SineIn, Ease::Type::SineIn);
    }
    if (seaqullMoneyRewardText) {
        seaqullMoneyRewardText->SetText(CurrenciesHelper::Format(moneyAmount));
        if (seagullMoneyIcon) LayOutIconAndAmount(*seagullMoneyIcon, *seaqullMoneyRewardText, SEAGULL_ICON_GAP);
    }
    // Kept until the video ends, since the payment reads it then. Clearing the spent flag below is
    // what lets the button ask for a video again.
    seagullRewardAmount = moneyAmount;
    seagullOfferSpent = false;
}

void UIGame::CloseSeagullPanel() {
    seagullOfferSpent = true;   // a closed offer is lost
    if (!seagullPanel) return;
    seagullPanelCase.Kill();
    // The panel is shrunk to nothing and stays active; OpenSeagullPanel starts from zero scale
    // again.
    seagullPanelCase = DOPushScale(seagullPanel->transform(), 1.1f, 0.0f, 0.1f, 0.3f, Ease::Type::SineIn, Ease::Type::SineIn);
}

void UIGame::GetSeagullMoneyButton() {
    // The offer pays once: taps while its video runs or while the panel shrinks away ask nothing.
    if (seagullOfferSpent) return;
    // Set before the video is requested, so a second tap finds it already set. A video that ends
    // without a reward uses the offer up as well.
    seagullOfferSpent = true;
    engine::Ref<UIGame> self(this);
    AdsManager::ShowRewardBasedVideo(
        SEAGULL_PLACEMENT,
        [self](bool hasReward) {
            UIGame* g = self.Get();
            if (!g) return;
            g->CloseSeagullPanel();
            if (!hasReward) return;
            // Copied now because the payment comes after a delay, when another offer may have
            // replaced the amount or the page may be gone; the payment itself no longer needs the
            // page.
            const int amount = g->seagullRewardAmount;
            g->ShowMoneyRewardAnimation([amount] {
                CurrenciesController::Add(Currency::Type::Money, amount, true);
                // Recorded together with the balance change, so the ledger's bonus income matches
                // what was paid out here.
                MoneyLedger::Earn(MoneyLedger::Source::Bonus, amount);
            });
        },
        true);
}

}  // namespace Orvanta::Portivo
