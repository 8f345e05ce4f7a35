#pragma once
// The tutorial driver of the game scene. The level start asks it to start the tutorial of the
// level being built; for now no level has a tutorial, so every level starts in normal play.
// The concrete tutorials (first and second level) join this folder later and fill InitTutorial.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"

namespace Orvanta::Portivo {

class TutorialController : public engine::Component {
public:
    // Called by the level start after the seaport has taken its piers and before they are
    // spawned. True exactly when a tutorial was started (the player is then left where the
    // tutorial puts it).
    bool InitTutorial(int levelId);

    // True when the current level has no tutorial or its tutorial is finished.
    bool IsFinished() const { return true; }

    static void Reflect(engine::TypeBuilder<TutorialController>&) {}
};

}  // namespace Orvanta::Portivo
