#pragma once
// The zone that sells the game-progress upgrade: buying it starts the change to the next level.
// The seaport shows it once the level's last pier is open and a next level exists; the level
// change hides it again. Its purchase zone does not come back by itself after the purchase.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace Orvanta::Portivo {

class UpgradePurchaseZoneBehavior;

class NextLevelZone : public engine::Component {
public:
    UpgradePurchaseZoneBehavior* purchasePoint = nullptr;
    engine::Animator* animator = nullptr;  // triggers "Spawn" and "Hide"; may be absent

    // Sets the purchase zone up for the upgrade it sells. Runs before every Show.
    void Init();
    // Activates the zone; unless immediately, plays "Spawn".
    void Show(bool immediately);
    // Deactivates it at once, or plays "Hide" and deactivates when that ends (OnHideAnimEnded).
    void Hide(bool immediately);
    // The end event of the hide animation.
    void OnHideAnimEnded();

    // Its upgrade has a stage left to sell.
    bool HasSomethingToSell() const;
    bool IsShown() const;

    static void Reflect(engine::TypeBuilder<NextLevelZone>& t);

private:
    bool hiding = false;
};

}  // namespace Orvanta::Portivo
