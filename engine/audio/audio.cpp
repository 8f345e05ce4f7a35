/*
 * Plays sound effects and music through SDL: main-thread calls become small commands in a
 * lock-free ring, and the audio callback drains them into the mixer before it mixes each buffer.
 * After mixing, the callback publishes which voices fill the slots and the newest handle it has
 * started, and voice queries are answered from those two alone. The device and decoded sounds come
 * either from a blocking start or from a worker thread, whose result enters the shared State only
 * when the main thread takes it in. Music requested during such a start is remembered and queued
 * just before the device is unpaused. With no device open, settings go straight into the mixer,
 * and an active recorder can still log plays.
 */
#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"

namespace engine {

namespace {

// The effects' own rate: asked for, it spares resampling them all at start.
constexpr int WANTED_FREQUENCY = 44100;
constexpr int BUFFER_FRAMES = 1024;  // ~21 ms: short enough for button feedback
// Length of each policy's ring of start times, and so the highest maxInstances Admit can honour: a
// policy asking for 40 is held to 16.
constexpr int MAX_TRACKED_STARTS = 16;

enum class Op : uint8_t { Start, Stop, StopBus, StopAll, Fade, Muted, Master, BusVolume };

// One flat record serves every Op, so a command is copied whole into the ring with no allocation
// for the record itself. Fields an Op does not use keep filler values, and id is 0 where no single
// voice is meant. For Fade, volume is the gain to reach and frames the time to reach it.
struct Command {
    Op op = Op::Stop;
    uint32_t id = 0;
    SoundData sound;
    float volume = 1.0f;
    float pitch = 1.0f;
    AudioBus bus = AudioBus::Sfx;
    bool flag = false;  // loop for Start, stop-at-end for Fade, the value for Muted
    int frames = 0;
};

// One producer (the main thread), one consumer (the audio callback); plain atomics, no lock.
class CommandQueue {
public:
    static constexpr uint32_t CAPACITY = 256;  // power of two
    bool Push(const Command& c) {
        // head and tail count up freely and are masked only when indexing, so their unsigned
        // difference is the fill level even after wrapping: tail 3 and head 0xFFFFFFFF give 4
        // waiting commands. The producer alone writes tail, hence the relaxed load.
        uint32_t t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) >= CAPACITY) return false;
        items[t & (CAPACITY - 1)] = c;
        // The release store comes after the copy, so a consumer that sees the new tail also sees
        // the complete command.
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    bool Pop(Command& c) {
        uint32_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire)) return false;
        c = items[h & (CAPACITY - 1)];
        // Advancing head hands the slot back to Push, so it must follow the copy out of the slot.
        head.store(h + 1, std::memory_order_release);
        return true;
    }
    // Neither side may be using the queue here; Shutdown calls it once the device is closed.
    void Reset() {
        head.store(0);
        tail.store(0);
    }

private:
    std::array<Command, CAPACITY> items{};
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
};

// What the audio thread owns, and what it tells the main thread after each buffer.
struct AudioThread {
    Mixer mixer;
    CommandQueue queue;
    // A slot holding 0 has no voice; other values are voice handles.
    std::array<std::atomic<uint32_t>, Mixer::MAX_VOICES> slotVoices{};
    std::atomic<uint32_t> lastStarted{0};  // the newest voice handle the callback has taken in
};

// starts is a ring: next is the place to write and count says how many entries are filled, so
// unused zeros are not mistaken for starts at time 0.
struct PolicyEntry {
    std::string name;
    SoundPolicy policy;
    std::array<float, MAX_TRACKED_STARTS> starts{};
    int next = 0;
    int count = 0;
};

// What a start on another thread opens and loads; the main thread takes it in whole.
struct Opened {
    bool sdlAudio = false;
    SDL_AudioDeviceID device = 0;
    int frequency = 0;
    std::vector<std::unique_ptr<Sound>> sounds;
};

// An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error text)
// only for its own.
struct BackgroundStart {
    SDL_Thread* thread = nullptr;
    // Set by the worker after opened is complete; Poll reads it to know that joining will not hold
    // up the main thread for the loading.
    std::atomic<bool> done{false};
    std::string folder;
    AudioThread* mixerThread = nullptr;
    Opened opened;
    void Join() {
        // The exchange clears the pointer, so the destructor's Join after an explicit one does
        // nothing; an SDL thread may be waited for only once.
        if (thread) SDL_WaitThread(std::exchange(thread, nullptr), nullptr);
    }
    ~BackgroundStart() { Join(); }
};

