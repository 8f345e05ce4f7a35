/*
 * Enters the two level tutorials and four supporting components, among them the arrow and the
 * pointers, into the engine's component registry. It creates no instances.
 */
#include "game/tutorial/level_tutorials_register.h"

#include "engine/assets/reflection.h"
#include "game/tutorial/edge_pointer_behavior.h"
#include "game/tutorial/first_level_tutorial.h"
#include "game/tutorial/next_level_pointer_behavior.h"
#include "game/tutorial/second_level_tutorial.h"
#include "game/tutorial/text_backing_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"

namespace Orvanta::Portivo {

void RegisterLevelTutorialTypes() {
    // The string is the registered name and is independent of the C++ identifier, so renaming a
    // class does not change it.
    engine::ComponentRegistry::Register<FirstLevelTutorial>("FirstLevelTutorial");
    engine::ComponentRegistry::Register<SecondLevelTutorial>("SecondLevelTutorial");
    engine::ComponentRegistry::Register<TutorialArrowBehavior>("TutorialArrowBehavior");
    engine::ComponentRegistry::Register<EdgePointerBehavior>("EdgePointerBehavior");
    engine::ComponentRegistry::Register<NextLevelPointerBehavior>("NextLevelPointerBehavior");
    engine::ComponentRegistry::Register<TextBackingBehavior>("TextBackingBehavior");
}

}  // namespace Orvanta::Portivo
