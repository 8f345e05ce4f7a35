#pragma once
// The game's audio: one SDL output device, the mixer, and the sounds of assets/sounds/ played
// by name ("coin" plays assets/sounds/coin.wav).
//
// Main thread only. The mixer runs in SDL's audio callback on its own thread and is reached
// only through a lock-free command queue: the callback never waits for the game, never
// allocates, and every sound is decoded before the device starts.
//
// Headless, or when no device opens (logged once), every call is a cheap no-op that never
// allocates and never fails loudly; the game sounds the same to its logic either way.
// An AudioRecording in scope makes the calls record what they would play, device or not.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/mixer.h"

namespace engine {

// How one sound behaves when it is asked for often: a stream of pickups must not drone or
// pile up into a roar.
struct SoundPolicy {
    float volume = 1.0f;    // multiplies the caller's volume
    float pitchMin = 1.0f;  // each play draws its rate in [pitchMin, pitchMax]
    float pitchMax = 1.0f;
    float minInterval = 0.03f;  // seconds between two starts of this sound
    int maxInstances = 4;       // starts of this sound allowed within `window` seconds
    float window = 0.3f;
};

struct PlayedSound {
    std::string name;
    float volume = 1.0f;
    float pitch = 1.0f;
    AudioBus bus = AudioBus::Sfx;
};

class Audio {
public:
    // Opens the device (stereo float, 44.1 kHz unless the device prefers another rate) and loads
    // every WAV in the sounds folder. headless: no device, nothing loaded. Calling it again
    // while initialised does nothing. Returns whether a device is open.
    static bool Init(bool headless);
    // The same on a thread of its own, so that a slow device and the decoding stay out of the
    // game's start. Until it is taken in, sound effects are dropped, music waits to be heard and
    // settings apply as without a device. Init or Shutdown wait for it.
    static void BeginInit(bool headless);
    // Takes a finished background start in (main thread, once a frame); never waits.
    static void Poll();
    static bool Starting();
    // Closes the device and forgets every sound (policies stay).
    static void Shutdown();
    static bool IsInitialised();
    static bool HasDevice();
    // The folder sounds are read from; default: the assets folder's sounds/ (tests may change it
    // before Init).
    static void SetSoundsPathOverride(std::string_view dir);

    // Sets how `name` is throttled and varied (sounds without one get the default policy).
    static void SetPolicy(std::string_view name, const SoundPolicy& policy);
    // Plays a sound effect by name, unless its policy holds it back (then an empty handle).
    // Unknown names are logged once each. Throttling runs on Time::unscaledTime.
    static VoiceHandle Play(std::string_view name, float volume = 1.0f);
    // Starts music on the music bus; what played there fades out over fadeSeconds while the
    // new piece fades in (0: a hard cut). The same piece already playing is left alone.
    static VoiceHandle PlayMusic(std::string_view name, float volume = 1.0f, bool loop = true,
                                 float fadeSeconds = 0.0f);
    static void StopMusic(float fadeSeconds = 0.0f);
    static void Stop(VoiceHandle voice);
    // True from Play until the audio thread has seen the voice end (a little after Stop).
    static bool IsPlaying(VoiceHandle voice);
    static void StopAll();

    static void SetMuted(bool muted);
    static bool IsMuted();
    static void SetMasterVolume(float volume);
    static void SetBusVolume(AudioBus bus, float volume);
    static float BusVolume(AudioBus bus);  // as last set (1 until then)

    static bool HasSound(std::string_view name);
    static int SoundCount();
    static int ActiveVoices();
    static int DeviceFrequency();  // 0 without a device
};

// While one is alive, Audio::Play and PlayMusic append what they would play (after throttling)
// to `plays`, with or without a device. Starting one forgets the throttling history, so each
// recording starts from a quiet harbour. One at a time; main thread.
class AudioRecording {
public:
    AudioRecording();
    ~AudioRecording();
    AudioRecording(const AudioRecording&) = delete;
    AudioRecording& operator=(const AudioRecording&) = delete;

    std::vector<PlayedSound> plays;
    int Count(std::string_view name) const;
    std::vector<std::string> Names() const;
    void Clear() { plays.clear(); }
};

}  // namespace engine