struct State {
    bool initialised = false;
    bool sdlAudio = false;
    SDL_AudioDeviceID device = 0;
    int frequency = 0;
    AudioThread thread;
    std::vector<std::unique_ptr<Sound>> sounds;  // stable addresses: voices point into them
    std::vector<std::string> reportedMissing;
    std::vector<PolicyEntry> policies;
    // Not owned: AudioRecording sets it in its constructor and clears it in its destructor.
    AudioRecording* recorder = nullptr;
    // Handle 0 means no voice, so numbering starts at 1.
    uint32_t nextHandle = 1;
    uint32_t random = 0x9E3779B9u;  // its own generator: sounds never shift the game's seeded one
    bool muted = false;
    // The main thread's own copy, because the mixer's values belong to the callback while a device
    // runs.
    float busVolumes[static_cast<int>(AudioBus::Count)] = {1.0f, 1.0f};
    VoiceHandle music;
    std::string musicName;
    std::string soundsOverride;
    std::unique_ptr<BackgroundStart> starting;   // a start still under way on its own thread
    // The music asked for while starting (s.music, s.musicName): started once taken in.
    bool musicDeferred = false;
    float deferredVolume = 1.0f;
    bool deferredLoop = true;
    float deferredFadeSeconds = 0.0f;
    // A program that ends without Shutdown must not leave the callback reading freed sounds.
    ~State() {
        starting.reset();
        // The destructor body runs before the members are destroyed, so the callback has ended by
        // the time the mixer and sounds go.
        if (device) SDL_CloseAudioDevice(device);
    }
};

State& S() {
    static State state;
    return state;
}

// Runs on the audio thread from Callback, or on the main thread from Send when there is no device.
// lastStarted is the caller's local, which lets Callback hold back publishing it until the buffer
// is mixed.
void Apply(Mixer& m, const Command& c, uint32_t& lastStarted) {
    switch (c.op) {
        case Op::Start:
            m.Start(VoiceHandle{c.id}, c.sound, c.volume, c.bus, c.flag, c.pitch);
            lastStarted = c.id;
            break;
        case Op::Stop:
            m.Stop(VoiceHandle{c.id});
            break;
        case Op::StopBus:
            m.StopBus(c.bus);
            break;
        case Op::StopAll:
            m.StopAll();
            break;
        case Op::Fade:
            m.FadeVoice(VoiceHandle{c.id}, c.volume, c.frames, c.flag);
            break;
        case Op::Muted:
            m.SetMuted(c.flag);
            break;
        case Op::Master:
            m.SetMasterVolume(c.volume);
            break;
        case Op::BusVolume:
            m.SetBusVolume(c.bus, c.volume);
            break;
    }
}

// Runs on SDL's audio thread: drain the commands, mix, publish which voices still play.
void Callback(void* user, Uint8* stream, int bytes) {
    auto* t = static_cast<AudioThread*>(user);
    uint32_t lastStarted = t->lastStarted.load(std::memory_order_relaxed);
    Command c;
    while (t->queue.Pop(c)) Apply(t->mixer, c, lastStarted);
    // A frame is two floats, 8 bytes, so a buffer of 8192 bytes is 1024 frames.
    t->mixer.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
    for (int i = 0; i < Mixer::MAX_VOICES; ++i)
        t->slotVoices[static_cast<size_t>(i)].store(t->mixer.SlotVoice(i), std::memory_order_relaxed);
    // Stored last with release: whoever reads this handle with acquire also sees slots at least as
    // new. Published before the slots, a voice just started would look as if it had already ended.
    t->lastStarted.store(lastStarted, std::memory_order_release);
}

// Used for settings, which must hold even before a device exists; voice commands push to the queue
// directly. Returns false when the ring is full.
bool Send(const Command& c) {
    State& s = S();
    if (!s.device) {
        uint32_t ignored = 0;
        Apply(s.thread.mixer, c, ignored);  // nothing mixes yet: settings wait in the mixer
        return true;
    }
    return s.thread.queue.Push(c);
}

const Sound* FindSound(std::string_view name) {
    for (const auto& s : S().sounds)
        if (s->name == name) return s.get();
    return nullptr;
}

// Logs each missing name once, until Shutdown clears the list, so a sound requested every frame
// does not flood the log.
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

