#pragma once
// A purchase zone that sells the next stage of one upgrade. When a stage is bought it buys it,
// hides, resets its count and, while stages remain, comes back with the next price; after the
// last stage it stays hidden for good. The paid amount is kept under
// "Upgrade Purchase Point:" + the upgrade type's name.

#include "engine/assets/reflection.h"
#include "framework/core/simple_callback.h"
#include "framework/tween/tween_case.h"
#include "game/economy/purchase_zone_behavior.h"
#include "game/upgrades/upgrade_type.h"

#include <string>

namespace engine {
class SpriteRenderer;
}

namespace Orvanta::Portivo {

class BaseUpgrade;

class UpgradePurchaseZoneBehavior : public PurchaseZoneBehavior {
public:
    static constexpr float PREVIEW_SHOW_DISTANCE = 15.0f;
    static constexpr float PREVIEW_HIDE_DISTANCE = 15.1f;  // the gap keeps it from flickering
    static constexpr float PREVIEW_SCALE_TIME = 0.4f;

    UpgradeType type = UpgradeType::GameProgress;
    engine::SpriteRenderer* previewSpriteRenderer = nullptr;
    // The price tag's picture of what the stage on sale brings; optional.
    engine::SpriteRenderer* stageIcon = nullptr;
    // Raised when the zone comes back for the next stage.
    SimpleCallback OnRespawned;

    UpgradePurchaseZoneBehavior() { shouldDisableOnHide = false; }

    bool AutoRespawnOn() const { return autoRespawnOn; }
    void SetAutoRespawnOn(bool value) { autoRespawnOn = value; }
    // The last stage is sold.
    bool IsFinished() const;
    BaseUpgrade* Upgrade() const { return upgrade; }
    int NextLevel() const { return nextLevel; }
    bool IsPreviewActive() const { return isPreviewActivate; }

    // Sets the zone up for its type: the price of the next stage and the record of its payment.
    // An upgrade with no stage left (or none registered) hides the zone at once.
    void Init();
    void Init(UpgradeType upgradeType);
    using PurchaseZoneBehavior::Init;

    void OnHideAnimEnded() override;
    // Logs cost, amount left and amount spent.
    void Info() const;

    static std::string SaveKey(UpgradeType upgradeType);
    // The picture of what stage LEVEL of UPGRADE brings: a worker of the kind it hires, a
    // bigger ship or truck, a new pier, the next harbour. Empty for a level out of range.
    static std::string StageIconSprite(const BaseUpgrade& upgrade, int level);
    static constexpr const char* ICON_FOLDER = "sprites/upgrades/";

    void Update() override;

    static void Reflect(engine::TypeBuilder<UpgradePurchaseZoneBehavior>& t);

private:
    void OnUpgradeBought();
    void SetPreview(int level);
    void SetStageIcon(int level);
    void HidePreviewNow();
    void DeactivatePreview();

    BaseUpgrade* upgrade = nullptr;
    int nextLevel = 0;
    bool autoRespawnOn = true;
    bool isPreviewActivate = false;
    bool isPreviewExists = false;
    bool shouldRespawn = false;
    bool isSubscribed = false;
    TweenHandle previewTweenCase;
};

}  // namespace Orvanta::Portivo
