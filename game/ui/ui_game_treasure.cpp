// The game page's treasure panel: the chest's offer, the video, the reveal
// drawn by the preview chest, and the reward paid when the panel closes. The
// chest itself (game/bonus) opens the panel and draws the reward; it is reached
// through ITreasureRewards.

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_helper.h"
#include "framework/tween/tween_extensions.h"
#include "framework/tween/ui_tweens.h"
#include "game/bonus/treasure_callbacks.h"
#include "game/bonus/treasure_preview.h"
#include "game/ui/ui_game.h"

#include <cmath>

namespace Orvanta::Portivo {

namespace {
constexpr float POP_SCALE = 1.1f;
constexpr float POP_TIME = 0.3f, SETTLE_TIME = 0.1f;
constexpr float PICTURE_FADE_TIME = 1.0f;
constexpr float REWARD_FADE_TIME = 0.4f;
constexpr float REWARD_DROP = 100.0f;  // canvas units the reward picture rises from
constexpr float REWARD_RISE_TIME = 0.4f;

// Both overloads accept null, so authored references may be left unset. The component one switches
// the whole game object, not just the component.
void SetActive(engine::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}
void SetActive(engine::Component* c, bool active) {
    if (c) c->gameObject().SetActive(active);
}
}  // namespace

void UIGame::ReflectTreasure(engine::TypeBuilder<UIGame>& t) {
    t.Field("openTreasurePanel", &UIGame::openTreasurePanel)
        .Field("rewardPanel", &UIGame::rewardPanel)
        .Field("chestRawImage", &UIGame::chestRawImage)
        .Field("rewardImage", &UIGame::rewardImage)
        .Field("rewardShineImage", &UIGame::rewardShineImage)
        .Field("closeButtonBig", &UIGame::closeButtonBig)
        .Field("closeButtonCross", &UIGame::closeButtonCross)
        .Field("moneyRewardSprite", &UIGame::moneyRewardSprite)
        .Field("treasureMoneyRewardPanel", &UIGame::treasureMoneyRewardPanel)
        .Field("moneyRewardText", &UIGame::moneyRewardText)
        .Field("treasureSkinRewardPanel", &UIGame::treasureSkinRewardPanel)
        .Field("skinDescriptionText", &UIGame::skinDescriptionText);
}

// Stops what an earlier opening may still be running, so that no old fade or scale writes over a
// panel that has just been reset.
void UIGame::KillTreasureTweens() {
    treasurePanelCase.Kill();
    chestImageCase.Kill();
    rewardPanelCase.Kill();
    rewardImageCase.Kill();
    rewardShineCase.Kill();
    rewardMoveCase.Kill();
}

void UIGame::OnDisable() {
    // The flag pairs each += with one -=. The handler is also removed when the chest opens and
    // when the panel closes, whichever comes first.
    if (chestOpenedSubscribed) {
        TreasureUICallbacksReceiver::OnChestOpened() -= engine::Bind(this, &UIGame::OnChestOpened);
        chestOpenedSubscribed = false;
    }
}

bool UIGame::IsTreasurePanelOpened() const {
    if (!treasurePanel || !treasurePanel->activeSelf()) return false;
    // The panel's own pop scale: the canvas above it may be scaled to the screen.
    const engine::Vector3 d = treasurePanel->transform().localScale() - engine::Vector3(1.0f);
    // A squared distance, so the tolerance is 0.00001 in scale. At the top of the pop, 1.1 on
    // three axes, it is 3 * 0.01 = 0.03 and the panel does not count as open.
    return glm::dot(d, d) < 1e-10f;
}

void UIGame::ShowTreasurePanel() {
    if (!treasurePanel) {
        engine::Log::Error("[UIGame]: There is no treasure panel!");
        return;
    }
    // These two flags last for one offer: the first lets OpenTreasureChest ask for a video again,
    // the second lets CloseTreasurePanel work again.
    treasureVideoRequested = false;
    treasurePanelClosing = false;
    SetActive(treasurePanel, true);
    SetActive(openTreasurePanel, true);
    SetActive(rewardPanel, false);
    // CloseTreasurePanel decides what to pay by which of these two panels is active, so both must
    // start off. An offer closed without a reveal then pays nothing.
    SetActive(treasureMoneyRewardPanel, false);
    SetActive(treasureSkinRewardPanel, false);
    // Must come before the scale is zeroed and the new pop starts: a closing tween still running
    // would go on shrinking the panel.
    KillTreasureTweens();
    treasurePanel->transform().SetLocalScale(0.0f);
    treasurePanelCase = DOPushScale(treasurePanel->transform(), POP_SCALE, 1.0f, POP_TIME, SETTLE_TIME,
                                    Ease::Type::SineIn, Ease::Type::SineIn);
}

void UIGame::OpenTreasureChest() {
    // The offer's button: one video per offer, and none once the offer has gone.
    if (treasureVideoRequested || !openTreasurePanel || !openTreasurePanel->activeInHierarchy()) return;
    // Set before the request, so a second tap while the video is pending is dropped.
    treasureVideoRequested = true;
    engine::Ref<UIGame> self(this);
    AdsManager::ShowRewardBasedVideo(
        TREASURE_PLACEMENT,
        [self](bool hasReward) {
            UIGame* g = self.Get();
            if (!g) return;
            if (!hasReward) {
                g->CloseTreasurePanel();  // the chest stays reachable
                return;
            }
            // Looked up when the video ends, not when it was asked for, since the chest may be
            // gone by then. Without one the panel closes with nothing to pay.
            if (ITreasureRewards* rewards = ITreasureRewards::Live())
                rewards->OnChestOpened();
            else
                g->CloseTreasurePanel();
        },
        true);
}

void UIGame::OpenTreasureMoneyRewardPanel(int moneyAmount) {
    // Only notes which panel to reveal. It is switched on later, from OnChestOpened, once the
    // chest picture has faded.
    currentRewardPanel = treasureMoneyRewardPanel;
    if (rewardImage) {
        rewardImage->sprite = moneyRewardSprite;
        // An empty sprite name clears the texture, so the picture of the last reward does not
        // stay.
        rewardImage->SetTexture(moneyRewardSprite.empty() ? nullptr : engine::LoadTexture(moneyRewardSprite));
    }
    if (moneyRewardText) moneyRewardText->SetText(CurrenciesHelper::Format(moneyAmount));
    PlayChestOpenAnimation();
}

void UIGame::OpenTreasureSkinRewardPanel(const TreasureSkin& skin) {
    currentRewardPanel = treasureSkinRewardPanel;
    if (rewardImage) {
        rewardImage->sprite = skin.unlockedIcon;
        rewardImage->SetTexture(skin.unlockedIcon.empty() ? nullptr : engine::LoadTexture(skin.unlockedIcon));
    }
    if (skinDescriptionText) skinDescriptionText->SetText(skin.description);
    PlayChestOpenAnimation();
}

void UIGame::PlayChestOpenAnimation() {
    SetActive(openTreasurePanel, false);
    SetActive(rewardPanel, true);
    TreasurePreview::OpenChest();
    if (!chestOpenedSubscribed) {
        TreasureUICallbacksReceiver::OnChestOpened() += engine::Bind(this, &UIGame::OnChestOpened);
        chestOpenedSubscribed = true;
    }
    SetActive(rewardImage, false);
    SetActive(rewardShineImage, false);
    // The last reveal faded the picture to 0; without this the chest would open unseen.
    if (chestRawImage) chestRawImage->color.a = 1.0f;
    // Both close buttons stay off until the reward panel has faded in, when the callback in
    // OnChestOpened brings them back.
    SetActive(closeButtonBig, false);
    SetActive(closeButtonCross, false);
}

void UIGame::OnChestOpened() {
    // One opening is enough; the next PlayChestOpenAnimation subscribes again.
    if (chestOpenedSubscribed) {
        TreasureUICallbacksReceiver::OnChestOpened() -= engine::Bind(this, &UIGame::OnChestOpened);
        chestOpenedSubscribed = false;
    }
    engine::Ref<UIGame> self(this);
    // With a chest picture, its fade takes 1.0 s and the panel's 0.4 s, so the close buttons come
    // at 1.4 s. Without one the panel fade starts at once and they come at 0.4 s.
    auto showRewards = [self] {
        UIGame* g = self.Get();
        if (!g || !g->currentRewardPanel) return;
        engine::CanvasGroup& group = *g->currentRewardPanel;
        group.gameObject().SetActive(true);
        group.alpha = 0.0f;
        g->rewardPanelCase = DOFade(group, 1.0f, REWARD_FADE_TIME).OnComplete([self] {
            UIGame* page = self.Get();
            if (!page) return;
            SetActive(page->closeButtonBig, true);
            SetActive(page->closeButtonCross, true);
        });
    };
    if (chestRawImage)
        chestImageCase =
            DOFade(*chestRawImage, 0.0f, PICTURE_FADE_TIME).SetEasing(Ease::Type::CubicIn).OnComplete(showRewards);
    else
        showRewards();

    // The reward picture does not wait for showRewards: it pops up while the chest picture is
    // still fading.
    if (rewardImage) {
        rewardImage->transform().SetLocalScale(0.0f);
        rewardImage->gameObject().SetActive(true);
        rewardImageCase =
            DOPushScale(rewardImage->transform(), 1.0f, 1.0f, POP_TIME, SETTLE_TIME).SetEasing(Ease::Type::CubicIn);
        if (engine::RectTransform* rect = rewardImage->rectTransform()) {
            // Its laid-out place, kept from the first reveal: a reveal cut short must not leave
            // the next one lower.
            if (!rewardImageHomeKnown) {
                rewardImageHome = rect->anchoredPosition();
                rewardImageHomeKnown = true;
            }
            rect->SetAnchoredPosition(rewardImageHome - engine::Vector2(0.0f, REWARD_DROP));
            // With a home of (0, 50) the picture starts at (0, -50) and rises 100 units in 0.4 s,
            // as long as the 0.3 + 0.1 s of its scale.
            rewardMoveCase = DOAnchoredPosition(*rect, rewardImageHome, REWARD_RISE_TIME);
        }
    }
    if (rewardShineImage) {
        rewardShineImage->transform().SetLocalScale(0.0f);
        rewardShineImage->gameObject().SetActive(true);
        rewardShineCase = DOPushScale(rewardShineImage->transform(), 1.0f, 1.0f, POP_TIME, SETTLE_TIME)
                              .SetEasing(Ease::Type::CubicIn);
    }
}

void UIGame::ReceiveTreasureRewardButton() { CloseTreasurePanel(); }

void UIGame::CloseTreasurePanel() {
    // Done before the early returns, so the chest is hidden and the handler removed even when
    // there is no panel or it is already closing.
    TreasurePreview::HideChest();
    if (chestOpenedSubscribed) {
        TreasureUICallbacksReceiver::OnChestOpened() -= engine::Bind(this, &UIGame::OnChestOpened);
        chestOpenedSubscribed = false;
    }
    if (!treasurePanel) return;
    // A panel already closing or closed pays nothing again (both close buttons
    // stay under the finger while it shrinks).
    const bool wasOpen = treasurePanel->activeSelf() && !treasurePanelClosing;
    if (!wasOpen) return;
    treasurePanelCase.Kill();
    // Nothing here switches the panel off: it stays active at scale 0, so this flag is what blocks
    // a second payment until ShowTreasurePanel clears it.
    treasurePanelClosing = true;
    treasurePanelCase = DOPushScale(treasurePanel->transform(), POP_SCALE, 0.0f, SETTLE_TIME, POP_TIME,
                                    Ease::Type::SineIn, Ease::Type::SineIn);
    ITreasureRewards* rewards = ITreasureRewards::Live();
    if (treasureMoneyRewardPanel && treasureMoneyRewardPanel->gameObject().activeSelf()) {
        // Money is paid from the animation's callback, so the rewards object is looked up again
        // there instead of keeping a pointer that may have died.
        ShowMoneyRewardAnimation([] {
            if (ITreasureRewards* r = ITreasureRewards::Live()) r->ApplyMoneyReward();
        });
    }
    // A skin has no animation to wait for and is applied at once.
    if (treasureSkinRewardPanel && treasureSkinRewardPanel->gameObject().activeSelf() && rewards)
        rewards->ApplySkinReward();
}

}  // namespace Orvanta::Portivo
