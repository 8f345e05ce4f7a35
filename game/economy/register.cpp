/*
 * Ties text names to the economy's component and data classes, and the name of the hide-animation
 * event to the methods that answer it, so it has to run before anything looks those names up.
 */
#include "game/economy/register.h"

#include "engine/anim/animation_events.h"
#include "engine/assets/assets.h"
#include "game/economy/floating_money_text_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/money_stack_pickup_behavior.h"
#include "game/economy/purchase_zone_behavior.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"

namespace Orvanta::Portivo {

void RegisterEconomyTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<MoneyStackBehaviour>("MoneyStackBehaviour");
    ComponentRegistry::Register<MoneyStackPickupBehavior>("MoneyStackPickupBehavior");
    ComponentRegistry::Register<FloatingMoneyTextBehavior>("FloatingMoneyTextBehavior");
    ComponentRegistry::Register<PurchaseZoneBehavior>("PurchaseZoneBehavior");
    ComponentRegistry::Register<UpgradePurchaseZoneBehavior>("UpgradePurchaseZoneBehavior");
    ComponentRegistry::Register<PurchaseZoneAnimHelper>("PurchaseZoneAnimHelper");
    // This one is data rather than a component, so it goes to the asset registry.
    engine::AssetRegistry::Register<MoneyStackData>("MoneyStackData");
    engine::AnimationEvents::Register<PurchaseZoneAnimHelper>("OnHideAnimEnded", &PurchaseZoneAnimHelper::OnHideAnimEnded);
    // The method is virtual, so calling it through this pointer runs the override when the object
    // is an UpgradePurchaseZoneBehavior.
    engine::AnimationEvents::Register<PurchaseZoneBehavior>("OnHideAnimEnded", &PurchaseZoneBehavior::OnHideAnimEnded);
}

}  // namespace Orvanta::Portivo