// Creates a default policy on first use. The reference points into a vector, so a later call that
// adds another name may invalidate it.
PolicyEntry& PolicyFor(std::string_view name) {
    for (PolicyEntry& e : S().policies)
        if (e.name == name) return e;
    PolicyEntry& e = S().policies.emplace_back();
    e.name = name;
    return e;
}

// Whether the policy lets this sound start now; records the start when it does.
bool Admit(PolicyEntry& e, float now) {
    const SoundPolicy& p = e.policy;
    // At least 1, so a limit of 0 still lets one start through, and at most the ring's length,
    // since older starts are forgotten. With a limit of 2, a window of 0.5 s, no minInterval and
    // starts at 0.0 and 0.1, a request at 0.3 finds two recent starts and is refused; at 0.55 only
    // the one aged 0.45 counts, and it is admitted.
    const int cap = std::clamp(p.maxInstances, 1, MAX_TRACKED_STARTS);
    int recent = 0;
    for (int i = 0; i < e.count; ++i) {
        float age = now - e.starts[static_cast<size_t>(i)];
        if (age < 0.0f) continue;  // the clock was reset: an old start
        if (age < p.minInterval) return false;
        if (age < p.window) ++recent;
    }
    if (recent >= cap) return false;
    // Only admitted starts are recorded, so refused requests do not prolong the wait. Once full,
    // the ring overwrites its oldest entry.
    e.starts[static_cast<size_t>(e.next)] = now;
    e.next = (e.next + 1) % MAX_TRACKED_STARTS;
    e.count = std::min(e.count + 1, MAX_TRACKED_STARTS);
    return true;
}

float RandomPitch(const SoundPolicy& p) {
    // An empty or reversed range means a fixed pitch: pitchMin if positive, else normal speed.
    if (!(p.pitchMax > p.pitchMin)) return p.pitchMin > 0.0f ? p.pitchMin : 1.0f;
    uint32_t& x = S().random;
    // A xorshift step; it never reaches 0 from a nonzero state, and from 0 it would never leave,
    // so the seed must not be 0.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The top 24 bits fit a float exactly, giving u from 0 up to but not including 1. An x of
    // 0x80000000 gives 0.5, which turns a range of 0.9 to 1.1 into a pitch of 1.0.
    float u = static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
    return p.pitchMin + (p.pitchMax - p.pitchMin) * u;
}

// Handles grow in order of creation, which IsPlaying relies on when it compares one with
// lastStarted. Wrapping skips 0.
uint32_t NewHandle() {
    uint32_t h = S().nextHandle++;
    if (S().nextHandle == 0) S().nextHandle = 1;
    return h;
}

// At 44100 Hz, 0.5 s is 22050 frames. Until a device is taken in the frequency is 0 and so is the
// result, which is why a deferred fade is kept in seconds.
int SecondsToFrames(float seconds) {
    return seconds > 0.0f ? static_cast<int>(seconds * static_cast<float>(S().frequency)) : 0;
}

std::string SoundsPath() {
    if (!S().soundsOverride.empty()) return S().soundsOverride;
    return Application::assetsPath() + "sounds/";
}

// Looks only at the folder itself, not at subfolders, and matches ".wav" in lower case. Files that
// fail to load are left out.
void LoadSounds(const std::string& folder, int frequency, std::vector<std::unique_ptr<Sound>>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = folder;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".wav") files.push_back(it->path());
    if (ec) Log::WarningF("[Audio]: cannot read the sounds folder {}: {}", dir.string(), ec.message());
    // Directory order is unspecified; sorting gives the same load order on every run, and
    // FindSound returns the first match.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        auto sound = std::make_unique<Sound>();
        if (LoadWav(f.string(), frequency, *sound)) out.push_back(std::move(sound));
    }
}

// Opens the device, paused, and decodes every sound for its rate. Touches nothing of State but
// the mixer's address, so it may run on another thread.
Opened OpenDevice(const std::string& soundsFolder, AudioThread* thread) {
    Opened o;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::WarningF("[Audio]: no audio ({}); the game stays silent", SDL_GetError());
        return o;
    }
    o.sdlAudio = true;
    SDL_AudioSpec want{};
    want.freq = WANTED_FREQUENCY;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = BUFFER_FRAMES;
    want.callback = Callback;
    want.userdata = thread;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request; SDL converts format and channel count
    // itself, so Callback can count on stereo floats. The sounds must therefore be decoded for
    // have.freq, not for the wanted rate.
    o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (o.device == 0) {
        Log::WarningF("[Audio]: no audio device ({}); the game stays silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The subsystem has just been released here, so Shutdown must not release it again.
        o.sdlAudio = false;
        return o;
    }
    o.frequency = have.freq;
    LoadSounds(soundsFolder, o.frequency, o.sounds);
    return o;
}

