#pragma once
// A small software mixer: a fixed set of voices summed into interleaved stereo float frames,
// then through a soft limiter, so a full harbour gets quieter instead of clipping.
// Not thread-safe by itself: Audio feeds it through a lock-free queue from the audio thread,
// tests call it directly. Nothing here allocates or locks.

#include <array>
#include <cstdint>

namespace engine {

// Decoded sample data in the mixer's format: interleaved stereo float at the device rate.
struct SoundData {
    const float* samples = nullptr;
    int frames = 0;
};

enum class AudioBus { Sfx = 0, Music = 1, Count };

// Names one playing voice; a stale handle (its voice ended or was cut) is simply ignored.
// Handles are never reused within a run (32-bit counter).
struct VoiceHandle {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceHandle&) const = default;
};

class Mixer {
public:
    static constexpr int MAX_VOICES = 24;
    // The limiter pulls the sum under this level; the soft clip above it never passes 1.
    static constexpr float LIMIT_THRESHOLD = 0.9f;

    // Starts `sound` (whose samples must outlive the voice). volume [Limit: >= 0];
    // pitch is the playback rate [Limit: 0.25 .. 4], 1 plays as recorded.
    // When every voice is busy the oldest sound effect is cut; music is never cut for an effect.
    // Returns an empty handle when nothing could play (empty sound, or only music voices left).
    VoiceHandle Play(SoundData sound, float volume = 1.0f, AudioBus bus = AudioBus::Sfx, bool loop = false,
                     float pitch = 1.0f);
    // Play with a handle chosen by the caller (Audio numbers voices on the main thread).
    VoiceHandle Start(VoiceHandle id, SoundData sound, float volume, AudioBus bus, bool loop, float pitch);
    void Stop(VoiceHandle voice);
    void StopBus(AudioBus bus);
    void StopAll();
    bool IsPlaying(VoiceHandle voice) const;
    void SetVoiceVolume(VoiceHandle voice, float volume);
    // Moves the voice's volume linearly to `volume` over `frames` output frames; with
    // stopAtEnd the voice ends there (a fade out).
    void FadeVoice(VoiceHandle voice, float volume, int frames, bool stopAtEnd);
    int ActiveVoices() const;
    // The handle of the voice in `slot`, 0 when that slot is free (Audio publishes these).
    uint32_t SlotVoice(int slot) const;

    void SetMasterVolume(float volume);
    float MasterVolume() const { return master; }
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const { return busVolume[static_cast<int>(bus)]; }
    // Muted output is silent, but voices keep running so music resumes in place.
    void SetMuted(bool value) { muted = value; }
    bool Muted() const { return muted; }
    // The limiter's current gain (1 = untouched).
    float LimiterGain() const { return limiterGain; }

    // Overwrites `out` (2 × frames floats) with the next frames of every voice, each scaled by
    // voice × bus × master volume, then limited into [-1, 1]. Ended voices are freed.
    void Mix(float* out, int frames);

private:
    struct Voice {
        SoundData sound;
        double position = 0.0;  // frames into the sound
        float volume = 1.0f;
        float pitch = 1.0f;
        float fadeStep = 0.0f;  // volume change per output frame
        int fadeFrames = 0;     // frames of fade left
        bool stopAtFadeEnd = false;
        AudioBus bus = AudioBus::Sfx;
        bool loop = false;
        bool active = false;
        uint32_t id = 0;
        uint64_t startOrder = 0;
    };
    Voice* Find(VoiceHandle voice);
    const Voice* Find(VoiceHandle voice) const;
    void MixVoice(Voice& v, float* out, int frames);

    std::array<Voice, MAX_VOICES> voices{};
    std::array<float, static_cast<int>(AudioBus::Count)> busVolume{1.0f, 1.0f};
    float master = 1.0f;
    float limiterGain = 1.0f;
    bool muted = false;
    uint64_t nextStart = 1;
    uint32_t nextId = 1;
};

}  // namespace engine
