#include "game/flow/next_level_zone.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"

namespace Orvanta::Portivo {

void NextLevelZone::Reflect(engine::TypeBuilder<NextLevelZone>& t) {
    t.Field("purchasePoint", &NextLevelZone::purchasePoint).Field("animator", &NextLevelZone::animator);
}

void NextLevelZone::Init() {
    if (!purchasePoint) return;
    // The level change follows the purchase: a zone coming back would sell the level after next.
    purchasePoint->SetAutoRespawnOn(false);
    purchasePoint->Init();
    // A purchase whose hide never finished (the level changed first, or the game was closed)
    // leaves its record bought; the stage now on sale starts unpaid.
    if (!purchasePoint->IsFinished() && purchasePoint->IsBought()) {
        purchasePoint->GetSave()->Reset();
        purchasePoint->RedrawAmount();
    }
}

bool NextLevelZone::HasSomethingToSell() const { return purchasePoint && !purchasePoint->IsFinished(); }

bool NextLevelZone::IsShown() const {
    return gameObject().activeInHierarchy() && !hiding &&
           (!purchasePoint || purchasePoint->gameObject().activeInHierarchy());
}

void NextLevelZone::Show(bool immediately) {
    hiding = false;
    gameObject().SetActive(true);
    if (purchasePoint) purchasePoint->Show(immediately);
    if (!immediately && animator) animator->SetTrigger("Spawn");
}

void NextLevelZone::Hide(bool immediately) {
    if (immediately || !animator || !gameObject().activeInHierarchy()) {
        hiding = false;
        if (purchasePoint) purchasePoint->Hide(true);
        gameObject().SetActive(false);
        return;
    }
    hiding = true;
    animator->SetTrigger("Hide");
}

void NextLevelZone::OnHideAnimEnded() {
    if (!hiding) return;
    hiding = false;
    gameObject().SetActive(false);
}

}  // namespace Orvanta::Portivo
