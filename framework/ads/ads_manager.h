#pragma once
// The advertising wrapper. This desktop build has no ad network: a rewarded video is a short
// break that always grants its reward, answered on the main thread at the end of the frame,
// exactly once per request. The calls are the ones the game makes of a real wrapper.

#include "engine/core/event.h"

#include <functional>
#include <string>

namespace Orvanta {

class AdsManager {
public:
    using RewardCallback = std::function<void(bool hasReward)>;

    static void LoadFirstAds();
    static bool IsRewardBasedVideoLoaded();
    // placement: "rewarded_coffee", "rewarded_chest", "rewarded_seagull", ...
    static void ShowRewardBasedVideo(const std::string& placement, RewardCallback callback, bool showErrorMessage = true);
    static void ShowInterstitial(std::function<void()> onClosed = {});
    static void HideBanner();
    static void ShowBanner();
    static bool IsBannerShown();

    // Raised whenever a rewarded video has loaded.
    static engine::Event<>& OnRewardedVideoLoaded();

    // Test and autoplay control: whether the next videos grant their reward.
    static void SetRewardGranted(bool granted);
    // Delivers pending answers now (the frame loop does this at the end of each frame).
    static void Flush();
    static int PendingCount();
    static const std::string& LastPlacement();
};

}  // namespace Orvanta
