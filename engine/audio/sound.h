#pragma once
// A sound decoded into the mixer's format, and WAV loading.

#include "engine/audio/mixer.h"

#include <string>
#include <vector>

namespace engine {

struct Sound {
    std::string name;            // file name without extension ("coin")
    int frequency = 0;           // frames per second of `samples`
    std::vector<float> samples;  // interleaved stereo

    int frames() const { return static_cast<int>(samples.size() / 2); }
    SoundData data() const { return {samples.data(), frames()}; }
};

// Reads a WAV file (any format SDL reads: PCM 8/16/24/32-bit, float, IMA/MS ADPCM, ...)
// and converts it to stereo float at `frequency` [Limit: > 0]. On failure logs
// "[Audio]: cannot load PATH: reason", leaves `out` untouched and returns false.
bool LoadWav(const std::string& path, int frequency, Sound& out);

}  // namespace engine
