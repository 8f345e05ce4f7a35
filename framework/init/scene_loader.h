#pragma once
// Loads game scenes by name ("scenes/<name>.json"). One per run, on the initialiser's object.
// A load takes effect at the start of the next frame's Update, as scene loads do, so the
// caller's own start-up finishes first.

#include "engine/core/component.h"

#include <string>

namespace Orvanta {

class SceneLoader : public engine::Component {
public:
    static SceneLoader* instance;

    void Init(const std::string& firstScene);
    void Update() override;
    void OnDestroy() override;

    // Unloads the current scene (but persistent objects) and loads the named one next frame.
    static void LoadScene(const std::string& sceneName);
    static const std::string& ActiveSceneName();
    static std::string ScenePath(const std::string& sceneName) { return "scenes/" + sceneName + ".json"; }

private:
    std::string pending;
    std::string activeScene;
    engine::GameObject* fadePanel = nullptr;
};

}  // namespace Orvanta
