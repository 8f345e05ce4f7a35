#include "tests/support/alloc_counter.h"
#include <unistd.h>
#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>


namespace {

namespace fs = std::filesystem;
using engine::Audio;
using engine::LogCapture;
using engine::LogLevel;

// Ends with a slash, so file names can be appended directly.
const std::string SOUNDS = std::string(PORTIVO_ASSETS_DIR) + "/sounds/";

// Empties the folder before use, since a leftover from an earlier process with the same id would
// upset tests that count files.
fs::path TempDir(const std::string& name) {
    // Per process: ctest runs the cases side by side.
    fs::path p = fs::path(PORTIVO_BINARY_DIR) / "test-tmp" / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Binary mode keeps line-end bytes as they are, which matters for files meant to be broken in an
// exact way.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// The dummy device mixes in real time; commands reach it within a buffer or two.
template <typename F>
bool WaitUntil(F done) {
    // Gives up after 200 waits of 5 ms, about one second. The condition is evaluated once more for
    // the result, so it must bear being called repeatedly.
    for (int i = 0; i < 200 && !done(); ++i) SDL_Delay(5);
    return done();
}

class AudioTest : public ::testing::Test {
protected:
    // The driver name must be in the environment before a test calls Init, because SDL reads it
    // when it opens its audio system.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Audio::Shutdown();
        Audio::SetSoundsPathOverride("");
    }
    // Puts back the mute flag and the driver name, which some tests change and which would
    // otherwise carry over to the next test in the process.
    void TearDown() override {
        Audio::Shutdown();
        Audio::SetSoundsPathOverride("");
        Audio::SetMuted(false);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

struct GeneratedSound {
    const char* name;
    int fileFrames;  // at 44.1 kHz, as the generator writes them
};

// At the file's own rate the frame count must match exactly. At 48000 Hz it grows by 48000/44100,
// so the 3087 frames of "button" become 3360, with one frame of tolerance for rounding.
TEST(LoadWav, ReadsEveryGeneratedSound) {
    const GeneratedSound sounds[] = {{"button", 3087}, {"coin", 18522}, {"cargo", 11466}, {"purchase", 39690}};
    for (const auto& g : sounds) {
        SCOPED_TRACE(g.name);
        engine::Sound same, resampled;
        ASSERT_TRUE(engine::LoadWav(SOUNDS + g.name + ".wav", 44100, same));
        EXPECT_EQ(same.name, g.name);
        EXPECT_EQ(same.frames(), g.fileFrames);
        float peak = 0;
        // Samples are interleaved in pairs: frame f has its left value at 2f and its right value
        // at 2f + 1.
        for (int f = 0; f < same.frames(); ++f) {
            ASSERT_EQ(same.samples[2 * f], same.samples[2 * f + 1]);  // mono copied to both sides
            peak = std::max(peak, std::abs(same.samples[2 * f]));
        }
        // The lower bound catches silence or a wrong scale, the upper one samples outside the
        // range -1 to 1.
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);

        ASSERT_TRUE(engine::LoadWav(SOUNDS + g.name + ".wav", 48000, resampled));
        EXPECT_NEAR(resampled.frames(), g.fileFrames * 48000.0 / 44100.0, 1.0);
    }
}

// The sound is given a name beforehand, so a loader that wrote to it before noticing the damage
// would be caught.
TEST(LoadWav, BrokenFilesAreLoggedAndLeaveTheSoundUntouched) {
    fs::path dir = TempDir("bad_wav");
    std::string good;
    {
        std::ifstream f(SOUNDS + "button.wav", std::ios::binary);
        // Reads a real sound whole, so that a case can cut it off after 20 bytes.
        good.assign(std::istreambuf_iterator<char>(f), {});
    }
    struct Case {
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.wav", ""},
        {"garbage.wav", std::string(300, '\x5a')},
        {"header_only.wav", good.substr(0, 20)},
        {"not_wave.wav", "RIFF\x10\0\0\0AVI LIST\0\0\0\0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(dir / c.file, c.bytes);
        LogCapture log;
        engine::Sound sound;
        sound.name = "kept";
        EXPECT_FALSE(engine::LoadWav((dir / c.file).string(), 48000, sound));
        EXPECT_EQ(sound.name, "kept");
        EXPECT_TRUE(sound.samples.empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "[Audio]: cannot load " + (dir / c.file).string()));
    }
    LogCapture log;
    engine::Sound sound;
    EXPECT_FALSE(engine::LoadWav((dir / "missing.wav").string(), 48000, sound));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

// Init returns false because no device is opened, yet Audio counts as initialised and accepts
// calls. Even an unknown name logs nothing here.
TEST_F(AudioTest, HeadlessDoesNothingAndAllocatesNothing) {
    LogCapture log;
    EXPECT_FALSE(Audio::Init(true));
    EXPECT_TRUE(Audio::IsInitialised());
    // The count is taken after Init and read again before the first EXPECT that follows, so only
    // the Audio calls lie in between.
    long before = testing_support::AllocationCount();
    auto voice = Audio::Play("coin");
    Audio::Play("no such sound");
    Audio::PlayMusic("purchase");
    Audio::SetMuted(true);
    Audio::SetMasterVolume(0.5f);
    Audio::StopMusic();
    Audio::StopAll();
    long after = testing_support::AllocationCount();
    EXPECT_EQ(after, before);
    EXPECT_FALSE(voice);
    EXPECT_FALSE(Audio::HasDevice());
    EXPECT_EQ(Audio::SoundCount(), 0);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    EXPECT_TRUE(Audio::IsMuted());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioTest, DummyDeviceLoadsTheSoundsAndPlaysThemByName) {
    LogCapture log;
    ASSERT_TRUE(Audio::Init(false));
    EXPECT_TRUE(Audio::Init(false));  // second call is harmless
    EXPECT_GT(Audio::DeviceFrequency(), 0);
    for (const char* name : {"button", "coin", "cargo", "purchase", "horn", "music_1"}) EXPECT_TRUE(Audio::HasSound(name)) << name;
    // Counts what was loaded from the assets folder, so adding or removing a sound there changes
    // this number.
    EXPECT_EQ(Audio::SoundCount(), 18);

    Audio::SetMuted(true);  // the dummy device plays in real time; keep the voices alive
    auto coin = Audio::Play("purchase");
    EXPECT_TRUE(coin);
    auto music = Audio::PlayMusic("coin", 0.5f, true);
    EXPECT_TRUE(Audio::IsPlaying(music));
    // Asking for the piece that is already playing returns the same voice and does not start it
    // again.
    EXPECT_EQ(Audio::PlayMusic("coin", 0.5f, true), music);  // the same piece goes on
    auto again = Audio::PlayMusic("cargo", 0.5f, true);
    EXPECT_TRUE(Audio::IsPlaying(again));
    // Needs polling because the old piece ends only once the mixer has handled the command.
    EXPECT_TRUE(WaitUntil([&] { return !Audio::IsPlaying(music); }));  // music replaces music
    EXPECT_TRUE(Audio::IsPlaying(again));
    Audio::StopMusic();
    EXPECT_TRUE(WaitUntil([&] { return !Audio::IsPlaying(again); }));

    EXPECT_FALSE(Audio::Play("trumpet"));
    EXPECT_FALSE(Audio::Play("trumpet"));
    // Two requests for the unknown name produce one message, so a sound requested often cannot
    // flood the log.
    EXPECT_EQ(log.Count("[Audio]: unknown sound \"trumpet\""), 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

// The device opened on a thread of its own: what the game asks for before it is taken in.
TEST_F(AudioTest, BackgroundStartKeepsTheMusicAskedForMeanwhile) {
    Audio::BeginInit(false);
    EXPECT_TRUE(Audio::IsInitialised());
    EXPECT_TRUE(Audio::Starting());
    Audio::SetMuted(true);   // a setting made meanwhile holds once the device plays
    EXPECT_FALSE(Audio::Play("coin"));   // an effect this early is dropped
    auto music = Audio::PlayMusic("music_1", 0.5f, true, 1.0f);
    ASSERT_TRUE(music);
    EXPECT_TRUE(Audio::IsPlaying(music));
    EXPECT_EQ(Audio::PlayMusic("music_1", 0.5f, true, 1.0f), music);
    ASSERT_TRUE(Audio::Init(false));   // waits for the start and takes it in
    EXPECT_FALSE(Audio::Starting());
    EXPECT_EQ(Audio::SoundCount(), 18);
    EXPECT_TRUE(Audio::IsMuted());
    EXPECT_TRUE(Audio::IsPlaying(music));
    EXPECT_TRUE(WaitUntil([] { return Audio::ActiveVoices() == 1; }));
    EXPECT_TRUE(Audio::IsPlaying(music));
}

TEST_F(AudioTest, BackgroundStartStoppedOrShutBeforeItEnds) {
    // Music stopped before the device opened never plays.
    Audio::BeginInit(false);
    auto music = Audio::PlayMusic("music_2");
    Audio::StopMusic();
    EXPECT_FALSE(Audio::IsPlaying(music));
    while (Audio::Starting()) {
        Audio::Poll();
        SDL_Delay(1);
    }
    EXPECT_TRUE(Audio::HasDevice());
    SDL_Delay(60);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    Audio::Shutdown();
    // Shut down in the middle: waits for the thread, and a later start works.
    Audio::BeginInit(false);
    Audio::Shutdown();
    EXPECT_FALSE(Audio::IsInitialised());
    EXPECT_FALSE(Audio::HasDevice());
    EXPECT_TRUE(Audio::Init(false));
}

// The override has to come before Init, which loads the folder. The broken file costs an error but
// not the others, and the text file is not counted.
TEST_F(AudioTest, BadFileInTheSoundsFolderIsSkippedWithAnError) {
    fs::path dir = TempDir("sounds_folder");
    fs::copy_file(SOUNDS + "coin.wav", dir / "coin.wav");
    WriteBytes(dir / "broken.wav", "RIFF nonsense");
    WriteBytes(dir / "notes.txt", "not a sound");
    Audio::SetSoundsPathOverride(dir.string());
    LogCapture log;
    ASSERT_TRUE(Audio::Init(false));
    EXPECT_EQ(Audio::SoundCount(), 1);
    EXPECT_TRUE(Audio::HasSound("coin"));
    EXPECT_FALSE(Audio::HasSound("broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.wav"));
}

// One warning comes from Init; the later Play and StopAll calls add nothing to the log.
TEST_F(AudioTest, NoDeviceStaysSilentAndLogsOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_FALSE(Audio::Init(false));
    EXPECT_FALSE(Audio::HasDevice());
    EXPECT_FALSE(Audio::Play("coin"));
    EXPECT_FALSE(Audio::Play("coin"));
    Audio::StopAll();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Audio]: no audio"));
}

// A player standing at a full pile gets an item every few frames; a drone crew even more.
// The stream must be thinned to a few starts a second with a varied pitch, never a roar.
TEST_F(AudioTest, ABurstOf200PickupsIsThrottledAndVaried) {
    Audio::Init(true);  // no device: the recording shows what would reach the mixer
    // As the checks below show, the values are a volume factor, the lowest and highest pitch, the
    // least time between starts, and at most 3 starts per 0.25 s. A request at volume 0.8 is
    // therefore recorded at 0.8 * 0.5 = 0.4.
    Audio::SetPolicy("cargo", {0.5f, 0.85f, 1.2f, 0.05f, 3, 0.25f});
    engine::Time::Reset();
    struct Case {
        const char* what;
        float spacing;  // seconds between two requests
        // For one request a frame, 200 / 60 is about 3.3 s, and 12 starts a second make about 40,
        // with one more allowed at the edge.
        int minPlays, maxPlays;
    };
    const Case cases[] = {
        {"200 in one frame", 0.0f, 1, 1},
        // 0.05 s apart at most and 3 per 0.25 s: 12 a second over 3.3 s
        {"one a frame for 200 frames", 1.0f / 60.0f, 30, 41},
        {"one every 0.2 s", 0.2f, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioRecording recording;
        // The throttle goes by this clock, which the test moves by hand, so 40 seconds of requests
        // take no real time.
        engine::Time::unscaledTime = 100.0f;
        int accepted = 0;
        for (int i = 0; i < 200; ++i) {
            if (Audio::Play("cargo", 0.8f)) ++accepted;
            engine::Time::unscaledTime += c.spacing;
        }
        // Play returns true exactly as often as a start is recorded, so callers can rely on its
        // result.
        EXPECT_EQ(accepted, static_cast<int>(recording.plays.size()));
        EXPECT_GE(accepted, c.minPlays);
        EXPECT_LE(accepted, c.maxPlays);
        float low = 10.0f, high = 0.0f;
        for (const auto& p : recording.plays) {
            EXPECT_EQ(p.name, "cargo");
            EXPECT_FLOAT_EQ(p.volume, 0.4f);
            low = std::min(low, p.pitch);
            high = std::max(high, p.pitch);
        }
        EXPECT_GE(low, 0.85f);
        EXPECT_LE(high, 1.2f);
        // The spread is checked only with enough starts to expect one; a single start always has a
        // spread of 0.
        if (accepted > 20) {
            EXPECT_GT(high - low, 0.2f) << "the stream drones at one pitch";
        }
    }
    // Other sounds are not held back by the cargo stream.
    engine::AudioRecording recording;
    // The clock stands still here, so only the first of the five cargo requests gets through.
    for (int i = 0; i < 5; ++i) Audio::Play("cargo");
    Audio::Play("coin");
    EXPECT_EQ(recording.Names(), (std::vector<std::string>{"cargo", "coin"}));
    engine::Time::Reset();
}

// The repeated request for "music_1" leaves no entry, so three calls give two recorded plays, the
// second on the music bus.
TEST_F(AudioTest, RecordingShowsMusicChangesOnlyWhenThePieceChanges) {
    Audio::Init(true);
    engine::AudioRecording recording;
    Audio::PlayMusic("music_1", 0.3f, true, 2.0f);
    Audio::PlayMusic("music_1", 0.3f, true, 2.0f);  // a level restarted on the same loop
    Audio::PlayMusic("music_2", 0.3f, true, 2.0f);
    ASSERT_EQ(recording.plays.size(), 2u);
    EXPECT_EQ(recording.plays[1].name, "music_2");
    EXPECT_EQ(recording.plays[1].bus, engine::AudioBus::Music);
}

}  // namespace
