#pragma once
// Recording a run into a replay and playing one back (see replay_file.h for what one holds).
//
//   recording:  recorder.Begin(...) before the scene boots; BeforeFrame(dt) before each
//               world.Tick, AfterFrame after it; Finish() at the end.
//   playing:    player.Load(...), player.Prepare(options) before the run starts; then per frame
//               dt = player.BeforeFrame() feeds the frame's events, AfterFrame compares the
//               checkpoint that falls on it.

#include "app/replay_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace portivo {

struct AppOptions;

// What a checkpoint compares: the save's records, the store's, the random generator, the clock
// and where every active object stands, bit for bit.
uint64_t GameStateHash(const engine::World& world);

// SHA-256 over the assets folder: every file's path (relative, in name order) and bytes.
std::array<uint8_t, 32> HashAssetsFolder(const std::string& dir);

// The version a replay must match: the project's version, not the revision, so a replay
// outlives a rebuild that changes nothing the game does (the content hash and the checkpoints
// catch what does).
std::string ReplayGameVersion();

class ReplayRecorder {
public:
    static constexpr float CHECKPOINT_SECONDS = 10.0f;   // of game time

    // Takes the run's settings and the data folder's files as the game is about to read them,
    // and starts listening to the input.
    void Begin(const AppOptions& options, uint32_t seed, const std::string& dataDir);
    // A window's ring: keeps at least the last `seconds` of play (a little more), from the
    // newest save the game wrote that long ago, or from the start while the run is younger.
    void KeepLast(float seconds);
    bool active() const { return recording; }
    void BeforeFrame(float dt);
    void AfterFrame(const engine::World& world);
    // The replay so far, ending on the state now; recording goes on. A replay that starts from
    // a save written mid-run has no checkpoints: the objects a save does not hold (where each
    // worker stands) start afresh, so it plays a game of its own from there.
    Replay Current(const engine::World& world) const;
    // Stops listening; the replay ends with the state after the last frame.
    Replay Finish(const engine::World& world);
    // Seconds of play the replay would hold now.
    double heldSeconds() const;

private:
    // A place a replay can start from: the files a game would load, and the draws to come.
    struct Start {
        uint32_t frame = 0;   // frames run before it
        double seconds = 0.0;
        std::vector<ReplayDataFile> files;
        std::array<uint32_t, 4> random{};   // zero at the very start: the seed's
    };
    void TakeStart();
    void Trim();

    Replay replay;            // header; frames from starts.front(); events and checkpoints by absolute frame
    std::vector<Start> starts;
    uint32_t frames = 0;
    double seconds = 0.0;
    float keepSeconds = 0.0f;   // 0: everything
    std::vector<uint8_t> submittedSave;
    bool saveSubmitted = false;
    bool recording = false;
    bool headerDone = false;
    float nextCheckpoint = CHECKPOINT_SECONDS;
};

struct ReplayDivergence {
    uint32_t frame = 0;
    float gameSeconds = 0.0f;
    uint64_t expected = 0, actual = 0;
};

class ReplayPlayer {
public:
    // Reads FILE and checks it was made by this game on these assets.
    bool Load(const std::string& path, const std::string& assetsDir, std::string& error);
    // The recorded run's settings win over the command line's; the data folder is a fresh one
    // (the player's own save is never touched) unless --data-dir names one.
    bool Prepare(AppOptions& options, std::string& error);
    // After the window exists: what the platform would have measured.
    void ApplyScreen() const;

    bool Done() const { return frame >= replay.frameDeltas.size(); }
    uint32_t frameIndex() const { return frame; }
    // Feeds the events recorded before the next frame and returns its length.
    float BeforeFrame(engine::World& world);
    void AfterFrame(const engine::World& world);

    const Replay& data() const { return replay; }
    const std::optional<ReplayDivergence>& divergence() const { return firstDivergence; }
    int checkpointsMatched() const { return matched; }
    // The folder Prepare made for the run, removed by the caller when done (empty: none made).
    const std::string& scratchFolder() const { return scratch; }
    // A replay from the run's start takes each navigation build in on its recorded frame;
    // call once the run starts, and Stop when it ends.
    void HoldNavigation();
    void Stop();

private:
    Replay replay;
    size_t frame = 0;
    size_t nextEvent = 0;
    size_t nextCheckpoint = 0;
    size_t nextSwap = 0;
    uint64_t swapCap = 0;
    int matched = 0;
    std::optional<ReplayDivergence> firstDivergence;
    std::string scratch;
};

}  // namespace portivo
