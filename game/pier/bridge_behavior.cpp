/*
 * Moves a gangway between two recorded places, pairing a position tween with an x-scale tween of
 * the same length. Show and Hide both make sure the places are known, stop the running pair and
 * set the starting pose outright, so a call in mid-move jumps to that pose instead of carrying on
 * from where the gangway was.
 */
#include "game/pier/bridge_behavior.h"

#include "engine/core/game_object.h"
#include "framework/tween/tween_extensions.h"

namespace Orvanta::Portivo {

void BridgeBehavior::Awake() {
    // Show and Hide call this too; a second reading could take a half-closed position for the open
    // one.
    if (placesKnown) return;
    placesKnown = true;
    openPos = transform().localPosition();
    engine::Vector3 back = engine::math::Back * CLOSED_DISTANCE;
    // The offset is added to a local position, so it must be in the parent's space as well. Under
    // a parent turned 90 degrees about y, the 1.5 units lie along the local x axis.
    if (engine::Transform* parent = transform().parent()) back = parent->InverseTransformDirection(back);
    closedPos = openPos + back;
}

void BridgeBehavior::KillTweens() {
    moveCase.Kill();
    scaleCase.Kill();
}

void BridgeBehavior::Show(bool immediately) {
    // Places are taken on creation; a gangway shown before it ever woke takes them now.
    Awake();
    gameObject().SetActive(true);
    // A hide still running would switch the gangway off when it ends.
    KillTweens();
    if (immediately) {
        transform().SetLocalPosition(openPos);
        transform().SetLocalScale(1.0f);
        return;
    }
    transform().SetLocalPosition(closedPos);
    transform().SetLocalScale(engine::Vector3(0.0f, 1.0f, 1.0f));
    scaleCase = DOScale(transform(), engine::Vector3(1.0f), MOVE_DURATION).SetEasing(Ease::Type::SineOut);
    moveCase = DOLocalMove(transform(), openPos, MOVE_DURATION).SetEasing(Ease::Type::SineOut);
}

void BridgeBehavior::Hide(bool immediately) {
    Awake();
    KillTweens();
    if (immediately) {
        transform().SetLocalScale(0.0f);
        gameObject().SetActive(false);
        return;
    }
    transform().SetLocalPosition(openPos);
    transform().SetLocalScale(1.0f);
    scaleCase = DOScale(transform(), engine::Vector3(0.0f, 1.0f, 1.0f), MOVE_DURATION).SetEasing(Ease::Type::SineIn);
    moveCase = DOLocalMove(transform(), closedPos, MOVE_DURATION)
                   .SetEasing(Ease::Type::SineIn)
                   .OnComplete(engine::Bind(this, &BridgeBehavior::OnHidden));
}

void BridgeBehavior::OnHidden() { gameObject().SetActive(false); }

}  // namespace Orvanta::Portivo
