// The replay file: what goes in comes out, and a damaged, cut or foreign file is refused with
// a reason instead of being played.

#include "app/replay_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using engine::InputEvent;
using engine::InputEventType;
using portivo::Replay;

// Builds one replay with its fields filled in and uses it as the known good input for the tests
// below. They encode and decode it, break its bytes, or break its values before encoding, and
// lastly write it to disk and read it back. Byte damage is made on the encoded form, with the
// checksum recomputed where the edit itself should be judged. Value damage goes through the normal
// encoder, so there the decoder has to object to the content. Several tests index into the
// sample's files, frames and events, so those must stay non-empty.
Replay Sample() {
    Replay r;
    r.gameVersion = "portivo 0.1.0";
    // Multiplying by the odd number 7 gives different bytes even after the cast wraps at 256, so a
    // shifted or swapped byte shows up in the comparison.
    for (size_t i = 0; i < r.contentHash.size(); ++i) r.contentHash[i] = static_cast<uint8_t>(i * 7);
    // Above 2147483647, so a seed passed through a signed 32-bit integer would not come back the
    // same.
    r.seed = 4000000000u;
    r.screenWidth = 720;
    r.screenHeight = 1560;
    r.uiScale = 1.5f;
    r.dpi = 96.0f;
    r.bootScene = "scenes/boot.json";
    r.language = "de";
    r.adSeconds = 0.0f;
    r.cleanStart = true;
    r.randomState = {1, 0xffffffffu, 3, 4};
    r.files = {{"save", {1, 2, 3}}, {"StoreData.dat", {}}};
    // Five frames, so index 5 is the position just after the last one. The event, checkpoint and
    // swap at 5 below check that this end position is accepted.
    r.frameDeltas = {1.0f / 60, 1.0f / 60, 1.0f / 60, 0.031f, 1.0f / 60};
    r.events = {
        {0, {InputEventType::PointerDown, -1, {10.5f, 20.25f}}},
        {0, {InputEventType::KeyDown, 3, {}}},
        {2, {InputEventType::PointerMove, 7, {-3.0f, 1e6f}}},
        {2, {InputEventType::GamepadStick, 0, {0.5f, -1.0f}}},
        {4, {InputEventType::Focus, 0, {}}},
        {5, {InputEventType::ScreenSize, 0, {1280.0f, 720.0f}}},
    };
    r.checkpoints = {{3, 0x0123456789abcdefull}, {5, ~0ull}};
    // Two swaps share frame 2, so entries for one frame must be neither merged nor reordered.
    r.navigationSwaps = {{0, 1}, {2, 3}, {2, 4}, {5, 9}};
    return r;
}

TEST(ReplayFile, WhatIsEncodedDecodesTheSame) {
    for (const Replay& r : {Sample(), Replay{}}) {
        Replay back;
        std::string error;
        ASSERT_TRUE(portivo::DecodeReplay(portivo::EncodeReplay(r), back, error)) << error;
        EXPECT_EQ(back, r);
    }
}

TEST(ReplayFile, AnHourOfSteadyFramesTakesAFewBytes) {
    Replay r;
    const size_t empty = portivo::EncodeReplay(r).size();
    // 216000 equal deltas would take 864000 bytes as plain floats; staying within 16 bytes of the
    // empty replay needs runs of equal frames to be collapsed.
    r.frameDeltas.assign(60 * 3600, 1.0f / 60);
    EXPECT_LT(portivo::EncodeReplay(r).size(), empty + 16);
}

TEST(ReplayFile, DamagedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = portivo::EncodeReplay(Sample());
    auto withChecksum = [](std::vector<uint8_t> body) {
        // Re-seal an edited body so the edit itself is what gets judged.
        portivo::Fnv1a64 h;
        h.Bytes(body);
        // The checksum goes last, low byte first, matching the 8 bytes cut from the good file
        // below.
        for (int i = 0; i < 8; ++i) body.push_back(static_cast<uint8_t>(h.value() >> (8 * i)));
        return body;
    };
    std::vector<uint8_t> body(good.begin(), good.end() - 8);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"empty", {}, "not a replay"},
        {"another format", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0}, "not a replay"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 20), "checksum"},
        {"one bit flipped", good, "checksum"},
        {"trailing bytes", withChecksum([&] { auto b = body; b.push_back(0); return b; }()), "after the end"},
        {"body cut, resealed", withChecksum(std::vector<uint8_t>(body.begin(), body.end() - 3)), "damaged"},
    };
    // Index 3 is the "one bit flipped" entry, so a case inserted before it would move the damage
    // to the wrong one.
    cases[3].bytes[good.size() / 2] ^= 0x10;
    {
        auto b = body;
        b[4] = 99;  // format version
        cases.push_back({"newer format", withChecksum(b), "format 99"});
    }
    for (const Case& c : cases) {
        Replay out;
        std::string error;
        EXPECT_FALSE(portivo::DecodeReplay(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out, Replay{}) << c.what;
    }
}

TEST(ReplayFile, ValuesNoGameCouldRecordAreRefused) {
    struct Case {
        const char* what;
        void (*edit)(Replay&);
    } cases[] = {
        {"a path for a data file", [](Replay& r) { r.files[0].name = "../../.bashrc"; }},
        {"an absolute data file", [](Replay& r) { r.files[0].name = "/etc/passwd"; }},
        {"an empty data file name", [](Replay& r) { r.files[0].name = ""; }},
        {"a frame of NaN seconds", [](Replay& r) { r.frameDeltas[1] = std::nanf(""); }},
        {"a negative frame", [](Replay& r) { r.frameDeltas[1] = -1.0f; }},
        {"a pointer at infinity", [](Replay& r) { r.events[0].event.value.x = std::numeric_limits<float>::infinity(); }},
        {"an event after the end", [](Replay& r) { r.events.back().frame = 99; }},
        {"a checkpoint after the end", [](Replay& r) { r.checkpoints.back().frame = 99; }},
        {"a screen of no size", [](Replay& r) { r.screenWidth = 0; }},
        {"too many data files", [](Replay& r) { r.files.assign(Replay::MAX_FILES + 1, {"save", {}}); }},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case keeps one edit from causing the next refusal.
        Replay r = Sample();
        c.edit(r);
        Replay out;
        std::string error;
        EXPECT_FALSE(portivo::DecodeReplay(portivo::EncodeReplay(r), out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ReplayFile, WritesWholeFilesOrNone) {
    const auto dir = std::filesystem::temp_directory_path() / ("replay-file-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.ptvr").string();
    std::string error;
    ASSERT_TRUE(portivo::WriteReplayFile(path, Sample(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    Replay back;
    ASSERT_TRUE(portivo::ReadReplayFile(path, back, error)) << error;
    EXPECT_EQ(back, Sample());
    EXPECT_FALSE(portivo::WriteReplayFile((dir / "missing" / "a.ptvr").string(), Sample(), error));
    EXPECT_FALSE(portivo::ReadReplayFile((dir / "none.ptvr").string(), back, error));
    // The failed write before this named another path, so finding this name shows that the read
    // set its own error.
    EXPECT_NE(error.find("none.ptvr"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
