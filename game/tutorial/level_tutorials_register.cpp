#include "game/tutorial/level_tutorials_register.h"

#include "engine/assets/reflection.h"
#include "game/tutorial/first_level_tutorial.h"
#include "game/tutorial/second_level_tutorial.h"

namespace Orvanta::Portivo {

void RegisterLevelTutorialTypes() {
    engine::ComponentRegistry::Register<FirstLevelTutorial>("FirstLevelTutorial");
    engine::ComponentRegistry::Register<SecondLevelTutorial>("SecondLevelTutorial");
}

}  // namespace Orvanta::Portivo
