#pragma once
// Two notices of the game scene that stand outside the pages:
//
// SaveNoticeBehavior: a banner that stays up while progress cannot reach the disk (a read-only
// or missing data folder, a full disk), saying why; the save is tried again at every save point
// and the banner goes when a write succeeds.
//
// HarbourCompleteBehavior: when the last stage of the last level is bought, confetti around the
// dock worker and a "Harbour complete!" banner for a few seconds. The harbour goes on working
// (and earning) as an idle game afterwards.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/tween/tween_case.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class ParticleSystem;
class Text;
}  // namespace engine

namespace Orvanta::Portivo {

class BaseUpgrade;
class SeaportBehavior;

class SaveNoticeBehavior : public engine::Component {
public:
    engine::GameObject* panel = nullptr;  // shown while there is a problem
    engine::Text* label = nullptr;
    // "Progress is not being saved: {0}.\n{1}  -  trying again at every save"
    static constexpr const char* SAVE_FAILED_TEXT_KEY = "notice.save_failed";

    // The words on the banner for a problem (empty: none).
    static std::string NoticeText(const std::string& problem, const std::string& folder);
    bool IsShown() const;

    void Awake() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<SaveNoticeBehavior>& t);

private:
    void Fit();

    engine::Vector2 authoredPosition{0.0f};
    std::string shownProblem;
    std::string shownLanguage;
};

class HarbourCompleteBehavior : public engine::Component {
public:
    static constexpr const char* MESSAGE = "Harbour complete!";  // the banner's English text (key "notice.harbour_complete")
    static constexpr float MARGIN = 16.0f;         // canvas units between a banner and the screen edge
    static constexpr float PORTRAIT_SCALE = 1.75f;  // a banner's size on a portrait screen, at most
    static constexpr float PORTRAIT_TOP = 390.0f;   // canvas units the corner buttons take at the top, upright

    engine::GameObject* banner = nullptr;
    std::vector<engine::ParticleSystem*> confetti;
    float showSeconds = 5.0f;  // [Units: s] the banner stays this long

    // Every stage of every upgrade of the seaport's level is bought, and no level follows it.
    static bool IsHarbourComplete(const SeaportBehavior& seaport);
    // Times the celebration ran in this run.
    int Celebrations() const { return celebrations; }
    bool IsBannerShown() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<HarbourCompleteBehavior>& t);

private:
    void OnUpgraded() { check = true; }
    void Celebrate();
    void HideBanner();

    engine::Vector2 authoredPosition{0.0f};
    std::vector<BaseUpgrade*> watched;
    bool check = false;
    bool celebrated = false;
    int celebrations = 0;
    TweenHandle bannerCase;
    TweenHandle hideCase;
};

}  // namespace Orvanta::Portivo
