#pragma once
// The tutorial driver of the game scene: holds the tutorials that exist (one per tutorial level),
// picks the one of the level being built and starts it unless its record says it is finished.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class Text;
}

namespace Orvanta::Portivo {

class LevelTutorial;

class TutorialController : public engine::Component {
public:
    engine::Text* tutorialText = nullptr;
    std::vector<LevelTutorial*> tutorials;

    LevelTutorial* CurrentTutorial() const { return currentTutorial.Get(); }

    // Called by the level start after the seaport has taken its piers and before they are
    // spawned. True exactly when a tutorial was started (the player is then left where the
    // tutorial puts it).
    bool InitTutorial(int levelId);

    // True when the current level has no tutorial or its tutorial's record is finished.
    bool IsFinished() const;

    static void Reflect(engine::TypeBuilder<TutorialController>& t);

private:
    engine::Ref<LevelTutorial> currentTutorial;
};

}  // namespace Orvanta::Portivo
