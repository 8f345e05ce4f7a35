/*
 * Sells the stages of one upgrade one after another from the same spot. Init picks the stage after
 * the current level and loads its price and payment record; a purchase runs OnUpgradeBought, which
 * raises the level and starts the hide, and OnHideAnimEnded then clears the payment and either
 * shows the zone again or switches it off. The fields nextLevel, cost and shouldRespawn carry the
 * state from one step to the next. Apart from that cycle, Update pops a preview picture in and out
 * by the player's distance.
 */
#include "game/economy/upgrade_purchase_zone_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "framework/save/string_hash.h"
#include "framework/tween/tween_extensions.h"
#include "game/economy/economy_player.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"

#include <glm/geometric.hpp>

namespace Orvanta::Portivo {

void UpgradePurchaseZoneBehavior::Reflect(engine::TypeBuilder<UpgradePurchaseZoneBehavior>& t) {
    t.Inherit<PurchaseZoneBehavior>()
        .Field("type", &UpgradePurchaseZoneBehavior::type)
        .Field("previewSpriteRenderer", &UpgradePurchaseZoneBehavior::previewSpriteRenderer)
        .Field("stageIcon", &UpgradePurchaseZoneBehavior::stageIcon)
        .Field("autoRespawnOn", &UpgradePurchaseZoneBehavior::autoRespawnOn);
}

// Init hashes this text to find the payment record, so a change to the prefix or to a type's name
// would cut zones off from payments already saved.
std::string UpgradePurchaseZoneBehavior::SaveKey(UpgradeType upgradeType) {
    return "Upgrade Purchase Point:" + std::string(UpgradeTypeName(upgradeType));
}

// Also true before Init and for a type with no upgrade, since both leave the pointer null.
bool UpgradePurchaseZoneBehavior::IsFinished() const { return !upgrade || nextLevel >= upgrade->UpgradesCount(); }

void UpgradePurchaseZoneBehavior::Init(UpgradeType upgradeType) {
    type = upgradeType;
    Init();
}

void UpgradePurchaseZoneBehavior::Init() {
    upgrade = UpgradesController::GetUpgradeByType(type);  // logs when there is none
    if (!upgrade) {
        Hide(true);
        return;
    }
    // Levels count from 0. With 4 stages, level 2 puts stage 3 on sale, while level 3 gives 4,
    // which is past the end, and the zone hides.
    nextLevel = upgrade->UpgradeLevel() + 1;
    if (nextLevel >= upgrade->UpgradesCount()) {
        Hide(true);
        return;
    }
    SetPreview(nextLevel);
    HidePreviewNow();
    SetStageIcon(nextLevel);
    cost = upgrade->GetUpgradeCost(nextLevel);
    PurchaseZoneBehavior::Init(StringHash(SaveKey(type)));
    // A record still marked bought was saved during the hide that follows a purchase: that
    // stage is owned already (the level rises in the same call), so its payment is spent.
    if (IsBought()) {
        save->Reset();
        RedrawAmount();
    }
    // Zones are reused from level to level: one subscription, so one payment buys one stage.
    if (!isSubscribed) {
        OnBought += engine::Bind(this, &UpgradePurchaseZoneBehavior::OnUpgradeBought);
        isSubscribed = true;
    }
}

void UpgradePurchaseZoneBehavior::OnUpgradeBought() {
    if (!upgrade) return;
    upgrade->UpgradeStage();
    // Read back after the upgrade has raised the level: a purchase that goes from level 1 to 2
    // puts stage 3 on sale.
    nextLevel = upgrade->UpgradeLevel() + 1;
    SetPreview(nextLevel);
    HidePreviewNow();
    // Decided before hiding: a zone without a hide animation ends its hide right away.
    if (nextLevel >= upgrade->UpgradesCount()) {
        // Nothing is left to sell. Clearing the flag along with the subscription lets a later Init
        // subscribe again.
        OnBought -= engine::Bind(this, &UpgradePurchaseZoneBehavior::OnUpgradeBought);
        isSubscribed = false;
        shouldRespawn = false;
    } else {
        // Fixed at the moment of purchase, so a call to SetAutoRespawnOn during the hide affects
        // the next purchase and not this one.
        shouldRespawn = autoRespawnOn;
    }
    Hide(false);
}

// Ends in one of three ways. With shouldRespawn set, the zone comes back with the new price; with
// a cost of -1, which stands for no price, the object is switched off; with a price but no
// respawn, the record is reset and the zone is left hidden.
void UpgradePurchaseZoneBehavior::OnHideAnimEnded() {
    cost = upgrade ? upgrade->GetUpgradeCost(nextLevel) : -1;
    DeactivatePreview();
    if (cost != -1) {
        save->Reset();
        RedrawAmount();
        SetStageIcon(nextLevel);
    }
    IEconomyPlayer* p = Player();
    // The live player stands in when the zone has none of its own, so that the player is let go
    // before the zone can show again.
    if (!p) p = IEconomyPlayer::Live();
    if (p) p->ExitBuyingPoint(*this);
    if (shouldRespawn) {
        // Used up before the listeners run, so each respawn needs a new purchase to set it.
        shouldRespawn = false;
        OnRespawned.Invoke();
        // A trigger that stays on keeps the old overlap, so a player still standing here (it
        // was just let go above) would never pay for the next stage without stepping out and
        // in again. Switched off and on, it reports that player as entering anew.
        SetTriggerEnabled(false);
        Show(false);
    } else if (cost == -1) {
        gameObject().SetActive(false);
        SetTriggerEnabled(false);
    }
}

void UpgradePurchaseZoneBehavior::Info() const {
    engine::Log::InfoF("Cost: {}", cost);
    engine::Log::InfoF("AmountLeft: {}", AmountLeft());
    engine::Log::InfoF("AmountSpent: {}", AmountSpent());
}

// ---- the tag's icon ----

std::string UpgradePurchaseZoneBehavior::StageIconSprite(const BaseUpgrade& u, int level) {
    // This check comes first because the level is used as an index into the crew's stages further
    // down.
    if (level < 0 || level >= u.UpgradesCount()) return {};
    const std::string_view name = UpgradeTypeName(u.GetUpgradeType());
    std::string icon;
    // One type is matched by value and the rest by the start of their name, so types that share a
    // prefix share an icon.
    if (u.GetUpgradeType() == UpgradeType::GameProgress) {
        icon = "harbour";
    } else if (name.starts_with("SeaportProgress")) {
        icon = "pier";
    } else if (name.starts_with("PierCar")) {
        icon = "truck";
    } else if (name.starts_with("PierBoat")) {
        icon = "ship";
    } else if (name.starts_with("PierWorkers")) {
        // Stays the icon for the first stage, which has no earlier crew to compare with, and for a
        // worker kind without a case below.
        icon = "worker";
        // The crew member the stage brings: the first place whose worker changes.
        if (const auto* crew = dynamic_cast<const PierWorkersUpdate*>(&u); crew && level > 0) {
            const std::vector<WorkerType>& before = crew->upgrades[static_cast<size_t>(level - 1)].workers;
            const std::vector<WorkerType>& after = crew->upgrades[static_cast<size_t>(level)].workers;
            // From {Idle, Trolley} to {Idle, Forklift}, place 0 is equal and skipped, and place 1
            // gives the forklift. A place beyond the old crew's size counts as changed.
            for (size_t i = 0; i < after.size(); ++i) {
                if (i < before.size() && before[i] == after[i]) continue;
                switch (after[i]) {
                    case WorkerType::Trolley: icon = "trolley"; break;
                    case WorkerType::Forklift: icon = "forklift"; break;
                    case WorkerType::Drone: icon = "drone"; break;
                    default: break;
                }
                // A place that turned Idle brings nobody, so the search goes on past it.
                if (after[i] != WorkerType::Idle) break;
            }
        }
    } else {
        return {};
    }
    return std::string(ICON_FOLDER) + icon + ".png";
}

void UpgradePurchaseZoneBehavior::SetStageIcon(int level) {
    if (!stageIcon || !upgrade) return;
    const std::string sprite = StageIconSprite(*upgrade, level);
    // An empty path leaves the old icon in place, and an unchanged one is not set again.
    if (!sprite.empty() && sprite != stageIcon->sprite) stageIcon->SetSpritePath(sprite);
}

// ---- preview ----

void UpgradePurchaseZoneBehavior::SetPreview(int level) {
    std::string picture = upgrade ? upgrade->GetPreviewImage(level) : std::string();
    // Without a picture Update returns at once, so the old sprite is never popped up for the wrong
    // stage.
    isPreviewExists = !picture.empty();
    if (previewSpriteRenderer && isPreviewExists) previewSpriteRenderer->SetSpritePath(picture);
}

void UpgradePurchaseZoneBehavior::DeactivatePreview() {
    if (previewSpriteRenderer) previewSpriteRenderer->gameObject().SetActive(false);
}

// The tween is stopped first so that it can't go on scaling a hidden preview. With the flag
// cleared, Update is free to pop the preview up anew from zero.
void UpgradePurchaseZoneBehavior::HidePreviewNow() {
    previewTweenCase.Kill();
    isPreviewActivate = false;
    DeactivatePreview();
}

void UpgradePurchaseZoneBehavior::Update() {
    if (!isPreviewExists || !previewSpriteRenderer) return;
    engine::Transform* playerT = IEconomyPlayer::LiveTransform();
    if (!playerT) return;
    float d = glm::distance(playerT->position(), transform().position());
    engine::Transform& preview = previewSpriteRenderer->transform();
    // At 14.9 the preview shows, at 15.05 neither branch applies and it stays as it was, and at
    // 15.2 it shrinks away. The flag makes each change start one tween rather than one per frame.
    if (d > PREVIEW_HIDE_DISTANCE && isPreviewActivate) {
        isPreviewActivate = false;
        previewTweenCase.Kill();
        previewTweenCase = DOScale(preview, 0.0f, PREVIEW_SCALE_TIME)
                               .SetEasing(Ease::Type::BackIn)
                               .OnComplete(engine::Bind(this, &UpgradePurchaseZoneBehavior::DeactivatePreview));
    } else if (d < PREVIEW_SHOW_DISTANCE && !isPreviewActivate) {
        isPreviewActivate = true;
        // A shrink still running would otherwise complete later and switch off the preview that is
        // being shown here.
        previewTweenCase.Kill();
        preview.gameObject().SetActive(true);
        preview.SetLocalScale(0.0f);
        previewTweenCase = DOScale(preview, 1.0f, PREVIEW_SCALE_TIME).SetEasing(Ease::Type::BackOut);
    }
}

}  // namespace Orvanta::Portivo
