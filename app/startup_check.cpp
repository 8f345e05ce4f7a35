/*
 * Detects a start that leads nowhere by comparing the scene loader's counters with the values they
 * had after boot. AfterBoot must run first, since it takes those values and AfterFrame measures
 * against them.
 */
#include "app/startup_check.h"

#include "engine/assets/assets.h"
#include "engine/core/world.h"
#include "framework/init/initialiser.h"

#include <fmt/format.h>

namespace portivo {
namespace {

bool HasComponents(const engine::GameObject& g) {
    if (!g.components().empty()) return true;
    for (engine::Transform* child : g.transform().Children())
        if (HasComponents(child->gameObject())) return true;
    return false;
}

}  // namespace

bool StartupCheck::AfterBoot(const engine::World& world, const std::string& bootScene, std::string& error) {
    boot = bootScene;
    // Taken once the boot scene is in, so its own load does not pass for a game scene.
    loadsAfterBoot = engine::SceneLoader::LoadCount();
    failuresAfterBoot = engine::SceneLoader::FailureCount();
    initialiserStarted = Orvanta::Initialiser::InitialiserGameObject != nullptr;
    for (const engine::GameObject* root : world.roots())
        if (HasComponents(*root)) return true;
    error = fmt::format("the boot scene {} holds no components: there is nothing to run", bootScene);
    return false;
}

bool StartupCheck::AfterFrame(int frame, bool lastFrame, std::string& error) {
    if (engine::SceneLoader::FailureCount() > failuresAfterBoot) {
        error = "a scene could not be loaded (the log above says why); the world is empty";
        return false;
    }
    if (engine::SceneLoader::LoadCount() > loadsAfterBoot) gameSceneSeen = true;
    // Without an initialiser no game scene is expected. With one, frames 1 to 9 may pass without a
    // scene and frame 10 fails; a shorter run fails on its last frame.
    if (initialiserStarted && !gameSceneSeen && (frame >= STARTUP_FRAMES || lastFrame)) {
        error = fmt::format("the boot scene {} started the game but no game scene was loaded", boot);
        return false;
    }
    return true;
}

}  // namespace portivo
