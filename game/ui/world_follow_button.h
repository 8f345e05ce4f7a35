#pragma once
// A screen button that stands over a world object and follows it on screen: the coffee point's
// "watch a video for a coffee break" button. Its owner is told when it is pressed.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/tween/tween_case.h"

namespace engine {
class Transform;
}

namespace Orvanta::Portivo {

// What a world button reports its clicks to.
class IWorldButtonOwner {
public:
    virtual ~IWorldButtonOwner() = default;
    virtual void OnButtonClicked() = 0;
};

class WorldFollowButtonBehaviour : public engine::Component {
public:
    static constexpr float POP_SCALE = 1.3f, POP_TIME = 0.4f, SETTLE_TIME = 0.1f;
    static constexpr float HIDE_SCALE = 1.2f, SHRINK_TIME = 0.3f;

    engine::Vector3 positionOffset{0.0f, 3.0f, 0.0f};  // world units from the target

    bool IsActive() const { return isActive; }
    engine::Transform* Target() const { return target; }
    IWorldButtonOwner* CoffePoint() const { return coffePoint; }

    void Init(engine::Transform& worldTarget, IWorldButtonOwner& owner);
    void Show();
    void Hide();
    void KillAnimation();
    void OnButtonClick();

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<WorldFollowButtonBehaviour>& t);

private:
    void Follow();

    bool isActive = false;
    TweenHandle moveAnimationTween;
    engine::Transform* target = nullptr;
    IWorldButtonOwner* coffePoint = nullptr;
};

}  // namespace Orvanta::Portivo
