#pragma once
// Start-up of the player's settings: reads settings.json (once; the program may have read it
// already for the window) and keeps a PrefsBehaviour on the initialiser's object, which applies
// the sound, vibration and language settings as they change and writes changes a moment after the last one.

#include "engine/core/component.h"
#include "framework/init/init_module.h"

#include <string_view>

namespace Orvanta {

class PrefsInitModule : public InitModule {
public:
    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<PrefsInitModule>& t) { t.Inherit<InitModule>(); }
};

class PrefsBehaviour : public engine::Component {
public:
    // Volumes and mute as the settings say, now.
    static void ApplyAudio();
    // Rumble on or off.
    static void ApplyVibration();
    // The interface in the chosen language (the system's for "").
    static void ApplyLanguage();

    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    void OnPrefChanged(std::string_view key);
    bool subscribed = false;
};

void RegisterPrefsTypes();

}  // namespace Orvanta
