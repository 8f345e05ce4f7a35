#pragma once
// The advertising wrapper. This desktop build has no ad network: a rewarded
// video is the advert screen of the scene (RewardedVideoOverlay), a few seconds
// long with a close button; the reward is earned only by watching it to the
// end. Without an advert screen, or with the length set to zero, a request is
// answered at the end of the frame with the granted flag. Every request gets
// exactly one answer, on the main thread, at the end of a frame.

#include "engine/core/event.h"

#include <functional>
#include <string>

namespace Orvanta {

class RewardedVideoOverlay;

class AdsManager {
public:
    using RewardCallback = std::function<void(bool hasReward)>;

    static void LoadFirstAds();
    static bool IsRewardBasedVideoLoaded();
    // placement: "rewarded_coffee", "rewarded_chest", "rewarded_seagull", ...
    // A request made while a video is still running is refused: it is answered
    // without reward.
    static void ShowRewardBasedVideo(const std::string& placement, RewardCallback callback,
                                     bool showErrorMessage = true);
    static void ShowInterstitial(std::function<void()> onClosed = {});
    static void HideBanner();
    static void ShowBanner();
    static bool IsBannerShown();

    // Raised whenever a rewarded video has loaded.
    static engine::Event<>& OnRewardedVideoLoaded();

    // True from a request until its answer has been delivered.
    static bool IsShowingRewardedVideo();

    // Length of the advert in seconds; a negative value (the default) keeps the
    // screen's own. Zero skips the screen: the answer comes at the end of the
    // frame (autoplay, tests).
    static void SetVideoLength(float seconds);
    static float VideoLengthOverride();

    // Test and autoplay control: whether answers given without the screen grant
    // their reward.
    static void SetRewardGranted(bool granted);
    // Delivers pending answers now (the frame loop does this at the end of each
    // frame).
    static void Flush();
    static int PendingCount();
    static const std::string& LastPlacement();
    // Forgets every request and setting (tests).
    static void ResetForTests();

    // Called by the advert screen when it closes: WATCHED when it ran to the end.
    static void OnVideoFinished(bool watched);
    static void SetLiveOverlay(RewardedVideoOverlay* overlay);
    static RewardedVideoOverlay* LiveOverlay();
};

}  // namespace Orvanta
