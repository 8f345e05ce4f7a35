// The window's ring of its last minutes: it starts from the newest save old enough to hold them
// (with that save's bytes and the draws to come), forgets what came before, and keeps the
// checkpoints only while it still starts at the run's beginning.

#include "app/options.h"
#include "app/replay_session.h"

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "framework/save/save_writer.h"
#include "tests/support/world_fixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ReplayRing : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Input::Reset();
        dir = fs::temp_directory_path() / ("replay-ring-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        recorder.Begin(options, 5, dir.string() + "/");
        recorder.KeepLast(60.0f);
    }
    void TearDown() override {
        recorder.Finish(*world);
        Orvanta::SaveWriter::Instance().Drain();
        fs::remove_all(dir);
        engine::Input::Reset();
        WorldTest::TearDown();
    }
    // Plays `seconds`: a key press every second, the game's save every 30 s (its bytes name the
    // second it was written in).
    void Play(int seconds) {
        for (int f = 0; f < seconds * 60; ++f, ++frame) {
            if (frame % 60 == 0) engine::Input::KeyDown(engine::KeyCode::W);
            if (frame % 60 == 30) engine::Input::KeyUp(engine::KeyCode::W);
            engine::Random::NextUInt();
            recorder.BeforeFrame(1.0f / 60.0f);
            world->Tick(1.0f / 60.0f);
            if ((frame + 1) % (30 * 60) == 0)   // saved during the frame, as the game does
                Orvanta::SaveWriter::Instance().Submit((dir / "save").string(), {static_cast<uint8_t>((frame + 1) / 60)});
            recorder.AfterFrame(*world);
        }
    }

    fs::path dir;
    portivo::AppOptions options;
    portivo::ReplayRecorder recorder;
    int frame = 0;
};

TEST_F(ReplayRing, AYoungRunIsKeptFromItsStartWithItsCheckpoints) {
    Play(45);
    const portivo::Replay r = recorder.Current(*world);
    EXPECT_EQ(r.frameDeltas.size(), 45u * 60);
    EXPECT_EQ(r.events.size(), 90u);
    EXPECT_EQ(r.randomState, (std::array<uint32_t, 4>{}));
    ASSERT_FALSE(r.checkpoints.empty());
    EXPECT_EQ(r.checkpoints.back().frame, r.frameDeltas.size());
}

TEST_F(ReplayRing, ALongRunIsKeptFromTheNewestSaveThatHoldsTheLastMinute) {
    Play(200);
    const portivo::Replay r = recorder.Current(*world);
    // Saves at 30, 60 ... 180 s: the newest at least 60 s old is the one of 120 s.
    EXPECT_EQ(r.frameDeltas.size(), 80u * 60);
    EXPECT_NEAR(recorder.heldSeconds(), 80.0, 1e-3);
    ASSERT_FALSE(r.files.empty());
    EXPECT_EQ(r.files[0].name, "save");
    EXPECT_EQ(r.files[0].bytes, std::vector<uint8_t>{120});
    EXPECT_NE(r.randomState, (std::array<uint32_t, 4>{}));
    EXPECT_FALSE(r.cleanStart);
    EXPECT_TRUE(r.checkpoints.empty()) << "a replay from a save plays a game of its own";
    // Every event of the last 80 s, counted from the start of the replay.
    ASSERT_EQ(r.events.size(), 160u);
    EXPECT_EQ(r.events.front().frame, 0u);
    EXPECT_EQ(r.events.front().event.type, engine::InputEventType::KeyDown);
    for (const auto& e : r.events) EXPECT_LT(e.frame, r.frameDeltas.size());
    std::string error;
    portivo::Replay back;
    EXPECT_TRUE(portivo::DecodeReplay(portivo::EncodeReplay(r), back, error)) << error;
}

}  // namespace
