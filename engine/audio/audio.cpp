#include "engine/audio/audio.h"

#include "engine/audio/sound.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr int WANTED_FREQUENCY = 48000;
constexpr int BUFFER_FRAMES = 1024;  // ~21 ms: short enough for button feedback

struct State {
    bool initialised = false;
    bool sdlAudio = false;
    SDL_AudioDeviceID device = 0;
    int frequency = 0;
    Mixer mixer;
    std::vector<std::unique_ptr<Sound>> sounds;  // stable addresses: voices point into them
    std::vector<std::string> reportedMissing;
    VoiceHandle music;
    std::string soundsOverride;
    // A program that ends without Shutdown must not leave the callback reading freed sounds.
    ~State() {
        if (device) SDL_CloseAudioDevice(device);
    }
};

State& S() {
    static State state;
    return state;
}

// Runs on SDL's audio thread with the device lock held.
void Callback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device;
};

const Sound* FindSound(std::string_view name) {
    for (const auto& s : S().sounds)
        if (s->name == name) return s.get();
    return nullptr;
}

const Sound* FindOrReport(std::string_view name) {
    const Sound* sound = FindSound(name);
    if (!sound) {
        auto& reported = S().reportedMissing;
        if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
            reported.emplace_back(name);
            Log::ErrorF("[Audio]: unknown sound \"{}\"", name);
        }
    }
    return sound;
}

std::string SoundsPath() {
    if (!S().soundsOverride.empty()) return S().soundsOverride;
    return Application::assetsPath() + "sounds/";
}

void LoadSounds() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = SoundsPath();
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".wav") files.push_back(it->path());
    if (ec) Log::WarningF("[Audio]: cannot read the sounds folder {}: {}", dir.string(), ec.message());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        auto sound = std::make_unique<Sound>();
        if (LoadWav(f.string(), S().frequency, *sound)) S().sounds.push_back(std::move(sound));
    }
}

}  // namespace

bool Audio::Init(bool headless) {
    State& s = S();
    if (s.initialised) return s.device != 0;
    s.initialised = true;
    if (headless) return false;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::WarningF("[Audio]: no audio ({}); the game stays silent", SDL_GetError());
        return false;
    }
    s.sdlAudio = true;
    SDL_AudioSpec want{};
    want.freq = WANTED_FREQUENCY;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = BUFFER_FRAMES;
    want.callback = Callback;
    want.userdata = &s.mixer;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (s.device == 0) {
        Log::WarningF("[Audio]: no audio device ({}); the game stays silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudio = false;
        return false;
    }
    s.frequency = have.freq;
    LoadSounds();
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

void Audio::Shutdown() {
    State& s = S();
    if (s.device) {
        SDL_CloseAudioDevice(s.device);  // waits for the callback to finish
        s.device = 0;
    }
    if (s.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.sdlAudio = false;
    s.mixer.StopAll();
    s.sounds.clear();
    s.reportedMissing.clear();
    s.music = {};
    s.frequency = 0;
    s.initialised = false;
}

bool Audio::IsInitialised() { return S().initialised; }
bool Audio::HasDevice() { return S().device != 0; }

void Audio::SetSoundsPathOverride(std::string_view dir) {
    S().soundsOverride = dir;
    if (!S().soundsOverride.empty() && S().soundsOverride.back() != '/') S().soundsOverride += '/';
}

VoiceHandle Audio::Play(std::string_view name, float volume) {
    State& s = S();
    if (!s.device) return {};
    const Sound* sound = FindOrReport(name);
    if (!sound) return {};
    DeviceLock lock(s.device);
    return s.mixer.Play(sound->data(), volume, AudioBus::Sfx, false);
}

VoiceHandle Audio::PlayMusic(std::string_view name, float volume, bool loop) {
    State& s = S();
    if (!s.device) return {};
    const Sound* sound = FindOrReport(name);
    if (!sound) return {};
    DeviceLock lock(s.device);
    s.mixer.StopBus(AudioBus::Music);
    s.music = s.mixer.Play(sound->data(), volume, AudioBus::Music, loop);
    return s.music;
}

void Audio::StopMusic() {
    State& s = S();
    if (!s.device) return;
    DeviceLock lock(s.device);
    s.mixer.StopBus(AudioBus::Music);
    s.music = {};
}

void Audio::Stop(VoiceHandle voice) {
    State& s = S();
    if (!s.device) return;
    DeviceLock lock(s.device);
    s.mixer.Stop(voice);
}

bool Audio::IsPlaying(VoiceHandle voice) {
    State& s = S();
    if (!s.device) return false;
    DeviceLock lock(s.device);
    return s.mixer.IsPlaying(voice);
}

void Audio::StopAll() {
    State& s = S();
    if (!s.device) return;
    DeviceLock lock(s.device);
    s.mixer.StopAll();
}

// Settings reach the mixer even without a device, so they hold once one opens.
template <typename F>
void WithMixer(F f) {
    State& s = S();
    if (!s.device) {
        f(s.mixer);
        return;
    }
    DeviceLock lock(s.device);
    f(s.mixer);
}

void Audio::SetMuted(bool muted) {
    WithMixer([muted](Mixer& m) { m.SetMuted(muted); });
}

bool Audio::IsMuted() { return S().mixer.Muted(); }

void Audio::SetMasterVolume(float volume) {
    WithMixer([volume](Mixer& m) { m.SetMasterVolume(volume); });
}

void Audio::SetBusVolume(AudioBus bus, float volume) {
    WithMixer([bus, volume](Mixer& m) { m.SetBusVolume(bus, volume); });
}

bool Audio::HasSound(std::string_view name) { return FindSound(name) != nullptr; }
int Audio::SoundCount() { return static_cast<int>(S().sounds.size()); }

int Audio::ActiveVoices() {
    State& s = S();
    if (!s.device) return 0;
    DeviceLock lock(s.device);
    return s.mixer.ActiveVoices();
}

int Audio::DeviceFrequency() { return S().frequency; }

}  // namespace engine
