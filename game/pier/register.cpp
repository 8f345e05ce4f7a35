/*
 * Registers the pier's component types under their text names and binds two animation event names
 * to methods of the truck's helper component.
 */
#include "game/pier/register.h"

#include "engine/anim/animation_events.h"
#include "engine/assets/reflection.h"
#include "game/pier/bridge_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/car_ui_indicator.h"
#include "game/pier/dock_part_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"

namespace Orvanta::Portivo {

void RegisterPierTypes() {
    using engine::ComponentRegistry;
    // The strings are the lookup names, independent of the C++ class names: a class can be renamed
    // freely, but changing a string cuts off data that refers to the old one.
    ComponentRegistry::Register<PierBehavior>("PierBehavior");
    ComponentRegistry::Register<ShipBehavior>("ShipBehavior");
    ComponentRegistry::Register<ShipPileComplex>("ShipPileComplex");
    ComponentRegistry::Register<CarBehavior>("CarBehavior");
    ComponentRegistry::Register<CarAnimationHelper>("CarAnimationHelper");
    ComponentRegistry::Register<CarUIIndicator>("CarUIIndicator");
    ComponentRegistry::Register<AngryCustomer>("AngryCustomer");
    ComponentRegistry::Register<DockPartBehavior>("DockPartBehavior");
    ComponentRegistry::Register<BridgeBehavior>("BridgeBehavior");
    // The event text must match the name authored in the animation clip.
    engine::AnimationEvents::Register<CarAnimationHelper>("ResetStorage", &CarAnimationHelper::ResetStorage);
    engine::AnimationEvents::Register<CarAnimationHelper>("HasReturned", &CarAnimationHelper::HasReturned);
}

}  // namespace Orvanta::Portivo
