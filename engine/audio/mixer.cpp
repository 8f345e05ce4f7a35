#include "engine/audio/mixer.h"

#include <algorithm>

namespace engine {

namespace {
// Handle = generation in the high bits, slot + 1 in the low byte (so 0 stays "none").
constexpr uint32_t SLOT_BITS = 8;
uint32_t MakeHandle(int slot, uint32_t generation) { return (generation << SLOT_BITS) | static_cast<uint32_t>(slot + 1); }
float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }
}  // namespace

VoiceHandle Mixer::Play(SoundData sound, float volume, AudioBus bus, bool loop) {
    if (!sound.samples || sound.frames <= 0) return {};
    Voice* slot = nullptr;
    for (Voice& v : voices)
        if (!v.active) {
            slot = &v;
            break;
        }
    if (!slot) {
        for (Voice& v : voices)
            if (v.bus == AudioBus::Sfx && (!slot || v.startOrder < slot->startOrder)) slot = &v;
        if (!slot) return {};
    }
    uint32_t generation = (slot->generation + 1) & ((1u << (32 - SLOT_BITS)) - 1);
    if (generation == 0) generation = 1;
    *slot = Voice{sound, 0, NonNegative(volume), bus, loop, true, generation, nextStart++};
    return {MakeHandle(static_cast<int>(slot - voices.data()), generation)};
}

Mixer::Voice* Mixer::Find(VoiceHandle voice) {
    return const_cast<Voice*>(static_cast<const Mixer*>(this)->Find(voice));
}

const Mixer::Voice* Mixer::Find(VoiceHandle voice) const {
    if (!voice) return nullptr;
    int slot = static_cast<int>(voice.value & ((1u << SLOT_BITS) - 1)) - 1;
    if (slot < 0 || slot >= MAX_VOICES) return nullptr;
    const Voice& v = voices[static_cast<size_t>(slot)];
    return v.active && v.generation == (voice.value >> SLOT_BITS) ? &v : nullptr;
}

void Mixer::Stop(VoiceHandle voice) {
    if (Voice* v = Find(voice)) v->active = false;
}

void Mixer::StopBus(AudioBus bus) {
    for (Voice& v : voices)
        if (v.bus == bus) v.active = false;
}

void Mixer::StopAll() {
    for (Voice& v : voices) v.active = false;
}

bool Mixer::IsPlaying(VoiceHandle voice) const { return Find(voice) != nullptr; }

void Mixer::SetVoiceVolume(VoiceHandle voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = NonNegative(volume);
}

int Mixer::ActiveVoices() const {
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.active; }));
}

void Mixer::SetMasterVolume(float volume) { master = NonNegative(volume); }

void Mixer::SetBusVolume(AudioBus bus, float volume) {
    int b = static_cast<int>(bus);
    if (b >= 0 && b < static_cast<int>(AudioBus::Count)) busVolume[static_cast<size_t>(b)] = NonNegative(volume);
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * frames, 0.0f);
    for (Voice& v : voices) {
        if (!v.active) continue;
        const float gain = muted ? 0.0f : v.volume * busVolume[static_cast<size_t>(v.bus)] * master;
        int written = 0;
        while (written < frames && v.active) {
            int n = std::min(frames - written, v.sound.frames - v.position);
            const float* src = v.sound.samples + 2 * v.position;
            float* dst = out + 2 * written;
            if (gain != 0.0f)
                for (int i = 0; i < 2 * n; ++i) dst[i] += src[i] * gain;
            written += n;
            v.position += n;
            if (v.position >= v.sound.frames) {
                if (v.loop)
                    v.position = 0;
                else
                    v.active = false;
            }
        }
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
