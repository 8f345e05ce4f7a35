/*
 * Finds the first listed tutorial whose level id matches and starts it. InitTutorial sets the
 * current tutorial that IsFinished later asks, so before any match IsFinished returns true.
 */
#include "game/tutorial/tutorial_controller.h"

#include "engine/ui/text.h"
#include "game/tutorial/level_tutorial.h"
#include "game/tutorial/register.h"

namespace Orvanta::Portivo {

void TutorialController::Reflect(engine::TypeBuilder<TutorialController>& t) {
    t.Field("tutorialText", &TutorialController::tutorialText).Field("tutorials", &TutorialController::tutorials);
}

bool TutorialController::InitTutorial(int levelId) {
    currentTutorial.Reset();
    for (LevelTutorial* t : tutorials)
        if (t && t->LevelId() == levelId) {
            currentTutorial = t;
            break;
        }
    LevelTutorial* tutorial = currentTutorial.Get();
    if (!tutorial) return false;
    // A true result from Init means there is nothing to start: the tutorial is aborted but stays
    // current, so IsFinished still asks it.
    if (tutorial->Init()) {
        tutorial->Abort();
        return false;
    }
    tutorial->InjectTutorialText(tutorialText);
    tutorial->StartTutorial();
    return true;
}

bool TutorialController::IsFinished() const {
    LevelTutorial* t = currentTutorial.Get();
    return !t || t->IsFinished();
}

void RegisterTutorialTypes() { engine::ComponentRegistry::Register<TutorialController>("TutorialController"); }

}  // namespace Orvanta::Portivo
