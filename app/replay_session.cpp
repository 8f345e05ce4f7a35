/*
 * Records a run into a Replay and plays one back. The recorder counts frames and seconds, stores
 * each frame's length and lets observers on the input and the navigation surface append what
 * happens under the current frame count; the player writes the stored files out, then hands back
 * the same events and lengths by the same count. Both sides raise that count in BeforeFrame, ahead
 * of the tick, so numbers taken during a tick agree. Both hash the world with GameStateHash in
 * AfterFrame, which is how a drift shows. The observers hold a pointer to their recorder or
 * player, so Finish or Stop must run before it goes away.
 */
#include "app/replay_session.h"

#include "app/build_info.h"
#include "app/options.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/display_metrics.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "framework/localization/localization.h"
#include "framework/save/save_codec.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_writer.h"
#include "framework/save/serializer.h"
#include "framework/save/sha256.h"
#include "framework/store/store_controller.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

namespace portivo {
namespace fs = std::filesystem;
namespace {

// The files the game reads from its data folder at the start.
constexpr const char* DATA_FILES[] = {"save", "save.sum", "save.bak", "StoreData.dat", "StoreData.dat.sum", "StoreData.dat.bak"};

// Walks the tree depth first. An inactive object ends the walk there, so its active children add
// nothing either. The hash is chained, so the order of siblings counts as well as their positions.
void HashObject(Fnv1a64& f, const engine::GameObject& g) {
    if (!g.activeSelf()) return;
    f.Bytes(g.name.data(), g.name.size());
    const engine::Vector3 p = g.transform().position();
    f.Value(p);   // bit for bit: three floats, no padding
    const engine::Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i) HashObject(f, t.GetChild(i)->gameObject());
}

// The file's bytes, or false when it could not be read (missing or not).
bool ReadAll(const fs::path& p, std::vector<uint8_t>& bytes) {
    // Both details are dropped: callers only learn whether there are bytes to use.
    bool missing = false;
    std::string error;
    return Orvanta::Serializer::ReadFile(p.string(), bytes, missing, error);
}

}  // namespace

// The order of the parts is part of the value. Adding, removing or moving one changes every hash,
// and checkpoints in replays recorded earlier no longer match. While there is no global save, that
// part adds nothing.
uint64_t GameStateHash(const engine::World& world) {
    Fnv1a64 f;
    if (const Orvanta::GlobalSave* save = Orvanta::SaveController::GetGlobalSave()) f.Bytes(Orvanta::EncodeGlobalSave(*save));
    f.Bytes(Orvanta::EncodeStoreSaveData(Orvanta::StoreController::SavedData()));
    f.Value(engine::Random::StateFingerprint());
    f.Value(engine::Time::frameCount);
    f.Value(engine::Time::time);
    for (const engine::GameObject* g : world.roots()) HashObject(f, *g);
    return f.value();
}

// For each file the hash takes the relative path, a zero byte, the length and then the bytes.
std::array<uint8_t, 32> HashAssetsFolder(const std::string& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no specified order; without the sort the same folder could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    Orvanta::Sha256 h;
    for (const fs::path& p : files) {
        const std::string rel = fs::relative(p, dir, ec).generic_string();
        h.Update(rel);
        // The explicit length of 1 is needed: built from the bare literal, the view would end at
        // the zero byte and be empty.
        h.Update(std::string_view("\0", 1));
        std::vector<uint8_t> bytes;
        ReadAll(p, bytes);
        // The length marks where this file's bytes end, so bytes cannot shift between one file's
        // content and the next one's path and give the same hash.
        const uint64_t n = bytes.size();
        h.Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&n), sizeof n));
        h.Update(bytes);
    }
    return h.Final();
}

// Load compares this string for equality, so a new BuildVersion() refuses replays recorded before
// it.
std::string ReplayGameVersion() { return std::string("portivo ") + BuildVersion(); }

// ---- recording ----

namespace {

// A data file and its checksum file, as the game writes them.
void AddWithSum(std::vector<ReplayDataFile>& files, const char* name, std::vector<uint8_t> bytes) {
    // Computed before the next line moves the bytes away.
    const std::string sum = Orvanta::Serializer::SumLine(name, bytes);
    files.push_back({name, std::move(bytes)});
    files.push_back({Orvanta::Serializer::SumPath(name), std::vector<uint8_t>(sum.begin(), sum.end())});
}

}  // namespace

