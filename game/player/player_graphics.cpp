/*
 * Connects the player's model to its owner and dresses it. One call on the graphics component
 * stores the owner, looks up the animator and the step-event receiver on the same object, and
 * passes the owner on to the receiver, which turns animation steps into foot particles. Hats are
 * taken from a pool and hung under the holder after its children are switched off. The movement
 * calculator stands apart from all this.
 */
#include "game/player/player_graphics.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/pool/pool.h"
#include "game/player/player_behavior.h"
#include "game/player/player_seams.h"

#include <cmath>

namespace Orvanta::Portivo {

void PlayerGraphics::Reflect(engine::TypeBuilder<PlayerGraphics>& t) {
    t.Field("dustParticleSystem", &PlayerGraphics::dustParticleSystem)
        .Field("skinsHolder", &PlayerGraphics::skinsHolder)
        .Field("storageNode", &PlayerGraphics::storageNode);
}

void PlayerGraphics::Inititalise(PlayerBehavior* player) {
    playerBehavior = player;
    animator = gameObject().GetComponent<engine::Animator>();
    playerAnimationHandler = gameObject().GetComponent<PlayerAnimationHandler>();
    if (PlayerAnimationHandler* h = playerAnimationHandler.Get()) h->Inititalise(player);
}

void PlayerGraphics::InitSkin(IHatSkinProduct* hat) {
    if (!hat || !skinsHolder) return;
    Pool* pool = hat->ProductPool();
    if (!pool) return;
    // Clearing comes before the request, so the copy worn until now is already inactive and its
    // pool can hand it out again when the same hat is chosen.
    ClearHatHolder();
    engine::GameObject* copy = pool->GetPooledObject(true);
    // The holder has been cleared by now, so a pool that yields nothing leaves the player without
    // a hat.
    if (!copy) return;
    copy->transform().SetParent(skinsHolder, false);
    // Scale, position and rotation are written after parenting, so nothing left from the copy's
    // earlier use shows.
    copy->transform().SetLocalScale(engine::Vector3(1.0f));
    copy->transform().SetLocalPosition(hat->ModelPosition());
    copy->transform().SetLocalRotation(engine::math::Identity());
}

void PlayerGraphics::ClearHatHolder() {
    if (!skinsHolder) return;
    for (engine::Transform* child : skinsHolder->Children()) child->gameObject().SetActive(false);
}

void PlayerAnimationHandler::Inititalise(PlayerBehavior* player) { playerBehavior = player; }

void PlayerAnimationHandler::LeftStepCallback() {
    // Steps that arrive before Inititalise() has supplied an owner are ignored.
    if (PlayerBehavior* p = playerBehavior.Get()) p->LeftFootParticle();
}

void PlayerAnimationHandler::RightStepCallback() {
    if (PlayerBehavior* p = playerBehavior.Get()) p->RightFootParticle();
}

void MovementCalculator::Reflect(engine::TypeBuilder<MovementCalculator>& t) {
    t.Field("startX", &MovementCalculator::startX)
        .Field("startY", &MovementCalculator::startY)
        .Field("speed", &MovementCalculator::speed)
        .Field("angle", &MovementCalculator::angle);
}

void MovementCalculator::Calculate() {
    const float radians = angle * engine::math::Deg2Rad;
    // The angle is measured from the y axis towards x: with speed 1, angle 0 moves the point by
    // (0, 1) and angle 90 by (1, 0).
    resultX = startX + speed * std::sin(radians);
    resultY = startY + speed * std::cos(radians);
    // The result becomes the next start, so repeated calls walk on: from y = 0 with speed 2 and
    // angle 0, y becomes 2, then 4.
    startX = resultX;
    startY = resultY;
    engine::Log::InfoF("{0} : {1}", resultX, resultY);
}

}  // namespace Orvanta::Portivo
