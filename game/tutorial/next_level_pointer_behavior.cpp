/*
 * Shows an arrow over the next-level zone while that zone is shown and has something to sell.
 * Update polls the zone and compares the answer with the pointing flag, so Show and Hide run only
 * on a change. Both scale the arrow through one tween handle, so a change midway replaces the
 * running tween.
 */
#include "game/tutorial/next_level_pointer_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/tween/tween_extensions.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/level_controller.h"
#include "game/flow/next_level_zone.h"
#include "game/flow/seaport_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"

namespace Orvanta::Portivo {

void NextLevelPointerBehavior::Reflect(engine::TypeBuilder<NextLevelPointerBehavior>& t) {
    t.Field("arrow", &NextLevelPointerBehavior::arrow);
}

NextLevelZone* NextLevelPointerBehavior::Zone() {
    SeaportBehavior* seaport = LevelController::Seaport();
    // Without a seaport the result is null, which Update treats as a closed zone.
    return seaport ? seaport->nextLevelZone : nullptr;
}

void NextLevelPointerBehavior::Update() {
    NextLevelZone* zone = Zone();
    const bool open = zone && zone->IsShown() && zone->HasSomethingToSell();
    if (open && !pointing)
        Show(*zone);
    else if (!open && pointing)
        Hide();
}

void NextLevelPointerBehavior::Show(NextLevelZone& zone) {
    // Set before the arrow check, so a missing arrow does not make Update call this every frame.
    pointing = true;
    if (!arrow) return;
    const engine::Vector3 at = zone.purchasePoint ? zone.purchasePoint->transform().position() : zone.transform().position();
    // A hide tween still running would deactivate the arrow when it completes, so it is killed
    // before the arrow is activated.
    arrowCase.Kill();
    arrow->gameObject().SetActive(true);
    // With the purchase point at (4, 0, 2) the arrow object sits at (4, 7, 2), while Point
    // receives the unraised position.
    arrow->transform().SetPosition(at + engine::Vector3(0.0f, HEIGHT, 0.0f));
    arrow->transform().SetLocalScale(0.0f);
    arrow->Point(at, 0.0f, ZONE_RADIUS);
    arrowCase = DOScale(arrow->transform(), 1.0f, ARROW_TIME).SetEasing(Ease::Type::SineOut);
}

void NextLevelPointerBehavior::Hide() {
    pointing = false;
    if (!arrow) return;
    arrowCase.Kill();
    engine::Ref<engine::GameObject> object(&arrow->gameObject());
    arrowCase = DOScale(arrow->transform(), 0.0f, ARROW_TIME).SetEasing(Ease::Type::SineIn).OnComplete([object] {
        if (engine::GameObject* g = object.Get()) g->SetActive(false);
    });
}

void NextLevelPointerBehavior::OnDestroy() { arrowCase.Kill(); }

}  // namespace Orvanta::Portivo