// Starts over with an empty replay and a single start at frame 0. keepSeconds is left as it is, so
// a KeepLast made earlier still applies.
void ReplayRecorder::Begin(const AppOptions& o, uint32_t seed, const std::string& dataDir) {
    replay = Replay{};
    replay.gameVersion = ReplayGameVersion();
    replay.contentHash = HashAssetsFolder(engine::Application::assetsPath());
    replay.seed = seed;
    replay.bootScene = o.bootScene;
    // Prepare turns autoplay off, so what it implies for ads has to be stored as a number: a given
    // value is kept, an unset one becomes 0 with autoplay and -1 without.
    replay.adSeconds = o.adSeconds >= 0 ? static_cast<float>(o.adSeconds) : (o.autoplay ? 0.0f : -1.0f);
    replay.cleanStart = o.cleanStart;
    Start first;
    for (const char* name : DATA_FILES) {
        std::vector<uint8_t> bytes;
        // A file that cannot be read or is over the size limit is left out, and playback then
        // starts without it.
        if (ReadAll(fs::path(dataDir) / name, bytes) && bytes.size() <= Replay::MAX_FILE_BYTES) first.files.push_back({name, std::move(bytes)});
    }
    // This start keeps frame 0 and an all-zero random state, the pair by which Current knows a
    // replay from the run's beginning.
    starts = {std::move(first)};
    frames = 0;
    seconds = 0.0;
    // Events fed before a frame belong to it: during frame k's last phase (the bot) or while
    // the window's events are polled, that is the next frame, whose number is the count so far.
    engine::Input::SetObserver([this](const engine::InputEvent& e) { replay.events.push_back({frames, e}); });
    // The first callback stays empty: recording does not hold builds back, it only notes the
    // ticket and the frame count when one is taken in.
    engine::NavMeshSurface::SetSwapGate({{}, [this](uint64_t ticket) { replay.navigationSwaps.push_back({frames, ticket}); }});
    recording = true;
    headerDone = false;
    nextCheckpoint = CHECKPOINT_SECONDS;
}

// A negative value counts as 0, which keeps the whole run and stops listening for saves.
void ReplayRecorder::KeepLast(float keep) {
    keepSeconds = std::max(0.0f, keep);
    auto& writer = Orvanta::SaveWriter::Instance();
    if (keepSeconds <= 0.0f) {
        writer.SetSubmitObserver({});
        return;
    }
    // Only copies the bytes and raises a flag. AfterFrame makes the start from them once the tick
    // is over, so the save is paired with that frame's count, time and random state. Of two saves
    // in one frame the later one remains.
    writer.SetSubmitObserver([this](const std::string& path, std::span<const uint8_t> bytes) {
        if (fs::path(path).filename() != Orvanta::SaveController::SAVE_FILE_NAME) return;
        submittedSave.assign(bytes.begin(), bytes.end());
        saveSubmitted = true;
    });
}

// After this call frames is one more than the index of the delta just stored, so input seen during
// frame k's tick is filed under k + 1.
void ReplayRecorder::BeforeFrame(float dt) {
    if (!recording) return;
    if (!headerDone) {
        // The scene has booted: the screen and the language are the ones the game uses.
        replay.screenWidth = std::max(1, engine::Screen::width);
        replay.screenHeight = std::max(1, engine::Screen::height);
        replay.uiScale = engine::Screen::uiScale > 0 ? engine::Screen::uiScale : 1.0f;
        replay.dpi = engine::DisplayMetrics::dpi;
        replay.language = Orvanta::Localization::CurrentLanguage();
        headerDone = true;
    }
    replay.frameDeltas.push_back(dt);
    ++frames;
    seconds += dt;
}

// A pending save is handled first, so Trim has already run when a checkpoint is added.
void ReplayRecorder::AfterFrame(const engine::World& world) {
    if (!recording) return;
    if (saveSubmitted) TakeStart();
    if (engine::Time::time < nextCheckpoint) return;
    // One checkpoint is stored however many intervals a long frame skipped: at time 31 with the
    // next one due at 10, the loop moves on through 20 and 30 to 40.
    replay.checkpoints.push_back({frames, GameStateHash(world)});
    while (nextCheckpoint <= engine::Time::time) nextCheckpoint += CHECKPOINT_SECONDS;
}

// Turns the copied save into a place the replay can start from. The store's data is encoded at the
// same moment so the two files belong together.
void ReplayRecorder::TakeStart() {
    saveSubmitted = false;
    Start s;
    s.frame = frames;
    s.seconds = seconds;
    // The state after this frame's draws, so playback from here continues with the next one.
    s.random = engine::Random::GetState();
    AddWithSum(s.files, Orvanta::SaveController::SAVE_FILE_NAME, submittedSave);
    AddWithSum(s.files, Orvanta::StoreController::SAVE_FILE_NAME, Orvanta::EncodeStoreSaveData(Orvanta::StoreController::SavedData()));
    starts.push_back(std::move(s));
    Trim();
}

