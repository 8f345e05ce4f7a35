#pragma once
// The page shown during play: an overlay over the harbour with the coin counter's pop, the level
// label, the full-screen fade the level change hides behind, and the burst of coin icons that
// flies into the counter before a reward is paid. One lives in the scene; it registers itself so
// the fade and the fly-in target are reachable without a reference.
//
// The treasure chest, seagull and coffee point panels keep their places here; the parts of the
// game that drive them fill them in.

#include "engine/assets/reflection.h"
#include "engine/core/event.h"
#include "framework/core/simple_callback.h"
#include "framework/currency/currency_type.h"
#include "framework/tween/tween_case.h"
#include "framework/tween/ui_tweens.h"
#include "framework/ui/ui_page.h"
#include "framework/ui/ui_widgets.h"
#include "game/bonus/treasure_seams.h"
#include "game/flow/flow_seams.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class RawImage;
class RectTransform;
class Slider;
class Text;
}  // namespace engine
namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class WorldFollowButtonBehaviour;

class UIGame : public UIPage, public IGameHud {
public:
    static constexpr float SEAGULL_FIRST_COOLDOWN_TIME = 40.0f;  // seconds from the page's creation
    static constexpr float SEAGULL_COOLDOWN_TIME = 80.0f;
    static constexpr float FADE_TIME = 0.3f;
    static constexpr int REWARD_ICONS = 25;
    static constexpr float REWARD_SPREAD = 250.0f;     // canvas units around the burst's centre
    static constexpr float REWARD_BURST_TIME = 0.4f;
    static constexpr float REWARD_FLIGHT_TIME = 0.6f;
    static constexpr float REWARD_SPIN_TIME = 1.0f;
    static constexpr float REWARD_DELAY = 1.0f;        // the reward lands as the icons arrive
    static constexpr float LABEL_SCALE = 1.05f;
    static constexpr float COUNT_UP_TIME = 0.6f;       // the counter rolls up to money that arrives
    static constexpr const char* MONEY_POOL = "Flying Money";

    // Authored.
    engine::Slider* levelProgress = nullptr;
    UIScalableObject coinsLabel;
    engine::Text* coinsAmountText = nullptr;
    engine::RectTransform* flyingTextParent = nullptr;
    engine::RectTransform* flyingTarget = nullptr;
    engine::GameObject* treasurePanel = nullptr;
    engine::GameObject* openTreasurePanel = nullptr;   // the offer with its open button
    engine::GameObject* rewardPanel = nullptr;         // the reveal
    engine::RawImage* chestRawImage = nullptr;         // the preview camera's picture
    engine::Image* rewardImage = nullptr;
    engine::Image* rewardShineImage = nullptr;
    engine::GameObject* closeButtonBig = nullptr;
    engine::GameObject* closeButtonCross = nullptr;
    std::string moneyRewardSprite;                     // sprite path under assets/
    engine::CanvasGroup* treasureMoneyRewardPanel = nullptr;
    engine::Text* moneyRewardText = nullptr;
    engine::CanvasGroup* treasureSkinRewardPanel = nullptr;
    engine::Text* skinDescriptionText = nullptr;
    WorldFollowButtonBehaviour* coffeRVButton = nullptr;
    engine::RectTransform* seagullButtonRectTrasnform = nullptr;
    EaseCurve seagullVerticalMovementCurve;
    engine::GameObject* seagullPanel = nullptr;
    engine::Text* seaqullMoneyRewardText = nullptr;
    engine::RectTransform* seagullMoneyIcon = nullptr;  // the banknote before the amount
    engine::Image* fadeImage = nullptr;

