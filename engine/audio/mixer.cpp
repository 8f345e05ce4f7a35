/*
 * Sums the active voices into a stereo float buffer and limits the result. Play picks an id and
 * hands over to Start, which fills a free slot or takes one from a sound effect; calls that take a
 * handle look it up through Find and leave unknown ones alone. Mix moves time forward: MixVoice
 * adds each active voice and advances its position and fade, then one limiter gain is applied to
 * the sum. That gain carries over between Mix calls, so blocks must be mixed in playback order.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// NaN fails the comparison and also becomes 0, so it can't spread into the sum.
float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }

// Above the knee the curve bends smoothly towards 1 and never reaches it.
constexpr float KNEE = Mixer::LIMIT_THRESHOLD;
// With the knee at 0.9, an input of 1.0 gives 0.9 + 0.1 * tanh(1), about 0.976; the slope is 1 at
// the knee, so the curve joins without a corner.
float SoftClip(float x) {
    float a = std::abs(x);
    if (a <= KNEE) return x;
    float y = KNEE + (1.0f - KNEE) * std::tanh((a - KNEE) / (1.0f - KNEE));
    return x < 0.0f ? -y : y;
}
// The gain climbs back by this share of the distance to 1 per buffer (~0.3 s at 1024 frames).
constexpr float RELEASE = 0.1f;
}  // namespace

VoiceHandle Mixer::Play(SoundData sound, float volume, AudioBus bus, bool loop, float pitch) {
    VoiceHandle id{nextId++};
    // 0 marks an empty handle, so the counter skips it when it wraps. An id is used up even if
    // Start refuses the sound.
    if (nextId == 0) nextId = 1;
    return Start(id, sound, volume, bus, loop, pitch);
}

VoiceHandle Mixer::Start(VoiceHandle id, SoundData sound, float volume, AudioBus bus, bool loop, float pitch) {
    // Refusing zero-length sounds also keeps the copy loop in MixVoice finite: a looping voice
    // without frames would never fill the block.
    if (!id || !sound.samples || sound.frames <= 0) return {};
    Voice* slot = nullptr;
    for (Voice& v : voices)
        if (!v.active) {
            slot = &v;
            break;
        }
    // No free slot: take the effect with the lowest startOrder, so of starts 7 and 12, 7 is cut.
    // It ends at once, without a fade.
    if (!slot) {
        for (Voice& v : voices)
            if (v.bus == AudioBus::Sfx && (!slot || v.startOrder < slot->startOrder)) slot = &v;
        if (!slot) return {};
    }
    // A fresh Voice replaces the whole slot, so no position or fade of the previous occupant
    // survives.
    Voice v;
    v.sound = sound;
    v.volume = NonNegative(volume);
    // clamp would let NaN through, hence the finite check first.
    v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
    v.bus = bus;
    v.loop = loop;
    v.active = true;
    v.id = id.value;
    v.startOrder = nextStart++;
    *slot = v;
    return id;
}

Mixer::Voice* Mixer::Find(VoiceHandle voice) {
    return const_cast<Voice*>(static_cast<const Mixer*>(this)->Find(voice));
}

const Mixer::Voice* Mixer::Find(VoiceHandle voice) const {
    if (!voice) return nullptr;
    // A freed slot keeps its old id, so the id alone doesn't prove that the voice still runs.
    for (const Voice& v : voices)
        if (v.active && v.id == voice.value) return &v;
    return nullptr;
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
    if (Voice* v = Find(voice)) {
        v->volume = NonNegative(volume);
        // Cancels a running fade, which would otherwise move the volume away again; its pending
        // stop goes with it.
        v->fadeFrames = 0;
    }
}

void Mixer::FadeVoice(VoiceHandle voice, float volume, int frames, bool stopAtEnd) {
    Voice* v = Find(voice);
    if (!v) return;
    volume = NonNegative(volume);
    if (frames <= 0) {
        v->volume = volume;
        v->fadeFrames = 0;
        if (stopAtEnd) v->active = false;
        return;
    }
    // Starts from the current volume, so a new fade can take over from an unfinished one. From 1
    // to 0 over 4 frames the step is -0.25, and the frames play at 1, 0.75, 0.5 and 0.25.
    v->fadeStep = (volume - v->volume) / static_cast<float>(frames);
    v->fadeFrames = frames;
    v->stopAtFadeEnd = stopAtEnd;
}

int Mixer::ActiveVoices() const {
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.active; }));
}

uint32_t Mixer::SlotVoice(int slot) const {
    if (slot < 0 || slot >= MAX_VOICES) return 0;
    const Voice& v = voices[static_cast<size_t>(slot)];
    return v.active ? v.id : 0;
}

void Mixer::SetMasterVolume(float volume) { master = NonNegative(volume); }

void Mixer::SetBusVolume(AudioBus bus, float volume) {
    int b = static_cast<int>(bus);
    if (b >= 0 && b < static_cast<int>(AudioBus::Count)) busVolume[static_cast<size_t>(b)] = NonNegative(volume);
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
    const float scale = muted ? 0.0f : busVolume[static_cast<size_t>(v.bus)] * master;
    const int length = v.sound.frames;
    const float* src = v.sound.samples;
    // The common case, a plain effect at its own pitch: straight copies between the ends.
    if (v.pitch == 1.0f && v.fadeFrames == 0) {
        const float gain = v.volume * scale;
        int written = 0;
        int pos = static_cast<int>(v.position);
        while (written < frames && v.active) {
            int n = std::min(frames - written, length - pos);
            const float* s = src + 2 * pos;
            float* d = out + 2 * written;
            // Silence skips only the adding; the position below still advances, which keeps muted
            // voices in time.
            if (gain != 0.0f)
                for (int i = 0; i < 2 * n; ++i) d[i] += s[i] * gain;
            written += n;
            pos += n;
            if (pos >= length) {
                if (v.loop)
                    pos = 0;
                else
                    v.active = false;
            }
        }
        v.position = pos;
        return;
    }
    double pos = v.position;
    const double step = v.pitch;
    for (int f = 0; f < frames; ++f) {
        if (pos >= length) {
            if (!v.loop) {
                v.active = false;
                break;
            }
            pos -= length;
        }
        int i0 = static_cast<int>(pos);
        // The last frame blends into the first when looping, otherwise into itself. At position
        // 2.25 the output is 75% of frame 2 and 25% of frame 3.
        int i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : i0);
        float t = static_cast<float>(pos - i0);
        float gain = v.volume * scale;
        out[2 * f] += (src[2 * i0] + (src[2 * i1] - src[2 * i0]) * t) * gain;
        out[2 * f + 1] += (src[2 * i0 + 1] + (src[2 * i1 + 1] - src[2 * i0 + 1]) * t) * gain;
        pos += step;
        if (v.fadeFrames > 0) {
            v.volume = NonNegative(v.volume + v.fadeStep);
            if (--v.fadeFrames == 0 && v.stopAtFadeEnd) {
                v.active = false;
                break;
            }
        }
    }
    v.position = pos;
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * frames, 0.0f);
    for (Voice& v : voices)
        if (v.active) MixVoice(v, out, frames);

    // Limiter: a block whose peak would pass the threshold is brought down across the block
    // (no step), and the gain recovers slowly afterwards; the soft clip catches what the ramp
    // lets through at the start of a sudden burst.
    float peak = 0.0f;
    for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(out[i]));
    float target = limiterGain + (1.0f - limiterGain) * RELEASE;
    if (target > 0.99f) target = 1.0f;
    // From gain 1, a peak of 1.8 sets the target to 0.5; a quiet block after it recovers to 0.5 +
    // 0.5 * 0.1 = 0.55. The peak can't be 0 in this division, since the test needs a positive
    // product.
    if (peak * target > LIMIT_THRESHOLD) target = LIMIT_THRESHOLD / peak;
    const float start = limiterGain;
    const float delta = (target - start) / static_cast<float>(frames);
    if (start == 1.0f && target == 1.0f) {
        for (int i = 0; i < 2 * frames; ++i) out[i] = SoftClip(out[i]);
    } else {
        for (int f = 0; f < frames; ++f) {
            // Using f + 1 makes the last frame land on the target, where the next block's ramp
            // begins.
            float g = start + delta * static_cast<float>(f + 1);
            out[2 * f] = SoftClip(out[2 * f] * g);
            out[2 * f + 1] = SoftClip(out[2 * f + 1] * g);
        }
    }
    limiterGain = target;
}

}  // namespace engine