// Drops the oldest start while the next one is old enough to hold the kept minutes.
void ReplayRecorder::Trim() {
    if (keepSeconds <= 0.0f) return;
    // With 300 seconds to keep, starts at 0, 200 and 450 and the run at 600: the start at 200 is
    // 400 seconds old, so the one at 0 goes; the start at 450 is only 150 old, so the loop stops.
    // The last start is never dropped.
    size_t drop = 0;
    while (drop + 1 < starts.size() && seconds - starts[drop + 1].seconds >= keepSeconds) ++drop;
    if (drop == 0) return;
    starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(drop));
    const uint32_t from = starts.front().frame;
    // How many deltas to erase from the front. The list begins at the old first start: with 1000
    // frames run, 800 deltas held and a new start at frame 500, 800 - 500 = 300 go and 500 stay.
    const uint32_t kept = static_cast<uint32_t>(replay.frameDeltas.size()) - (frames - from);
    replay.frameDeltas.erase(replay.frameDeltas.begin(), replay.frameDeltas.begin() + kept);
    // An event numbered exactly from is fed before the first frame still held, so it stays. The
    // numbers left remain absolute; Current shifts them.
    std::erase_if(replay.events, [from](const ReplayEvent& e) { return e.frame < from; });
    std::erase_if(replay.checkpoints, [from](const ReplayCheckpoint& c) { return c.frame < from; });
    std::erase_if(replay.navigationSwaps, [from](const ReplayNavigationSwap& n) { return n.frame < from; });
}

double ReplayRecorder::heldSeconds() const { return seconds - (starts.empty() ? 0.0 : starts.front().seconds); }

// Works on a copy, so recording can go on and a later call can give a longer replay. Gives an
// empty Replay when nothing is being recorded.
Replay ReplayRecorder::Current(const engine::World& world) const {
    if (!recording || starts.empty()) return {};
    Replay r = replay;
    const Start& start = starts.front();
    const bool fromTheStart = start.frame == 0 && start.random == std::array<uint32_t, 4>{};
    r.files = start.files;
    if (!fromTheStart) {
        r.randomState = start.random;
        r.cleanStart = false;   // the save is where it starts
        r.checkpoints.clear();
        // The loaded save asks for builds of its own: it takes them in as they come.
        r.navigationSwaps.clear();
    }
    // Numbers become relative to the start: with a start at 200, an event of frame 250 moves to
    // 50. Trim has removed everything earlier, so the unsigned subtraction cannot wrap. Swaps need
    // no shift: they are either cleared above or counted from 0.
    for (auto& e : r.events) e.frame -= start.frame;
    for (auto& c : r.checkpoints) c.frame -= start.frame;
    const auto held = static_cast<uint32_t>(r.frameDeltas.size());
    // Closes the replay with the state now, unless a regular checkpoint already fell on this
    // frame.
    if (fromTheStart && (r.checkpoints.empty() || r.checkpoints.back().frame != held))
        r.checkpoints.push_back({held, GameStateHash(world)});
    return r;
}

Replay ReplayRecorder::Finish(const engine::World& world) {
    if (!recording) return {};
    // Must come before recording is cleared, or Current would return an empty replay.
    Replay r = Current(world);
    engine::Input::SetObserver({});
    engine::NavMeshSurface::SetSwapGate({});
    if (keepSeconds > 0.0f) Orvanta::SaveWriter::Instance().SetSubmitObserver({});
    recording = false;
    replay = Replay{};
    starts.clear();
    return r;
}

// ---- playing ----

bool ReplayPlayer::Load(const std::string& path, const std::string& assetsDir, std::string& error) {
    if (!ReadReplayFile(path, replay, error)) return false;
    if (replay.gameVersion != ReplayGameVersion()) {
        error = fmt::format("{} was recorded by {}; this is {}", path, replay.gameVersion, ReplayGameVersion());
        return false;
    }
    // Reads the whole assets folder, so it comes after the cheap version check.
    if (replay.contentHash != HashAssetsFolder(assetsDir)) {
        error = fmt::format("{} was recorded with other game data (its assets differ from {})", path, assetsDir);
        return false;
    }
    return true;
}