    float HiddenPageDelay = 0.0f;
    Pool* moneyPool = nullptr;
    float seagullLastActivationTime = 0.0f;  // game time of the next seagull
    TweenHandle seagullMovementTweenCase;
    int32_t seagullRewardAmount = 0;
    static constexpr float SEAGULL_FLIGHT_TIME = 6.0f;
    static constexpr float SEAGULL_START_X = -800.0f, SEAGULL_END_X = 800.0f, SEAGULL_Y = -300.0f;
    static constexpr const char* SEAGULL_PLACEMENT = "rewarded_seagull";
    engine::CanvasGroup* currentRewardPanel = nullptr;  // the reward group the reveal shows
    static constexpr const char* TREASURE_PLACEMENT = "rewarded_chest";

    static UIGame* Instance();
    WorldFollowButtonBehaviour* CoffeRVButton() const { return coffeRVButton; }
    static engine::RectTransform* FlyingTextParent();
    static engine::RectTransform* FlyingTarget();
    static engine::Image* FadeImage();
    // Fades the screen to opaque, runs CALLBACK while it is covered, fades back.
    static void DoHidden(SimpleHandler callback);
    void DoHidden(std::function<void()> onHidden) override;

    void Show() override;
    void Hide() override;
    void ShowImmediately() override;
    void HideImmediately() override;

    // 25 coin icons burst out and fly into the counter; ON_COMPLETE runs a second later.
    void ShowMoneyRewardAnimation(SimpleHandler onComplete = {});
    void UpdateCashLabel(int cashAmounts);
    void UpdateLevelProgress(float value);
    // Debug: a million in the wallet; the seagull's offer of 2500.
    void AddMoneyButton();
    void Test();

    // The seagull bonus: a seagull crosses the screen; tapped, it offers money for a video.
    void ActivateSeagullButton();
    void DisableSeagullButton();
    void OnSeagullButtonClicked();
    void OpenSeagullPanel(int moneyAmount);
    void CloseSeagullPanel();
    void GetSeagullMoneyButton();
    // The offer for the dearest price on sale: 1.5 times it, in steps of 50 (halves to even).
    static int SeagullReward(int mostExpensivePrice);
    // Centres ICON and AMOUNT as one row on the panel, GAP canvas units apart, whatever the
    // amount's width, so the icon never covers a digit.
    static void LayOutIconAndAmount(engine::RectTransform& icon, engine::Text& amount, float gap);
    static constexpr float SEAGULL_ICON_GAP = 18.0f;

    // The treasure chest's panel: the offer, the video, the reveal in the preview, the reward.
    // A panel still popping in (or scaled away) counts as closed.
    bool IsTreasurePanelOpened() const;
    void ShowTreasurePanel();
    void OpenTreasureChest();
    void OpenTreasureMoneyRewardPanel(int moneyAmount);
    void OpenTreasureSkinRewardPanel(const TreasureSkin& skin);
    void PlayChestOpenAnimation();
    void OnChestOpened();
    void ReceiveTreasureRewardButton();
    void CloseTreasurePanel();

    // The level label shows the level being played (the game-progress stage, from 1).
    static void RefreshLevelNumber();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<UIGame>& t);

private:
    void FadeTo(float alpha, SimpleHandler onComplete);
    void OnCurrencyAmountChanged(CurrencyType type, int amount, int difference);
    bool currencySubscribed = false;
    void LaunchIcon();

    TweenHandle fadeCase;
    TweenHandle hideCase;
    TweenHandle seagullPanelCase;
    // One video per offer: a second tap while it runs, or once the panel closes, pays nothing.
    bool seagullOfferSpent = false;

    static void ReflectTreasure(engine::TypeBuilder<UIGame>& t);
    void KillTreasureTweens();
    bool chestOpenedSubscribed = false;
    bool treasureVideoRequested = false;
    bool treasurePanelClosing = false;
    bool rewardImageHomeKnown = false;
    engine::Vector2 rewardImageHome{0.0f};
    TweenHandle treasurePanelCase;
    TweenHandle chestImageCase;
    TweenHandle rewardPanelCase;
    TweenHandle rewardImageCase;
    TweenHandle rewardShineCase;
    TweenHandle rewardMoveCase;
};

}  // namespace Orvanta::Portivo
