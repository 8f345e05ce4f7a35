/*
 * Ties the two level tutorial classes to the names under which the component registry knows them.
 */
#include "game/tutorials/register.h"

#include "engine/assets/reflection.h"
#include "game/tutorials/first_level_tutorial.h"
#include "game/tutorials/second_level_tutorial.h"

namespace Orvanta::Portivo {

void RegisterLevelTutorialTypes() {
    engine::ComponentRegistry::Register<FirstLevelTutorial>("FirstLevelTutorial");
    engine::ComponentRegistry::Register<SecondLevelTutorial>("SecondLevelTutorial");
}

}  // namespace Orvanta::Portivo
