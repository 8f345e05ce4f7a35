#include "game/tutorial/tutorial_controller.h"
#include "game/tutorial/register.h"

namespace Orvanta::Portivo {

bool TutorialController::InitTutorial(int /*levelId*/) { return false; }

void RegisterTutorialTypes() { engine::ComponentRegistry::Register<TutorialController>("TutorialController"); }

}  // namespace Orvanta::Portivo
