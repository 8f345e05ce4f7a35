/*
 * Plays the level-complete page as a chain of timed steps, each started by the end of the one
 * before: title, reward count, label push, flying coins, then the offers. A rewarded video runs
 * the count and the coins a second time with the larger amount and ends at the continue button.
 * The page is hidden, shown or hiding: isPageDisplayed stays true while hideCase runs, and the
 * show and hide methods test the two together. Callbacks hold an engine::Ref and check it first,
 * because a timer, a coin flight or a video can end after the page is destroyed.
 */
#include "game/ui/ui_complete.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_helper.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/ui/ui_controller.h"
#include "game/effects/currency_cloud_controller.h"

namespace Orvanta::Portivo {

namespace {
// The cast drops the fraction, so a count that has reached 24.9 still reads "+24" and "+25"
// appears only with the full value.
std::string Reward(float amount) { return "+" + std::to_string(static_cast<int>(amount)); }

// An offer that is faded out cannot be tapped either.
void SetTappable(UIFade& fade, bool on) {
    if (engine::CanvasGroup* g = fade.fadeCanvasGroup) {
        g->interactable = on;
        g->blocksRaycasts = on;
    }
}
}  // namespace

// coinsHash is const, so it has to be set here; FlyCoins later uses it both to look the cloud up
// and to spawn it.
UIComplete::UIComplete() : coinsHash(CurrencyCloudController::StringToHash(COINS_CLOUD)) {}

void UIComplete::Reflect(engine::TypeBuilder<UIComplete>& t) {
    // Only the authored fields are registered. Tween handles and coinsHash are run-time state and
    // stay out.
    t.Field("backgroundFade", &UIComplete::backgroundFade)
        .Field("levelCompleteLabel", &UIComplete::levelCompleteLabel)
        .Field("rewardLabel", &UIComplete::rewardLabel)
        .Field("rewardAmountText", &UIComplete::rewardAmountText)
        .Field("coinsLabel", &UIComplete::coinsLabel)
        .Field("coinsAmountsText", &UIComplete::coinsAmountsText)
        .Field("multiplyRewardButton", &UIComplete::multiplyRewardButton)
        .Field("noThanksButtonText", &UIComplete::noThanksButtonText)
        .Field("noThanksButton", &UIComplete::noThanksButton)
        .Field("continueButtonFade", &UIComplete::continueButtonFade)
        .Field("continueButton", &UIComplete::continueButton);
}

void UIComplete::OnDestroy() {
    KillTimers();
    hideCase.Kill();
}

// Stops the steps of the show but leaves hideCase alone, which callers handle themselves. Coins
// already in flight are not stopped either, so their onHit callbacks test isPageDisplayed.
void UIComplete::KillTimers() {
    stepCase.Kill();
    noThanksAppearTween.Kill();
    rewardCountCase.Kill();
    rewardPushCase.Kill();
}

// Reads the wallet afresh on every call and keeps no copy, so it has to be called again when the
// coins land.
void UIComplete::UpdateCoinsText() {
    if (coinsAmountsText)
        coinsAmountsText->SetText(CurrenciesHelper::Format(CurrenciesController::Get(CurrencyType::Money)));
}

void UIComplete::SetNoThanksInteractable(bool on) {
    if (noThanksButton) noThanksButton->SetInteractable(on);
}

// ---- page ----

void UIComplete::Show() {
    if (isPageDisplayed) {
        // Shown again while the hide still runs: the page stays instead of vanishing under it.
        if (!hideCase.isActive()) return;
        hideCase.Kill();
    }
    // Steps left from an earlier show must end before the reset below, or two chains would drive
    // the same labels and offers.
    KillTimers();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    rewardLabel.Hide(true, LABEL_SCALE);
    coinsLabel.Hide(true, LABEL_SCALE);
    multiplyRewardButton.Hide(0.0f, true);
    SetTappable(multiplyRewardButton, false);
    noThanksButtonText.Hide(0.0f, true);
    SetNoThanksInteractable(false);
    continueButtonFade.Hide(0.0f, true);
    SetTappable(continueButtonFade, false);
    if (continueButton) continueButton->gameObject().SetActive(false);

    backgroundFade.Show(FADE_TIME, false);
    levelCompleteLabel.Show(true, LABEL_SCALE);

    engine::Ref<UIComplete> self(this);
    // The steps are built last one first, since each captures its successor. They run in the order
    // stepCase, next, onHit.
    auto onHit = [self] {
        UIComplete* p = self.Get();
        // Coins can land after the page has closed, and the offers must not fade in then.
        if (!p || !p->isPageDisplayed) return;
        p->UpdateCoinsText();
        p->multiplyRewardButton.Show(OFFER_FADE_TIME, false);
        SetTappable(p->multiplyRewardButton, true);
        // Kept in a member so that closing the page, or tapping the video offer, can cancel the
        // late button.
        p->noThanksAppearTween = Tween::DelayedCall(NO_THANKS_DELAY, [self] {
            UIComplete* q = self.Get();
            if (!q) return;
            q->noThanksButtonText.Show(OFFER_FADE_TIME, false);
            q->SetNoThanksInteractable(true);
        });
    };
    auto next = [self, onHit] {
        UIComplete* p = self.Get();
        if (!p || !p->rewardLabel.rect) return;
        // The push takes 0.2 s up and 0.2 s back. With the 0.3 s count before it, the coins leave
        // about 0.7 s after the reward label appears.
        p->rewardPushCase =
            DOPushScale(p->rewardLabel.rect->transform(), REWARD_PUSH, 1.0f, REWARD_PUSH_TIME, REWARD_PUSH_TIME)
                .OnComplete([self, onHit] {
                    if (UIComplete* q = self.Get()) q->FlyCoins(onHit);
                });
    };
    stepCase = Tween::DelayedCall(levelCompleteLabel.ShowHideDuration(), [self, next] {
        UIComplete* p = self.Get();
        if (!p) return;
        p->UpdateCoinsText();
        p->coinsLabel.Show(true, LABEL_SCALE);
        p->ShowRewardLabel(REWARD, false, REWARD_COUNT_TIME, next);
    });
}

// Jumps to the counter, the full reward and the video offer. No completion is passed to
// ShowRewardLabel, so no coins fly and no later step is scheduled.
void UIComplete::ShowImmediately() {
    if (isPageDisplayed) {
        if (!hideCase.isActive()) return;
        hideCase.Kill();
    }
    KillTimers();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    UpdateCoinsText();
    coinsLabel.Show(true, LABEL_SCALE);
    backgroundFade.Show(0.0f, true);
    ShowRewardLabel(REWARD, true, REWARD_COUNT_TIME);
    multiplyRewardButton.Show(0.0f, true);
    SetTappable(multiplyRewardButton, true);
    levelCompleteLabel.Show(true, LABEL_SCALE);
}

void UIComplete::Hide() {
    if (!isPageDisplayed || hideCase.isActive()) return;
    KillTimers();
    backgroundFade.Hide(HideDuration(), false);
    coinsLabel.Hide(false, LABEL_SCALE);
    engine::Ref<UIComplete> self(this);
    // The canvas stays on for these 0.25 s so the fade and the label's exit can be seen. Until
    // then the page still counts as displayed, and a second Hide returns early.
    hideCase = Tween::DelayedCall(HideDuration(), [self] {
        UIComplete* p = self.Get();
        if (!p) return;
        if (engine::Canvas* c = p->canvas()) c->SetEnabled(false);
        p->isPageDisplayed = false;
    });
    // An empty handle means no delayed call will come, so the hide is finished on the spot.
    if (!hideCase) HideImmediately();
}

void UIComplete::HideImmediately() {
    // Comes before the early return so that no pending hide survives this call. One left running
    // could switch the canvas off under a page shown again in the meantime.
    hideCase.Kill();
    if (!isPageDisplayed) return;
    KillTimers();
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    isPageDisplayed = false;
}

// ---- reward ----

void UIComplete::ShowRewardLabel(float rewardAmounts, bool immediately, float duration, engine::Delegate<> onComplted) {
    rewardLabel.Show(immediately, LABEL_SCALE);
    // An older count would go on writing to the same text as the new one.
    rewardCountCase.Kill();
    if (immediately) {
        if (rewardAmountText) rewardAmountText->SetText(Reward(rewardAmounts));
        if (onComplted) onComplted();
        return;
    }
    if (rewardAmountText) rewardAmountText->SetText(Reward(0.0f));
    engine::Ref<engine::Text> text(rewardAmountText);
    rewardCountCase = Tween::DoFloat(0.0f, rewardAmounts, duration, [text](float v) {
        if (engine::Text* t = text.Get()) t->SetText(Reward(v));
    });
    // With no tween there is no completion event, so the final text and the callback are delivered
    // here. Otherwise the page would stop before its coins.
    if (!rewardCountCase) {
        if (rewardAmountText) rewardAmountText->SetText(Reward(rewardAmounts));
        if (onComplted) onComplted();
        return;
    }
    if (onComplted) rewardCountCase.OnComplete(std::move(onComplted));
}

void UIComplete::FlyCoins(engine::Delegate<> onHit) {
    const auto& clouds = CurrencyCloudController::FloatingCloudCasesLink();
    // A flight needs both end points, a registered cloud and a live controller. If one is absent,
    // onHit runs at once.
    if (!rewardLabel.rect || !coinsLabel.rect || !clouds.count(coinsHash) ||
        !CurrencyCloudController::currencyCloud()) {
        // Without the coins the page still goes on to its offers.
        engine::Log::ErrorF("Cloud with hash {0} isn't registered!", coinsHash);
        if (onHit) onHit();
        return;
    }
    CurrencyCloudController::SpawnCurrency(coinsHash, *rewardLabel.rect, *coinsLabel.rect, CLOUD_COINS, "",
                                           std::move(onHit));
}

// ---- buttons ----

void UIComplete::MultiplyRewardButton() {
    engine::Audio::Play("button");
    if (noThanksAppearTween.isActive()) noThanksAppearTween.Kill();
    engine::Ref<UIComplete> self(this);
    // The page has no placement of its own: the video goes under the last one asked for.
    AdsManager::ShowRewardBasedVideo(
        AdsManager::LastPlacement(),
        [self](bool hasReward) {
            if (UIComplete* p = self.Get()) p->OnRewardVideo(hasReward);
        },
        true);
}

void UIComplete::OnRewardVideo(bool hasReward) {
    if (!hasReward) {
        engine::Audio::Play("button");  // declined: the offer stays as it was
        return;
    }
    // Both offers vanish at once, then the label restarts from "+0" and counts to "+75", three
    // times the first reward of 25. The continue button waits for this second flight of coins.
    SetNoThanksInteractable(false);
    noThanksButtonText.Hide(0.0f, true);
    multiplyRewardButton.Hide(0.0f, true);
    SetTappable(multiplyRewardButton, false);
    engine::Ref<UIComplete> self(this);
    ShowRewardLabel(MULTIPLIED_REWARD, false, REWARD_COUNT_TIME, [self] {
        UIComplete* p = self.Get();
        if (!p) return;
        p->FlyCoins([self] {
            UIComplete* q = self.Get();
            if (!q || !q->isPageDisplayed) return;
            q->UpdateCoinsText();
            q->SetNoThanksInteractable(true);
            // The object was switched off in Show, so it has to be active before its fade can be
            // seen.
            if (q->continueButton) q->continueButton->gameObject().SetActive(true);
            q->continueButtonFade.Show(OFFER_FADE_TIME, false);
            SetTappable(q->continueButtonFade, true);
        });
    });
}

void UIComplete::NoThanksButton() {
    engine::Audio::Play("button");
    UIController::HidePage<UIComplete>(false);
}

// Home leaves the page the way "no, thanks" does.
void UIComplete::HomeButton() { NoThanksButton(); }

}  // namespace Orvanta::Portivo
