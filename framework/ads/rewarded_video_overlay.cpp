/*
 * Plays one advert at a time as a countdown in unscaled time. Play arms it, Update runs it down,
 * and both the natural end and the close button go through Finish, which hides the screen and
 * reports to AdsManager. Awake and OnDestroy tell AdsManager which screen is live.
 */
#include "framework/ads/rewarded_video_overlay.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "framework/ads/ads_manager.h"
#include "framework/localization/localization.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvanta {

void RewardedVideoOverlay::Reflect(engine::TypeBuilder<RewardedVideoOverlay>& t) {
    t.Field("duration", &RewardedVideoOverlay::duration)
        .Field("screen", &RewardedVideoOverlay::screen)
        .Field("countdownText", &RewardedVideoOverlay::countdownText)
        .Field("progressFill", &RewardedVideoOverlay::progressFill)
        .Field("spinner", &RewardedVideoOverlay::spinner)
        .Field("closeButton", &RewardedVideoOverlay::closeButton);
}

void RegisterAdsTypes() {
    engine::ComponentRegistry::Register<RewardedVideoOverlay>("RewardedVideoOverlay");
    engine::UIActions::Register<RewardedVideoOverlay>("CloseButton", &RewardedVideoOverlay::CloseButton);
}

void RewardedVideoOverlay::Awake() {
    if (screen) screen->SetActive(false);
    AdsManager::SetLiveOverlay(this);
}

void RewardedVideoOverlay::OnDestroy() {
    // Another screen may have registered since, and its entry must stay. Clearing our own entry
    // mid-video also makes AdsManager answer the request without reward.
    if (AdsManager::LiveOverlay() == this) AdsManager::SetLiveOverlay(nullptr);
}

void RewardedVideoOverlay::Play(const std::string& placementName, float seconds) {
    placement = placementName;
    length = std::max(seconds, 0.0f);
    remaining = length;
    playing = true;
    if (screen) screen->SetActive(true);
    if (closeButton) closeButton->SetActive(true);
    Refresh();
}

void RewardedVideoOverlay::CloseButton() {
    // A press after the end does nothing, so a finished video is not reported twice.
    if (playing) Finish(false);
}

void RewardedVideoOverlay::Update() {
    if (!playing) return;
    remaining -= engine::Time::unscaledDeltaTime;
    // The angle follows the total time rather than adding up steps, so it does not depend on the
    // frame rate.
    if (spinner) spinner->transform().SetLocalEulerAngles({0.0f, 0.0f, -engine::Time::unscaledTime * 90.0f});
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        Finish(true);
        return;
    }
    Refresh();
}

// The seconds are rounded up: with 2.1 left the text shows 3. The fill is the part already
// watched, so 2 of 5 seconds left gives 0.6; a zero length counts as full instead of dividing by
// zero.
void RewardedVideoOverlay::Refresh() {
    if (countdownText)
        countdownText->SetText(Localization::Format(COUNTDOWN_TEXT_KEY, static_cast<int>(std::ceil(remaining))));
    if (progressFill) progressFill->SetFillAmount(length > 0.0f ? 1.0f - remaining / length : 1.0f);
}

void RewardedVideoOverlay::Finish(bool watched) {
    playing = false;
    if (screen) screen->SetActive(false);
    AdsManager::OnVideoFinished(watched);
}

}  // namespace Orvanta