// Queues the start of a music voice, fading in over FADE frames (0: at once).
bool StartMusic(const Sound& sound, uint32_t id, float volume, bool loop, int fade) {
    State& s = S();
    Command c;
    c.op = Op::Start;
    c.id = id;
    c.sound = sound.data();
    // A fading voice starts silent and the Fade queued behind it raises it to volume. The Start
    // must come first, so that the voice exists when the Fade is applied.
    c.volume = fade > 0 ? 0.0f : volume;
    c.bus = AudioBus::Music;
    c.flag = loop;
    if (!s.thread.queue.Push(c)) return false;
    if (fade > 0) s.thread.queue.Push({Op::Fade, c.id, {}, volume, 1.0f, AudioBus::Music, false, fade});
    return true;
}

void TakeIn(Opened&& o) {
    State& s = S();
    s.sdlAudio = o.sdlAudio;
    s.device = o.device;
    s.frequency = o.frequency;
    s.sounds = std::move(o.sounds);
    if (s.musicDeferred) {
        s.musicDeferred = false;
        // Without a device, or with an unknown name, the handle already given out is dropped and
        // IsPlaying stops reporting it.
        const Sound* sound = s.device ? FindOrReport(s.musicName) : nullptr;
        if (sound) {
            StartMusic(*sound, s.music.value, s.deferredVolume, s.deferredLoop, SecondsToFrames(s.deferredFadeSeconds));
        } else {
            s.music = {};
            s.musicName.clear();
        }
    }
    // Unpausing comes last: the callback does not run while paused, so until now Send could write
    // the mixer from the main thread, and the first buffer already includes the deferred music.
    if (s.device) SDL_PauseAudioDevice(s.device, 0);
}

// Waits for a start on its own thread, if one is under way, and takes it in.
void FinishStart() {
    State& s = S();
    if (!s.starting) return;
    // The join must precede any read of opened, which the worker writes.
    s.starting->Join();
    std::unique_ptr<BackgroundStart> st = std::move(s.starting);
    TakeIn(std::move(st->opened));
}

}  // namespace

// Returns whether a device is open. After BeginInit it waits for that start instead of making a
// second one. A headless call also counts as initialised, so a later Init without headless opens
// nothing until Shutdown.
bool Audio::Init(bool headless) {
    State& s = S();
    FinishStart();
    if (s.initialised) return s.device != 0;
    s.initialised = true;
    if (headless) return false;
    TakeIn(OpenDevice(SoundsPath(), &s.thread));
    return s.device != 0;
}

void Audio::BeginInit(bool headless) {
    State& s = S();
    if (s.initialised) return;
    s.initialised = true;
    if (headless) return;
    s.starting = std::make_unique<BackgroundStart>();
    BackgroundStart* st = s.starting.get();
    // Resolved on the main thread, so the worker need not read State.
    st->folder = SoundsPath();
    st->mixerThread = &s.thread;
    // A lambda without captures converts to the plain function pointer SDL expects; everything it
    // needs comes through data.
    auto run = [](void* data) -> int {
        auto* b = static_cast<BackgroundStart*>(data);
        b->opened = OpenDevice(b->folder, b->mixerThread);
        b->done.store(true, std::memory_order_release);
        return 0;
    };
    st->thread = SDL_CreateThread(run, "portivo-audio-start", st);
    if (!st->thread) {   // no thread to be had: start here
        s.starting.reset();
        TakeIn(OpenDevice(SoundsPath(), &s.thread));
    }
}

// Call regularly after BeginInit: the device stays paused, and deferred music silent, until a
// finished start is taken in here or by Init.
void Audio::Poll() {
    State& s = S();
    if (s.starting && s.starting->done.load(std::memory_order_acquire)) FinishStart();
}

bool Audio::Starting() { return S().starting != nullptr; }