// Overwrites the options with the recorded ones, then fills the data folder, which has to happen
// before the game reads its save.
bool ReplayPlayer::Prepare(AppOptions& o, std::string& error) {
    o.seed = replay.seed;
    o.bootScene = replay.bootScene;
    o.language = replay.language;
    o.adSeconds = replay.adSeconds;
    o.cleanStart = replay.cleanStart;
    // The bot's input was recorded with the other events; running it again would feed it twice.
    o.autoplay = false;
    o.frames = -1;
    o.simSeconds = -1;
    o.stopOnChest = o.stopOnHat = o.stopOnComplete = false;
    if (o.window.mode != engine::WindowMode::Windowed) {
        o.window.width = replay.screenWidth;
        o.window.height = replay.screenHeight;
    }
    o.window.uiScale = replay.uiScale;
    if (o.dataDir.empty()) {
        // mkdtemp replaces the six X characters in place, so dir holds the real folder name
        // afterwards.
        std::string dir = (fs::temp_directory_path() / "portivo-replay-XXXXXX").string();
        if (!::mkdtemp(dir.data())) {
            error = "cannot make a folder for the replay's saves in " + fs::temp_directory_path().string();
            return false;
        }
        // Set only for a folder made here, so the caller's cleanup does not reach one named by the
        // user.
        scratch = dir;
        o.dataDir = dir;
    }
    std::error_code ec;
    fs::create_directories(o.dataDir, ec);
    // Also done in a folder the user named. A file the recorded run did not have must be absent
    // here too, or a leftover save.bak could be loaded.
    for (const char* name : DATA_FILES) fs::remove(fs::path(o.dataDir) / name, ec);
    for (const ReplayDataFile& f : replay.files) {
        const fs::path p = fs::path(o.dataDir) / f.name;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        if (!out) {
            error = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}

// Only the starting values: ScreenSize events change the width and height later, in BeforeFrame.
void ReplayPlayer::ApplyScreen() const {
    engine::Screen::width = replay.screenWidth;
    engine::Screen::height = replay.screenHeight;
    engine::Screen::uiScale = replay.uiScale;
    engine::DisplayMetrics::dpi = replay.dpi;
}

void ReplayPlayer::HoldNavigation() {
    if (replay.randomState != std::array<uint32_t, 4>{}) return;   // from a save: its own builds
    // Answers with the ticket of the latest swap recorded up to the current frame. With ticket 1
    // at frame 1 and ticket 3 at frame 40, it gives 1 through frame 39 and 3 from frame 40; before
    // the first swap it gives 0.
    engine::NavMeshSurface::SetSwapGate({[this] {
                                             while (nextSwap < replay.navigationSwaps.size() &&
                                                    replay.navigationSwaps[nextSwap].frame <= frame)
                                                 swapCap = replay.navigationSwaps[nextSwap++].ticket;
                                             return swapCap;
                                         },
                                         {}});
}

void ReplayPlayer::Stop() { engine::NavMeshSurface::SetSwapGate({}); }

// Call only while Done() is false, since the delta is read without a bounds check.
float ReplayPlayer::BeforeFrame(engine::World& world) {
    while (nextEvent < replay.events.size() && replay.events[nextEvent].frame <= frame) {
        const engine::InputEvent& e = replay.events[nextEvent++].event;
        // Focus and screen size do not go through Input::Feed; they are applied to the world and
        // the screen directly.
        if (e.type == engine::InputEventType::Focus) {
            world.BroadcastApplicationFocus(e.code != 0);
        } else if (e.type == engine::InputEventType::ScreenSize) {
            engine::Screen::width = static_cast<int>(e.value.x);
            engine::Screen::height = static_cast<int>(e.value.y);
        } else {
            engine::Input::Feed(e);
        }
    }
    // From here on frame counts the frames begun, the number that checkpoints and swaps were
    // recorded with.
    return replay.frameDeltas[frame++];
}

// Only the first mismatch is kept, as it lies closest to the cause; later checkpoints are still
// compared and counted when they match.
void ReplayPlayer::AfterFrame(const engine::World& world) {
    while (nextCheckpoint < replay.checkpoints.size() && replay.checkpoints[nextCheckpoint].frame < frame) ++nextCheckpoint;
    if (nextCheckpoint >= replay.checkpoints.size() || replay.checkpoints[nextCheckpoint].frame != frame) return;
    const uint64_t expected = replay.checkpoints[nextCheckpoint++].stateHash;
    const uint64_t actual = GameStateHash(world);
    if (actual == expected)
        ++matched;
    else if (!firstDivergence)
        firstDivergence = ReplayDivergence{static_cast<uint32_t>(frame), engine::Time::time, expected, actual};
}

}  // namespace portivo
