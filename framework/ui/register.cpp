/*
 * Enters five UI component classes in the engine's component registry, each under a string that
 * matches its class name; the string is independent of the C++ identifier, so renaming a class
 * leaves its registered name unchanged.
 */
#include "framework/ui/register.h"

#include "engine/assets/reflection.h"
#include "framework/ui/ui_controller.h"
#include "framework/ui/ui_fit_inside.h"
#include "framework/ui/ui_level_number_text.h"
#include "framework/ui/ui_narrow_placement.h"
#include "framework/ui/ui_notice.h"

namespace Orvanta {

void RegisterUITypes() {
    engine::ComponentRegistry::Register<UIController>("UIController");
    engine::ComponentRegistry::Register<UILevelNumberText>("UILevelNumberText");
    engine::ComponentRegistry::Register<UIFitInside>("UIFitInside");
    engine::ComponentRegistry::Register<UINarrowPlacement>("UINarrowPlacement");
    engine::ComponentRegistry::Register<UINotice>("UINotice");
}

}  // namespace Orvanta
