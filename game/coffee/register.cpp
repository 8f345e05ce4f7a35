/*
 * Enters the coffee point component in the engine's component registry under its class name.
 */
#include "game/coffee/register.h"

#include "engine/assets/reflection.h"
#include "game/coffee/coffee_point_behavior.h"

namespace Orvanta::Portivo {

void RegisterCoffeeTypes() { engine::ComponentRegistry::Register<CoffeePointBehavior>("CoffeePointBehavior"); }

}  // namespace Orvanta::Portivo
