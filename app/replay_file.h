#pragma once
// A replay: everything a run needs to play the same game again. The seed, the settings that
// steer the game, the data folder's files at the start (save and store), the size of the
// screen, and per frame the frame's length and every input event fed before it; checkpoints
// of the game's state every few seconds, so a replay that drifts tells where.
//
// On disk ("*.ptvr", little-endian):
//   "PTVR" u16 format version
//   header   strings (u16 length + bytes), content hash (32 bytes), seed, screen, options, files
//   frames   runs of equal deltas: varint count + f32 delta
//   events   varint count; each: varint (frame gap << 4 | type), zigzag varint code, and for
//            a position or a stick the change of each component's bits from the last one of
//            its pointer (zigzag varints)
//   checks   varint count; each: varint frame gap, u64 state hash
//   swaps    varint count; each: varint frame gap, varint ticket gap
//   u64      FNV-1a of every byte before it (a truncated or damaged file is refused)

#include "engine/input/input_event.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace portivo {

struct ReplayEvent {
    uint32_t frame = 0;   // fed just before this frame (0-based)
    engine::InputEvent event;
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayCheckpoint {
    uint32_t frame = 0;   // the state after this many frames
    uint64_t stateHash = 0;
    bool operator==(const ReplayCheckpoint&) const = default;
};

// A frame took the navigation build of this ticket in (the how-manieth build asked for).
struct ReplayNavigationSwap {
    uint32_t frame = 0;   // ticks begun when it was taken in: during frame k, k + 1; at the start, 0
    uint64_t ticket = 0;
    bool operator==(const ReplayNavigationSwap&) const = default;
};

struct ReplayDataFile {
    std::string name;   // a plain file name in the data folder
    std::vector<uint8_t> bytes;
    bool operator==(const ReplayDataFile&) const = default;
};

struct Replay {
    static constexpr uint16_t FORMAT_VERSION = 1;
    static constexpr size_t MAX_FILE_BYTES = 64u << 20;   // a save is a few kilobytes
    static constexpr size_t MAX_FILES = 16;

    std::string gameVersion;
    std::array<uint8_t, 32> contentHash{};   // SHA-256 of the assets folder
    uint32_t seed = 0;
    int32_t screenWidth = 1280, screenHeight = 720;   // drawable pixels at the start
    float uiScale = 1.0f;
    float dpi = 0.0f;
    // The command line's say over the game, as the recording run had it.
    std::string bootScene;
    std::string language;
    float adSeconds = -1.0f;
    bool cleanStart = false;
    // A replay that starts mid-run (the window's last minutes) carries on the generator's draws
    // from here instead of the seed's first; all zero: from the seed.
    std::array<uint32_t, 4> randomState{};
    std::vector<ReplayDataFile> files;
    std::vector<float> frameDeltas;   // what each frame advanced the clock by
    std::vector<ReplayEvent> events;  // in feeding order
    std::vector<ReplayCheckpoint> checkpoints;   // in frame order; the last one is the end
    // When the recorded run took each navigation rebuild in: the worker's pace differs from run
    // to run, so a replay takes each in on the same frame instead of when it is ready.
    std::vector<ReplayNavigationSwap> navigationSwaps;

    bool operator==(const Replay&) const = default;
};

// 64-bit FNV-1a: the file's seal and the state checkpoints' hash.
class Fnv1a64 {
public:
    void Bytes(const void* data, size_t n) {
        const auto* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Bytes(std::span<const uint8_t> b) { Bytes(b.data(), b.size()); }
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    uint64_t value() const { return h; }

private:
    uint64_t h = 1469598103934665603ull;
};

std::vector<uint8_t> EncodeReplay(const Replay& replay);
// False with a one-line reason when the bytes are not a whole replay of a format this build reads.
bool DecodeReplay(std::span<const uint8_t> bytes, Replay& out, std::string& error);

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error);
// Written beside and renamed over, so a crash mid-write leaves no half file.
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& error);

// A name that is safe to create in the data folder: no separators, no "..", not empty.
bool IsPlainFileName(const std::string& name);

}  // namespace portivo
