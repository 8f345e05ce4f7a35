#pragma once
// The level-complete page: a title, a reward that counts up, coins flying from the reward into
// the coin label, a video offer that triples the reward, a late no-thanks button and a continue
// button. The game has no level end of its own; the page controller's debug entry opens it, and
// its buttons change nothing but the page.

#include <cstdint>

#include "engine/assets/reflection.h"
#include "engine/core/event.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"
#include "framework/ui/ui_widgets.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Orvanta::Portivo {

class UIComplete : public UIPage {
public:
    static constexpr float FADE_TIME = 0.3f;
    static constexpr float LABEL_SCALE = 1.1f;
    static constexpr float REWARD = 25.0f, MULTIPLIED_REWARD = 75.0f, REWARD_COUNT_TIME = 0.3f;
    static constexpr float REWARD_PUSH = 1.1f, REWARD_PUSH_TIME = 0.2f;
    static constexpr int CLOUD_COINS = 10;
    static constexpr float OFFER_FADE_TIME = 0.4f, NO_THANKS_DELAY = 1.5f;
    static constexpr const char* COINS_CLOUD = "Coins";

    // Authored.
    UIFade backgroundFade;
    UIScalableObject levelCompleteLabel;
    UIScalableObject rewardLabel;
    engine::Text* rewardAmountText = nullptr;
    UIScalableObject coinsLabel;
    engine::Text* coinsAmountsText = nullptr;
    UIFade multiplyRewardButton;
    UIFade noThanksButtonText;
    engine::Button* noThanksButton = nullptr;
    UIFade continueButtonFade;
    engine::Button* continueButton = nullptr;

    TweenHandle noThanksAppearTween;
    const int32_t coinsHash;

    UIComplete();
    float HideDuration() const { return 0.25f; }

    void Show() override;
    void ShowImmediately() override;
    void Hide() override;
    void HideImmediately() override;

    // The reward label pops in and its text counts from "+0" up to "+AMOUNT" over DURATION
    // (or shows it at once); ONCOMPLTED runs when the number stands.
    void ShowRewardLabel(float rewardAmounts, bool immediately, float duration, engine::Delegate<> onComplted = {});

    // Buttons. The offer plays a rewarded video; no-thanks and continue close the page.
    void MultiplyRewardButton();
    void NoThanksButton();
    void HomeButton();
    void Test() {}

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIComplete>& t);

private:
    void FlyCoins(engine::Delegate<> onHit);
    void OnRewardVideo(bool hasReward);
    void UpdateCoinsText();
    void KillTimers();
    void SetNoThanksInteractable(bool on);

    TweenHandle stepCase;  // the next step of the show
    TweenHandle rewardCountCase;
    TweenHandle rewardPushCase;
    TweenHandle hideCase;
};

}  // namespace Orvanta::Portivo
