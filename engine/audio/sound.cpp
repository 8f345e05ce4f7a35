/*
 * Decodes a WAV file into interleaved stereo float samples at the requested rate, using an SDL
 * audio stream for the conversion. The whole file goes through the stream in one pass, followed by
 * silence, and the result is trimmed to the computed length. Failures are logged with the path and
 * return false, leaving the caller's Sound as it was.
 */
#include "engine/audio/sound.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {
bool Fail(const std::string& path, std::string_view reason) {
    Log::ErrorF("[Audio]: cannot load {}: {}", path, reason);
    return false;
}
}  // namespace

bool LoadWav(const std::string& path, int frequency, Sound& out) {
    if (frequency <= 0) return Fail(path, "bad target frequency");
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return Fail(path, SDL_GetError());

    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, frequency);
    if (!stream) {
        // Copied before the cleanup, because SDL_GetError returns a pointer to SDL's own buffer,
        // which later calls may overwrite.
        std::string reason = SDL_GetError();
        SDL_FreeWAV(buffer);
        return Fail(path, reason);
    }
    // The resampler holds back its last few milliseconds even after a flush, so feed silence
    // behind the sound and cut the result to the converted length.
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    const int inFrames = frameBytes > 0 ? static_cast<int>(length) / frameBytes : 0;
    // Rounds to the nearest frame: 22050 frames at 44100 Hz become 24000 at 48000 Hz.
    const size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames) * frequency / spec.freq + 0.5);
    // About a tenth of a second at the source rate. The fill is spec.silence because unsigned
    // 8-bit audio is silent at its midpoint, not at 0.
    std::vector<Uint8> padding(static_cast<size_t>(frameBytes) * static_cast<size_t>(spec.freq / 10 + 64), spec.silence);
    bool ok = SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 &&
              SDL_AudioStreamPut(stream, padding.data(), static_cast<int>(padding.size())) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    // The stream keeps its own copy of what was put in, so the file buffer can go before the
    // output is read.
    SDL_FreeWAV(buffer);
    std::vector<float> samples;
    if (ok) {
        int bytes = SDL_AudioStreamAvailable(stream);
        // Dividing and multiplying by 2 drops an odd float, so the buffer holds whole stereo
        // frames.
        samples.resize(static_cast<size_t>(bytes) / sizeof(float) / 2 * 2);
        int got = samples.empty() ? 0 : SDL_AudioStreamGet(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float)));
        ok = got >= 0;
        if (ok) samples.resize(std::min(static_cast<size_t>(got) / sizeof(float) / 2, outFrames) * 2);
    }
    std::string reason = ok ? std::string() : std::string(SDL_GetError());
    SDL_FreeAudioStream(stream);
    if (!ok) return Fail(path, reason);
    if (samples.empty()) return Fail(path, "no samples");

    out.name = std::filesystem::path(path).stem().string();
    out.frequency = frequency;
    out.samples = std::move(samples);
    return true;
}

}  // namespace engine
