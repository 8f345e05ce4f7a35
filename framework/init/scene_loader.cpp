/*
 * Holds one requested scene name and performs the change in Update. Init claims the static
 * instance and may queue the first scene; LoadScene only stores a name in that instance. Update
 * then unloads the current scene and loads the new one.
 */
#include "framework/init/scene_loader.h"

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Orvanta {

SceneLoader* SceneLoader::instance = nullptr;

void SceneLoader::Init(const std::string& firstScene) {
    if (instance && instance != this) {
        engine::Log::Info("[SceneLoader]: Module already exists!");
        // Removes just this component; the object it sits on stays.
        engine::Destroy(this);
        return;
    }
    instance = this;
    // The fade panel is a plain object under the initialiser; the UI dresses it when present.
    fadePanel = engine::GameObject::Create("Scene Fade Panel", &transform());
    fadePanel->SetActive(false);
    activeScene = engine::SceneLoader::ActiveSceneName();
    if (!firstScene.empty()) pending = firstScene;
}

void SceneLoader::Update() {
    if (pending.empty()) return;
    std::string name = std::move(pending);
    // Emptied before loading, so a failed load is not retried every frame and a request made
    // during the load is kept for the next Update.
    pending.clear();
    world().UnloadScene();
    if (!engine::SceneLoader::Load(ScenePath(name))) {
        engine::Log::ErrorF("[SceneLoader]: Scene {} can't be loaded!", name);
        return;
    }
    activeScene = name;
}

void SceneLoader::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SceneLoader::LoadScene(const std::string& sceneName) {
    if (!instance) {
        engine::Log::Error("[SceneLoader]: Module is not initialized!");
        return;
    }
    // There is one slot, not a queue: of several requests before the next Update, the last wins.
    // An empty name cancels a pending request.
    instance->pending = sceneName;
}

const std::string& SceneLoader::ActiveSceneName() {
    static const std::string none;
    return instance ? instance->activeScene : none;
}

}  // namespace Orvanta
