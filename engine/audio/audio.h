#pragma once
// The game's audio: one SDL output device, the mixer, and the sounds of assets/sounds/ played
// by name ("coin" plays assets/sounds/coin.wav).
//
// Main thread only. The mixer runs in SDL's audio callback on its own thread; every call here
// that touches it holds the device lock for a few instructions.
//
// Headless, or when no device opens (logged once), every call is a cheap no-op that never
// allocates and never fails loudly; the game sounds the same to its logic either way.

#include "engine/audio/mixer.h"

#include <string_view>

namespace engine {

class Audio {
public:
    // Opens the device (stereo float, 48 kHz unless the device prefers another rate) and loads
    // every WAV in the sounds folder. headless: no device, nothing loaded. Calling it again
    // while initialised does nothing. Returns whether a device is open.
    static bool Init(bool headless);
    // Closes the device and forgets every sound.
    static void Shutdown();
    static bool IsInitialised();
    static bool HasDevice();
    // The folder sounds are read from; default: the assets folder's sounds/ (tests may change it
    // before Init).
    static void SetSoundsPathOverride(std::string_view dir);

    // Plays a sound effect by name. Unknown names are logged once each.
    static VoiceHandle Play(std::string_view name, float volume = 1.0f);
    // Starts music on the music bus, replacing what played there.
    static VoiceHandle PlayMusic(std::string_view name, float volume = 1.0f, bool loop = true);
    static void StopMusic();
    static void Stop(VoiceHandle voice);
    static bool IsPlaying(VoiceHandle voice);
    static void StopAll();

    static void SetMuted(bool muted);
    static bool IsMuted();
    static void SetMasterVolume(float volume);
    static void SetBusVolume(AudioBus bus, float volume);

    static bool HasSound(std::string_view name);
    static int SoundCount();
    static int ActiveVoices();
    static int DeviceFrequency();  // 0 without a device
};

}  // namespace engine
