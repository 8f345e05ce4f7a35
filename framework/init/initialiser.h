#pragma once
// The persistent start-up object of the first scene. It runs the configured modules in two
// phases, once per run, and survives scene loads; modules parent their objects to it.

#include "framework/init/init_module.h"

#include "engine/core/component.h"

namespace Orvanta {

class Initialiser : public engine::Component {
public:
    ProjectInitSettings* initSettings = nullptr;
    engine::GameObject* systemCanvas = nullptr;  // the object holding the system canvas

    static engine::GameObject* SystemCanvas;
    static engine::GameObject* InitialiserGameObject;

    static bool IsInititalized() { return isInititalized; }
    static bool IsStartInitialized() { return isStartInitialized; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<Initialiser>& t) {
        t.Field("initSettings", &Initialiser::initSettings).Field("systemCanvas", &Initialiser::systemCanvas);
    }

    // Tests start runs afresh.
    static void ResetForTests();

private:
    static bool isInititalized;
    static bool isStartInitialized;
    static Initialiser* primary;
    bool duplicate = false;
};

}  // namespace Orvanta
