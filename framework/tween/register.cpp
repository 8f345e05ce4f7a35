/*
 * Makes Tween known to the component registry under the name "Tween".
 */
#include "framework/tween/register.h"

#include "engine/assets/reflection.h"
#include "framework/tween/tween.h"

namespace Orvanta {
void RegisterTweenTypes() { engine::ComponentRegistry::Register<Tween>("Tween"); }
}  // namespace Orvanta
