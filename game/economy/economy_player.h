#pragma once
// What the economy asks of the player character. The character component implements this
// interface and registers itself as the live one when it is created:
//
//   class PlayerBehavior : public engine::Component, public IEconomyPlayer { ... };
//   void PlayerBehavior::Awake() { IEconomyPlayer::SetLive(this); }
//
// Purchase zones find it on the collider that enters them; money stacks fly their bills to the
// live one's transform.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace Orvanta::Portivo {

class BuyingPoint;

class IEconomyPlayer {
public:
    virtual ~IEconomyPlayer() = default;
    // The joystick is held and clearly deflected: zones wait until the character stops.
    virtual bool IsRunning() const = 0;
    // The character has entered (left) a zone's trigger. Leaving also stops its spending.
    virtual void EnterBuyingPoint(BuyingPoint& point) = 0;
    virtual void ExitBuyingPoint(BuyingPoint& point) = 0;

    // The live character: a component that implements this interface, or null to forget it.
    static void SetLive(engine::Component* player);
    static IEconomyPlayer* Live();
    static engine::Transform* LiveTransform();
    // The character component on object, or null.
    static IEconomyPlayer* On(engine::GameObject& object);
    // The object the component implementing the interface sits on.
    static engine::Component* AsComponent(IEconomyPlayer* player);
};

}  // namespace Orvanta::Portivo
