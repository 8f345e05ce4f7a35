/*
 * Carries the stored settings into the running engine and drives their delayed write.
 * CreateComponent loads the store, gives localisation a getter for the stored language and adds
 * the behaviour. Its Awake applies sound and vibration once and then subscribes, so a later change
 * arrives through OnPrefChanged and re-runs just the matching Apply method. Update moves the save
 * timer on, while a lost focus or destruction writes a waiting change at once.
 */
#include "framework/prefs/prefs_init_module.h"

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/haptics.h"
#include "framework/init/initialiser.h"
#include "framework/localization/localization.h"
#include "framework/prefs/prefs.h"

namespace Orvanta {

void PrefsInitModule::CreateComponent(Initialiser& initialiser) {
    Prefs::Init();
    // The language the player chose last, for localisation's start (whichever comes up first).
    Localization::SetStoredLanguageSource([] { return Prefs::GetString(Prefs::LANGUAGE); });
    initialiser.gameObject().AddComponent<PrefsBehaviour>();
}

void PrefsBehaviour::ApplyAudio() {
    engine::Audio::SetBusVolume(engine::AudioBus::Music, Prefs::GetFloat(Prefs::MUSIC_VOLUME, 1.0f));
    engine::Audio::SetBusVolume(engine::AudioBus::Sfx, Prefs::GetFloat(Prefs::EFFECTS_VOLUME, 1.0f));
    engine::Audio::SetMuted(Prefs::GetBool(Prefs::MUTE));
}

void PrefsBehaviour::ApplyVibration() { engine::Haptics::SetEnabled(Prefs::GetBool(Prefs::VIBRATION, true)); }

void PrefsBehaviour::Awake() {
    // Values loaded before the subscription raise no event here, so they are applied by hand; the
    // language reaches localisation through the getter from CreateComponent.
    ApplyAudio();
    ApplyVibration();
    Prefs::OnPrefChanged += engine::Bind(this, &PrefsBehaviour::OnPrefChanged);
    subscribed = true;
}

void PrefsBehaviour::ApplyLanguage() {
    // Before localisation is up there is nothing to switch; it asks the getter itself.
    if (!Localization::IsInitialized()) return;
    // "" is the system's language, as at a first start.
    std::string code = Prefs::GetString(Prefs::LANGUAGE);
    if (code.empty()) code = Localization::SystemLanguage();
    if (code.empty()) code = Localization::DEFAULT_LANGUAGE;
    if (code != Localization::CurrentLanguage()) Localization::SetLanguage(code);
}

void PrefsBehaviour::OnPrefChanged(std::string_view key) {
    if (key == Prefs::MUSIC_VOLUME || key == Prefs::EFFECTS_VOLUME || key == Prefs::MUTE) ApplyAudio();
    if (key == Prefs::LANGUAGE) ApplyLanguage();
    if (key == Prefs::VIBRATION) ApplyVibration();
}

void PrefsBehaviour::Update() { Prefs::Tick(engine::Time::unscaledTime); }

// The game may not come back from a lost focus (a phone, a killed session).
void PrefsBehaviour::OnApplicationFocus(bool focused) {
    if (!focused) Prefs::Flush();
}

void PrefsBehaviour::OnDestroy() {
    // The flag limits this to a behaviour whose Awake has run.
    if (subscribed) Prefs::OnPrefChanged -= engine::Bind(this, &PrefsBehaviour::OnPrefChanged);
    subscribed = false;
    // No further Update will come to finish the save delay.
    Prefs::Flush();
}

void RegisterPrefsTypes() {
    engine::AssetRegistry::Register<PrefsInitModule>("PrefsInitModule");
    engine::ComponentRegistry::Register<PrefsBehaviour>("PrefsBehaviour");
}

}  // namespace Orvanta
