// Cost of one audio callback: 16 voices of the game's real sounds mixed into a 1024-frame
// stereo buffer (the device's buffer, ~21 ms at 48 kHz) through the limiter. "Plain" plays
// every voice at its own pitch, "Varied" gives each a pitch as the cargo stream does and
// fades two music loops across each other; "Loud" drives the limiter hard. allocs_per_callback
// counts heap allocations inside the timed loop (it must stay 0: this runs on the audio thread).
//   build/release/bench/engine/audio/engine_audio_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/core/log.h"
#include "tests/support/alloc_counter.h"

namespace engine {
namespace {

constexpr int FRAMES = 1024;
constexpr int VOICES = 16;

const std::vector<Sound>& Sounds() {
    static std::vector<Sound> sounds = [] {
        Log::SetConsoleEnabled(false);
        std::vector<Sound> s;
        for (const char* name : {"cargo", "coin", "horn", "truck", "tick", "drop", "music_1", "music_2"}) {
            Sound sound;
            if (LoadWav(std::string(PORTIVO_ASSETS_DIR) + "/sounds/" + name + ".wav", 48000, sound))
                s.push_back(std::move(sound));
        }
        return s;
    }();
    return sounds;
}

enum class Kind { Plain, Varied, Loud };

void Fill(Mixer& m, Kind kind) {
    const auto& sounds = Sounds();
    const int effects = static_cast<int>(sounds.size()) - 2;
    for (int i = 0; i < VOICES; ++i) {
        const bool music = i < 2;
        const Sound& s = music ? sounds[static_cast<size_t>(effects + i)] : sounds[static_cast<size_t>(i % effects)];
        float pitch = kind == Kind::Varied && !music ? 0.85f + 0.02f * static_cast<float>(i) : 1.0f;
        float volume = kind == Kind::Loud ? 1.0f : 0.3f;
        VoiceHandle v = m.Play(s.data(), volume, music ? AudioBus::Music : AudioBus::Sfx, true, pitch);
        if (kind == Kind::Varied && music) m.FadeVoice(v, i == 0 ? 0.0f : 0.3f, 48000 * 60, false);
    }
}

void Run(benchmark::State& state, Kind kind) {
    if (Sounds().size() < 8) {
        state.SkipWithError("the game's sounds did not load");
        return;
    }
    Mixer m;
    Fill(m, kind);
    std::vector<float> out(2 * FRAMES);
    m.Mix(out.data(), FRAMES);
    const long before = testing_support::AllocationCount();
    for (auto _ : state) {
        m.Mix(out.data(), FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    const long allocations = testing_support::AllocationCount() - before;
    state.counters["voices"] = m.ActiveVoices();
    state.counters["allocs_per_callback"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["limiter_gain"] = m.LimiterGain();
}

void BM_MixPlain16(benchmark::State& state) { Run(state, Kind::Plain); }
void BM_MixVaried16(benchmark::State& state) { Run(state, Kind::Varied); }
void BM_MixLoud16(benchmark::State& state) { Run(state, Kind::Loud); }
BENCHMARK(BM_MixPlain16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixVaried16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixLoud16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
