#pragma once
// A small software mixer: a fixed set of voices summed into interleaved stereo float frames.
// Not thread-safe by itself: Audio calls it under the device lock, tests call it directly.
// Mix never allocates.

#include <array>
#include <cstdint>

namespace engine {

// Decoded sample data in the mixer's format: interleaved stereo float at the device rate.
struct SoundData {
    const float* samples = nullptr;
    int frames = 0;
};

enum class AudioBus { Sfx = 0, Music = 1, Count };

// Names one playing voice; a stale handle (its voice ended or was reused) is simply ignored.
struct VoiceHandle {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceHandle&) const = default;
};

class Mixer {
public:
    static constexpr int MAX_VOICES = 24;

    // Starts `sound` (whose samples must outlive the voice). volume [Limit: >= 0].
    // When every voice is busy the oldest sound effect is cut; music is never cut for an effect.
    // Returns an empty handle when nothing could play (empty sound, or only music voices left).
    VoiceHandle Play(SoundData sound, float volume = 1.0f, AudioBus bus = AudioBus::Sfx, bool loop = false);
    void Stop(VoiceHandle voice);
    void StopBus(AudioBus bus);
    void StopAll();
    bool IsPlaying(VoiceHandle voice) const;
    void SetVoiceVolume(VoiceHandle voice, float volume);
    int ActiveVoices() const;

    void SetMasterVolume(float volume);
    float MasterVolume() const { return master; }
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const { return busVolume[static_cast<int>(bus)]; }
    // Muted output is silent, but voices keep running so music resumes in place.
    void SetMuted(bool value) { muted = value; }
    bool Muted() const { return muted; }

    // Overwrites `out` (2 × frames floats) with the next frames of every voice, each scaled by
    // voice × bus × master volume; the sum is clipped to [-1, 1]. Ended voices are freed.
    void Mix(float* out, int frames);

private:
    struct Voice {
        SoundData sound;
        int position = 0;  // frames played
        float volume = 1.0f;
        AudioBus bus = AudioBus::Sfx;
        bool loop = false;
        bool active = false;
        uint32_t generation = 0;
        uint64_t startOrder = 0;
    };
    Voice* Find(VoiceHandle voice);
    const Voice* Find(VoiceHandle voice) const;

    std::array<Voice, MAX_VOICES> voices{};
    std::array<float, static_cast<int>(AudioBus::Count)> busVolume{1.0f, 1.0f};
    float master = 1.0f;
    bool muted = false;
    uint64_t nextStart = 1;
};

}  // namespace engine
