#pragma once
// The advert screen a rewarded video plays on: a full-screen layer on a canvas
// above every page, which takes every touch while it is up, counts a few
// seconds down and offers a close button. It closes by itself at the end
// (reward earned); the close button ends it early (no reward). It counts real
// seconds, so a paused or slowed game does not stretch the advert.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"

#include <string>

namespace engine {
class Image;
class Text;
class RectTransform;
}  // namespace engine

namespace Orvanta {

class RewardedVideoOverlay : public engine::Component {
public:
    float duration = 5.0f;                     // [Units: s] the advert's authored length
    engine::GameObject* screen = nullptr;      // shown while a video plays
    static constexpr const char* COUNTDOWN_TEXT_KEY = "advert.countdown";   // "Reward in {0}"
    engine::Text* countdownText = nullptr;     // "Reward in 3"
    engine::Image* progressFill = nullptr;     // horizontal fill, 0 -> 1 over the advert
    engine::RectTransform* spinner = nullptr;  // turns while the advert plays
    engine::GameObject* closeButton = nullptr;

    // Starts a video of LENGTH seconds (AdsManager calls this).
    void Play(const std::string& placement, float length);
    // The close button: ends the video early, without reward.
    void CloseButton();
    bool IsPlaying() const { return playing; }
    float Remaining() const { return remaining; }
    const std::string& Placement() const { return placement; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<RewardedVideoOverlay>& t);

private:
    void Finish(bool watched);
    void Refresh();

    bool playing = false;
    float length = 0.0f;
    float remaining = 0.0f;
    std::string placement;
};

// Registers the advert screen with the asset loader. Harmless to call again.
void RegisterAdsTypes();

}  // namespace Orvanta
