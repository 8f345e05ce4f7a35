/*
 * Turns video requests into answers that wait in a queue until the end of the frame. A request
 * either starts the live advert screen, which later reports back through OnVideoFinished, or goes
 * straight into the queue with the granted flag. Both paths meet in Flush, which a world hook
 * calls once a frame. All state sits in one static State, so it outlives scenes and worlds.
 */
#include "framework/ads/ads_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/ads/rewarded_video_overlay.h"

#include <vector>

namespace Orvanta {
namespace {

struct Pending {
    AdsManager::RewardCallback callback;
    bool reward;
};

// A request is either in running or in pending, not in both. running holds a callback only while
// isRunning is true.
struct State {
    std::vector<Pending> pending;
    AdsManager::RewardCallback running;  // the request the advert screen is playing
    bool isRunning = false;
    bool granted = true;
    bool banner = false;
    bool loaded = false;
    float lengthOverride = -1.0f;
    std::string lastPlacement;
    uint64_t hookedWorld = 0;
    int hookId = 0;
    engine::Ref<RewardedVideoOverlay> overlay;
};

State& S() {
    static State s;
    return s;
}

// Each world has its own phase hooks, so the serial tells whether the current one already has
// ours. Without a world nothing is hooked, and queued answers wait for a later hook or a direct
// Flush.
void EnsureHook() {
    engine::World* w = engine::World::CurrentOrNull();
    if (!w || S().hookedWorld == w->serial()) return;
    S().hookedWorld = w->serial();
    S().hookId = w->AddPhaseHook(engine::Phase::EndOfFrame, [] { AdsManager::Flush(); });
}

}  // namespace

void AdsManager::LoadFirstAds() {
    S().loaded = true;
    OnRewardedVideoLoaded().Invoke();
}

bool AdsManager::IsRewardBasedVideoLoaded() { return true; }

bool AdsManager::IsShowingRewardedVideo() { return S().isRunning || !S().pending.empty(); }

void AdsManager::ShowRewardBasedVideo(const std::string& placement, RewardCallback callback, bool) {
    // Without a callback there is nobody to answer: only the placement is recorded and no video
    // plays.
    if (!callback) {
        S().lastPlacement = placement;
        return;
    }
    EnsureHook();
    if (IsShowingRewardedVideo()) {
        // One video at a time: a second request must not earn a second reward.
        engine::Log::WarningF(
            "[AdsManager]: A rewarded video is already running; "
            "\"{}\" is answered without reward.",
            placement);
        S().pending.push_back({std::move(callback), false});
        return;
    }
    S().lastPlacement = placement;
    RewardedVideoOverlay* screen = S().overlay.Get();
    // An override of -1 with a 5 second screen gives 5; an override of 0 gives 0, which takes the
    // queue path below.
    const float length = S().lengthOverride >= 0.0f ? S().lengthOverride : (screen ? screen->duration : 0.0f);
    if (screen && length > 0.0f) {
        S().running = std::move(callback);
        S().isRunning = true;
        screen->Play(placement, length);
        return;
    }
    S().pending.push_back({std::move(callback), S().granted});
}

void AdsManager::OnVideoFinished(bool watched) {
    // A second report for the same video is dropped here, which keeps it to one answer per
    // request.
    if (!S().isRunning) return;
    S().isRunning = false;
    EnsureHook();
    S().pending.push_back({std::move(S().running), watched});
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    S().running = nullptr;
}

void AdsManager::SetLiveOverlay(RewardedVideoOverlay* overlay) {
    if (!overlay && S().isRunning) {
        // The screen went away mid-video (scene change): the request still gets its
        // one answer.
        OnVideoFinished(false);
    }
    S().overlay = overlay;
}

RewardedVideoOverlay* AdsManager::LiveOverlay() { return S().overlay.Get(); }

void AdsManager::ShowInterstitial(std::function<void()> onClosed) {
    if (onClosed) onClosed();
}

void AdsManager::HideBanner() { S().banner = false; }
void AdsManager::ShowBanner() { S().banner = true; }
bool AdsManager::IsBannerShown() { return S().banner; }

engine::Event<>& AdsManager::OnRewardedVideoLoaded() {
    static engine::Event<> e;
    return e;
}

void AdsManager::SetVideoLength(float seconds) { S().lengthOverride = seconds; }
float AdsManager::VideoLengthOverride() { return S().lengthOverride; }

void AdsManager::SetRewardGranted(bool granted) { S().granted = granted; }

void AdsManager::Flush() {
    // Answers may request new videos; those wait for the next flush.
    std::vector<Pending> now;
    // Swapping first keeps the loop valid when a callback adds to pending. It also makes
    // IsShowingRewardedVideo false during the answers, so a callback can start the next video.
    now.swap(S().pending);
    for (auto& p : now) p.callback(p.reward);
}

int AdsManager::PendingCount() { return static_cast<int>(S().pending.size()) + (S().isRunning ? 1 : 0); }
const std::string& AdsManager::LastPlacement() { return S().lastPlacement; }

// Outstanding callbacks are dropped unanswered. Zeroing hookedWorld makes the next request install
// a hook again.
void AdsManager::ResetForTests() {
    State& s = S();
    s.pending.clear();
    s.running = nullptr;
    s.isRunning = false;
    s.granted = true;
    s.lengthOverride = -1.0f;
    s.lastPlacement.clear();
    s.hookedWorld = 0;
    s.hookId = 0;
    s.overlay.Reset();
}

}  // namespace Orvanta