void Audio::Shutdown() {
    State& s = S();
    // A start under way is taken in first, so that the device it opened is in State and gets
    // closed below.
    FinishStart();
    s.musicDeferred = false;
    if (s.device) {
        SDL_CloseAudioDevice(s.device);  // waits for the callback to finish
        s.device = 0;
    }
    if (s.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.sdlAudio = false;
    s.thread.queue.Reset();
    s.thread.mixer.StopAll();
    for (auto& v : s.thread.slotVoices) v.store(0);
    s.thread.lastStarted.store(0);
    // Restarts together with lastStarted. If that stayed at 50, a new handle 1 would count as
    // already taken in and, being in no slot, as finished.
    s.nextHandle = 1;
    // Only after the device is closed, since playing voices read from these samples. Policies, the
    // folder override, the muted flag and bus volumes outlive a shutdown.
    s.sounds.clear();
    s.reportedMissing.clear();
    s.music = {};
    s.musicName.clear();
    s.frequency = 0;
    s.initialised = false;
}

bool Audio::IsInitialised() { return S().initialised; }
bool Audio::HasDevice() { return S().device != 0; }

// Takes effect at the next start, as sounds are loaded only then; an empty dir brings back the
// default folder.
void Audio::SetSoundsPathOverride(std::string_view dir) {
    S().soundsOverride = dir;
    if (!S().soundsOverride.empty() && S().soundsOverride.back() != '/') S().soundsOverride += '/';
}

void Audio::SetPolicy(std::string_view name, const SoundPolicy& policy) { PolicyFor(name).policy = policy; }

// Returns an empty handle when nothing starts: no device or recorder, an unknown sound, a refusal
// by the policy, or a full queue. With a recorder but no device the name is not checked, and the
// handle has no voice behind it.
VoiceHandle Audio::Play(std::string_view name, float volume) {
    State& s = S();
    if (!s.device && !s.recorder) return {};
    const Sound* sound = s.device ? FindOrReport(name) : nullptr;
    if (s.device && !sound) return {};
    PolicyEntry& policy = PolicyFor(name);
    if (!Admit(policy, Time::unscaledTime)) return {};
    const float gain = volume * policy.policy.volume;
    const float pitch = RandomPitch(policy.policy);
    if (s.recorder) s.recorder->plays.push_back({std::string(name), gain, pitch, AudioBus::Sfx});
    Command c;
    c.op = Op::Start;
    c.id = NewHandle();
    c.volume = gain;
    c.pitch = pitch;
    if (sound) {
        c.sound = sound->data();
        if (!s.thread.queue.Push(c)) return {};
    }
    return VoiceHandle{c.id};
}

VoiceHandle Audio::PlayMusic(std::string_view name, float volume, bool loop, float fadeSeconds) {
    State& s = S();
    if (s.starting) {
        // Heard once the device is open; the handle plays from now on.
        if (s.music && s.musicName == name) return s.music;
        if (s.recorder) s.recorder->plays.push_back({std::string(name), volume, 1.0f, AudioBus::Music});
        // A later request during the start replaces this one; only the last is queued by TakeIn.
        s.music = VoiceHandle{NewHandle()};
        s.musicName = name;
        s.musicDeferred = true;
        s.deferredVolume = volume;
        s.deferredLoop = loop;
        s.deferredFadeSeconds = fadeSeconds;
        return s.music;
    }
    if (!s.device && !s.recorder) return {};
    // Asking again for the current track leaves it running, while one that has ended starts anew.
    // Without a device IsPlaying cannot confirm the voice, so the remembered handle is enough.
    if (s.music && s.musicName == name && (!s.device || IsPlaying(s.music))) return s.music;
    const Sound* sound = s.device ? FindOrReport(name) : nullptr;
    // Checked before StopMusic, so an unknown name leaves the current track playing.
    if (s.device && !sound) return {};
    if (s.recorder) s.recorder->plays.push_back({std::string(name), volume, 1.0f, AudioBus::Music});
    // The old track fades out over the same time as the new one fades in, which makes a crossfade.
    StopMusic(fadeSeconds);
    s.music = VoiceHandle{NewHandle()};
    s.musicName = name;
    if (sound && !StartMusic(*sound, s.music.value, volume, loop, s.device ? SecondsToFrames(fadeSeconds) : 0)) return s.music = {};
    return s.music;
}

void Audio::StopMusic(float fadeSeconds) {
    State& s = S();
    s.musicDeferred = false;
    if (!s.device) {
        s.music = {};
        s.musicName.clear();
        return;
    }
    if (s.music) {
        const int fade = SecondsToFrames(fadeSeconds);
        if (fade > 0)
            s.thread.queue.Push({Op::Fade, s.music.value, {}, 0.0f, 1.0f, AudioBus::Music, true, fade});
        else
            s.thread.queue.Push({Op::Stop, s.music.value, {}, 0.0f, 1.0f, AudioBus::Music, false, 0});
    }
    // Forgotten at once, even though the voice may still be fading; its old handle keeps reporting
    // as playing until the callback publishes that its slot is free.
    s.music = {};
    s.musicName.clear();
}

void Audio::Stop(VoiceHandle voice) {
    if (!S().device || !voice) return;
    // Stopping the music's handle this way leaves s.music set; the IsPlaying test in PlayMusic is
    // what lets the same track start again.
    S().thread.queue.Push({Op::Stop, voice.value, {}, 0.0f, 1.0f, AudioBus::Sfx, false, 0});
}

bool Audio::IsPlaying(VoiceHandle voice) {
    State& s = S();
    if (s.musicDeferred && voice && voice == s.music) return true;
    if (!s.device || !voice) return false;
    // With lastStarted at 7, handle 8 is still waiting in the queue and counts as playing, whereas
    // handle 7 missing from every slot has ended.
    if (voice.value > s.thread.lastStarted.load(std::memory_order_acquire)) return true;  // not taken in yet
    for (const auto& slot : s.thread.slotVoices)
        if (slot.load(std::memory_order_relaxed) == voice.value) return true;
    return false;
}

void Audio::StopAll() {
    // During a start s.device is still 0, so only the deferred request needs cancelling.
    if (S().starting) {
        S().musicDeferred = false;
        S().music = {};
        S().musicName.clear();
    }
    if (!S().device) return;
    S().thread.queue.Push({Op::StopAll, 0, {}, 0.0f, 1.0f, AudioBus::Sfx, false, 0});
    S().music = {};
    S().musicName.clear();
}

void Audio::SetMuted(bool muted) {
    S().muted = muted;
    Send({Op::Muted, 0, {}, 0.0f, 1.0f, AudioBus::Sfx, muted, 0});
}

bool Audio::IsMuted() { return S().muted; }

void Audio::SetMasterVolume(float volume) { Send({Op::Master, 0, {}, volume, 1.0f, AudioBus::Sfx, false, 0}); }

void Audio::SetBusVolume(AudioBus bus, float volume) {
    // The value indexes the array, so bus must be a real bus and not Count.
    S().busVolumes[static_cast<int>(bus)] = volume;
    Send({Op::BusVolume, 0, {}, volume, 1.0f, bus, false, 0});
}

float Audio::BusVolume(AudioBus bus) { return S().busVolumes[static_cast<int>(bus)]; }

bool Audio::HasSound(std::string_view name) { return FindSound(name) != nullptr; }
int Audio::SoundCount() { return static_cast<int>(S().sounds.size()); }

// Counts what the last mixed buffer reported, so starts still in the queue are not included.
int Audio::ActiveVoices() {
    State& s = S();
    if (!s.device) return 0;
    int n = 0;
    for (const auto& slot : s.thread.slotVoices)
        if (slot.load(std::memory_order_relaxed) != 0) ++n;
    return n;
}

int Audio::DeviceFrequency() { return S().frequency; }

AudioRecording::AudioRecording() {
    S().recorder = this;
    // Clears the start history but keeps the policies, so plays from before the recording cannot
    // cause refusals during it.
    for (PolicyEntry& e : S().policies) e.count = e.next = 0;
    // Forgets the current track without stopping its voice, so a request for that same track is
    // recorded instead of being answered with the old handle.
    S().music = {};
    S().musicName.clear();
}

AudioRecording::~AudioRecording() {
    // A newer recording may have taken over, and must not be unhooked by the older one ending.
    if (S().recorder == this) S().recorder = nullptr;
    if (!S().device) {
        S().music = {};
        S().musicName.clear();
    }
}

int AudioRecording::Count(std::string_view name) const {
    return static_cast<int>(
        std::count_if(plays.begin(), plays.end(), [&](const PlayedSound& p) { return p.name == name; }));
}

// Lists names in the order played, repeats included.
std::vector<std::string> AudioRecording::Names() const {
    std::vector<std::string> names;
    for (const PlayedSound& p : plays) names.push_back(p.name);
    return names;
}

}  // namespace engine
