#include "framework/ads/ads_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <vector>

namespace Orvanta {
namespace {

struct Pending {
    AdsManager::RewardCallback callback;
    bool reward;
};

struct State {
    std::vector<Pending> pending;
    bool granted = true;
    bool banner = false;
    bool loaded = false;
    std::string lastPlacement;
    uint64_t hookedWorld = 0;
    int hookId = 0;
};

State& S() {
    static State s;
    return s;
}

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

void AdsManager::ShowRewardBasedVideo(const std::string& placement, RewardCallback callback, bool) {
    S().lastPlacement = placement;
    if (!callback) return;
    EnsureHook();
    S().pending.push_back({std::move(callback), S().granted});
}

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

void AdsManager::SetRewardGranted(bool granted) { S().granted = granted; }

void AdsManager::Flush() {
    // Answers may request new videos; those wait for the next flush.
    std::vector<Pending> now;
    now.swap(S().pending);
    for (auto& p : now) p.callback(p.reward);
}

int AdsManager::PendingCount() { return static_cast<int>(S().pending.size()); }
const std::string& AdsManager::LastPlacement() { return S().lastPlacement; }

}  // namespace Orvanta
