/*
 * Keeps a UI button above a world transform: each LateUpdate projects the target to the screen and
 * converts that point into the parent rectangle's space. Init supplies the target and the click
 * receiver and leaves the button hidden. Show and Hide then flip isActive and animate the scale
 * through one shared tween handle, so a new animation replaces the one still running.
 */
#include "game/ui/world_follow_button.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "framework/tween/tween_extensions.h"
#include "framework/ui/ui_controller.h"

namespace Orvanta::Portivo {

void WorldFollowButtonBehaviour::Reflect(engine::TypeBuilder<WorldFollowButtonBehaviour>& t) {
    t.Field("positionOffset", &WorldFollowButtonBehaviour::positionOffset);
}

void WorldFollowButtonBehaviour::Init(engine::Transform& worldTarget, IWorldButtonOwner& owner) {
    target = &worldTarget;
    coffePoint = &owner;
    gameObject().SetActive(false);
    KillAnimation();
    isActive = false;
    Follow();
}

void WorldFollowButtonBehaviour::Follow() {
    if (!target) return;
    const engine::Vector3 screen = UIController::FixUIElementToWorld(*target, positionOffset);
    // Anchored at the middle of its parent, so the parent-local point is the anchored position.
    engine::RectTransform* rect = gameObject().GetComponent<engine::RectTransform>();
    engine::Transform* parent = transform().parent();
    engine::RectTransform* parentRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    engine::Vector2 local(0.0f);
    if (rect && parentRect &&
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parentRect, {screen.x, screen.y}, nullptr, local))
        rect->SetAnchoredPosition(local);
}

void WorldFollowButtonBehaviour::LateUpdate() { Follow(); }

void WorldFollowButtonBehaviour::KillAnimation() {
    if (moveAnimationTween.isActive()) moveAnimationTween.Kill();
}

void WorldFollowButtonBehaviour::Show() {
    // A repeated Show returns here, so a pop in progress is not restarted from scale 0.
    if (isActive) return;
    isActive = true;
    gameObject().SetActive(true);
    // Stops a shrink left by Hide, whose completion would otherwise deactivate the button just
    // shown.
    KillAnimation();
    transform().SetLocalScale(0.0f);
    // The scale overshoots and settles: from 0 up to 1.3 in 0.4, then back to 1.0 in 0.1.
    moveAnimationTween = DOPushScale(transform(), POP_SCALE, 1.0f, POP_TIME, SETTLE_TIME, Ease::Type::SineIn, Ease::Type::SineOut);
}

void WorldFollowButtonBehaviour::Hide() {
    if (!isActive) return;
    isActive = false;
    KillAnimation();
    // The tween finishes later, so the callback holds a Ref and does nothing when the object no
    // longer resolves.
    engine::Ref<engine::GameObject> self(&gameObject());
    moveAnimationTween = DOPushScale(transform(), HIDE_SCALE, 0.0f, SETTLE_TIME, SHRINK_TIME, Ease::Type::SineIn, Ease::Type::SineOut)
                             .OnComplete([self] {
                                 if (engine::GameObject* g = self.Get()) g->SetActive(false);
                             });
}

void WorldFollowButtonBehaviour::OnButtonClick() {
    if (coffePoint) coffePoint->OnButtonClicked();
}

}  // namespace Orvanta::Portivo
