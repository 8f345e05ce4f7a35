#pragma once
// The steps every real-scene test takes to start the game as a player does: a save past the first
// level's tutorial, then the boot scene on a clean initialiser.

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/assets/assets.h"
#include "framework/init/initialiser.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "game/flow/game_controller.h"

namespace testing_support {

// Writes a save that holds only the first level's tutorial, finished.
inline void SaveFirstTutorialFinished() {
    using Orvanta::SaveController;
    SaveController::Reset();
    SaveController::Initialise(true);
    SaveController::GetSaveObject<Orvanta::TutorialLevelSave>("Tutorial:0")->isFinished = true;
    SaveController::ForceSave();
    SaveController::Reset();
}

// Loads the boot scene from the save on disk, with no start-up module or input left over.
inline bool BootFromSave() {
    Orvanta::Initialiser::ResetForTests();
    engine::Input::Reset();
    Orvanta::Portivo::GameController::SetCleanStartOverride(false);
    return engine::SceneLoader::Load("scenes/boot.json");
}

}  // namespace testing_support
