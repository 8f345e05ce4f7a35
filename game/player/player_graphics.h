#pragma once
// The character's visual model: its animator, the node its hat hangs from, the node its stack
// sits on, and the receiver of the run animation's step events.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace Orvanta::Portivo {

class IHatSkinProduct;
class PlayerAnimationHandler;
class PlayerBehavior;

class PlayerGraphics : public engine::Component {
public:
    engine::GameObject* dustParticleSystem = nullptr;  // not read
    engine::Transform* skinsHolder = nullptr;          // the hat is attached here
    engine::Transform* storageNode = nullptr;          // the carried stack sits here

    engine::Transform* StorageNode() const { return storageNode; }
    engine::Animator* GetAnimator() const { return animator.Get(); }
    PlayerBehavior* Owner() const { return playerBehavior.Get(); }

    void Inititalise(PlayerBehavior* player);
    // Puts the hat on: the holder is cleared and a copy from the hat's pool hung in it. No hat
    // (no store, or a product without a pool) leaves the holder as it is.
    void InitSkin(IHatSkinProduct* hat);
    // Every child of the holder is deactivated (a pooled hat goes back to its pool).
    void ClearHatHolder();

    static void Reflect(engine::TypeBuilder<PlayerGraphics>& t);

private:
    engine::Ref<PlayerBehavior> playerBehavior;
    engine::Ref<PlayerAnimationHandler> playerAnimationHandler;
    engine::Ref<engine::Animator> animator;
};

// On the model, beside its animator: the clip events land here.
class PlayerAnimationHandler : public engine::Component {
public:
    void Inititalise(PlayerBehavior* player);
    void LeftStepCallback();
    void RightStepCallback();

    static void Reflect(engine::TypeBuilder<PlayerAnimationHandler>&) {}

private:
    engine::Ref<PlayerBehavior> playerBehavior;
};

// A debug aid with no part in the game: moves a start point by speed along an angle.
class MovementCalculator : public engine::Component {
public:
    float startX = 0.0f;
    float startY = 0.0f;
    float speed = 1.0f;
    float angle = 0.0f;  // degrees
    float resultX = 0.0f;
    float resultY = 0.0f;

    // The button: x by the sine, y by the cosine; logs "{x} : {y}".
    void Calculate();

    static void Reflect(engine::TypeBuilder<MovementCalculator>& t);
};

}  // namespace Orvanta::Portivo
