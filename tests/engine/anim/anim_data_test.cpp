/*
 * Feeds short JSON texts through the asset loading steps and checks both the clip or controller
 * that comes out and the errors logged on the way. The two tables of broken input share one
 * pattern: a fresh asset and a fresh LogCapture for each case, then ReadAsset, then a search for
 * part of a message and a count of what is still usable. The capture has to exist before ReadAsset
 * runs, since the errors are logged during it. The last test asks Assets::Load for a path that
 * does not exist.
 */
#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/assets/assets.h"

#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Reads a data asset from memory the way the loader reads a file.
template <typename T>
void ReadAsset(T& asset, const char* text, const char* file = "bad.json") {
    Json j = Json::parse(text);
    asset.path = file;
    LoadContext ctx(file);
    // The pushed name puts "/fields" at the front of the places in error messages, as in
    // "/fields/tracks/0/keys".
    ctx.Push("fields");
    ReadFields(asset, j, ctx);
    ctx.Pop();
    // References are resolved once all fields are read, and OnLoaded runs last, so it works on a
    // filled asset.
    ctx.ResolveReferences();
    asset.OnLoaded();
}

TEST(AnimData, ClipKeysAreSortedAndLengthDefaultsToTheLastKeyOrEvent) {
    AnimationClip clip;
    LogCapture log;
    // Keys and events are listed latest first and no length is given. The last key is at 2 and the
    // last event at 2.5, so the length becomes 2.5.
    ReadAsset(clip, R"({"tracks": [{"path": "A", "property": "scale", "interpolation": "smooth",
                          "keys": [{"t": 2, "v": [3, 3, 3]}, {"t": 0, "v": [1, 1, 1]}]}],
                       "events": [{"time": 2.5, "function": "B"}, {"time": 0.5, "function": "A"}]})");
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    ASSERT_EQ(clip.tracks.size(), 1u);
    EXPECT_EQ(clip.tracks[0].keys[0].time, 0.0f);
    EXPECT_FLOAT_EQ(clip.length, 2.5f);
    EXPECT_EQ(clip.events[0].function, "A");
    // smooth: eased, so a quarter of the way in time is less than a quarter of the way in value
    EXPECT_LT(clip.tracks[0].SampleVector(0.5f).x, 1.5f);
    // Halfway between the keys at 0 and 2 the easing meets the straight line, at 2. Past the last
    // key its value is held, so time 9 still gives 3.
    EXPECT_FLOAT_EQ(clip.tracks[0].SampleVector(1.0f).x, 2.0f);
    EXPECT_FLOAT_EQ(clip.tracks[0].SampleVector(9.0f).x, 3.0f);
}

TEST(AnimData, BadClipsAreReportedWithFileAndPlace) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
        // A 1 marks an error that is logged but leaves the track in place: a position key that is
        // too short, or an unknown extra field. The event case has no tracks to begin with, so its
        // 0 does not mean that one was dropped.
        size_t tracksLeft;
    };
    const Case cases[] = {
        {"unknown property", R"({"tracks": [{"path": "A", "property": "colour", "keys": [{"t": 0, "v": 1}]}]})",
         "bad.json: /fields/tracks/0/property: unknown value \"colour\"", 0},
        {"no keys", R"({"tracks": [{"path": "A", "property": "position", "keys": []}]})",
         "/fields/tracks/0/keys: a track needs a non-empty array", 0},
        {"position key with two numbers", R"({"tracks": [{"path": "A", "property": "position", "keys": [{"t": 0, "v": [1, 2]}, {"t": 1, "v": [1, 2, 3]}]}]})",
         "/fields/tracks/0/keys/0/v", 1},
        {"active key that is a word", R"({"tracks": [{"path": "A", "property": "active", "keys": [{"t": 0, "v": "yes"}]}]})",
         "/fields/tracks/0/keys/0/v: expected true or false", 0},
        {"negative key time", R"({"tracks": [{"path": "A", "property": "scale", "keys": [{"t": -1, "v": [1, 1, 1]}]}]})",
         "key time must be >= 0", 0},
        {"key without time", R"({"tracks": [{"path": "A", "property": "scale", "keys": [{"v": [1, 1, 1]}]}]})",
         "a key is {\"t\": seconds, \"v\": value}", 0},
        {"event without a name", R"({"events": [{"time": 1}]})", "an event needs a function name", 0},
        {"unknown track field", R"({"tracks": [{"path": "A", "property": "scale", "curve": 1, "keys": [{"t": 0, "v": [1, 1, 1]}]}]})",
         "unknown field \"curve\"", 1},
    };
    for (const Case& c : cases) {
        AnimationClip clip;
        LogCapture log;
        ReadAsset(clip, c.text);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.what;
        // Only the first expected message includes the file name, so it is looked for separately
        // in every case.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.json")) << c.what;
        EXPECT_EQ(clip.tracks.size(), c.tracksLeft) << c.what;
    }
}

TEST(AnimData, BadControllersLeaveOutWhatIsBroken) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
        // Counts transitions whose valid flag is set. The unknown default state case expects 1,
        // because its transition to B is sound by itself; the last two cases list no transitions
        // at all.
        size_t validTransitions;
    };
    const char* states = R"("states": [{"name": "A"}, {"name": "B"}])";
    auto with = [&](const char* rest) { return std::string("{") + states + ", " + rest + "}"; };
    // Owns the strings that the table below points into through c_str(), so it must outlive the
    // table and stay unchanged.
    const std::string texts[] = {
        with(R"("transitions": [{"from": "A", "to": "C", "hasExitTime": true}])"),
        with(R"("transitions": [{"from": "A", "to": "B"}])"),
        with(R"("parameters": [{"name": "F", "type": "Float"}], "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "F", "mode": "If"}]}])"),
        with(R"("transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Nope", "mode": "If"}]}])"),
        with(R"("defaultState": "Z", "transitions": [{"from": "Any State", "to": "B", "hasExitTime": true}])"),
        with(R"("parameters": [{"name": "F", "type": "Float"}, {"name": "F", "type": "Bool"}], "transitions": [])"),
        with(R"("parameters": [{"name": "P", "type": "Colour"}], "transitions": [])"),
    };
    const Case cases[] = {
        {"unknown target state", texts[0].c_str(), "transition 0 (A -> C): unknown state \"C\"", 0},
        {"neither condition nor exit time", texts[1].c_str(), "needs a condition or an exit time", 0},
        {"If on a float", texts[2].c_str(), "condition mode If does not suit parameter \"F\"", 0},
        {"unknown parameter", texts[3].c_str(), "unknown parameter \"Nope\"", 0},
        {"unknown default state", texts[4].c_str(), "default state \"Z\" does not exist", 1},
        {"parameter twice", texts[5].c_str(), "parameter \"F\" is listed twice", 0},
        {"unknown parameter type", texts[6].c_str(), "unknown value \"Colour\"", 0},
    };
    for (const Case& c : cases) {
        AnimatorController ctl;
        LogCapture log;
        ReadAsset(ctl, c.text);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.json")) << c.what;
        size_t valid = 0;
        for (const auto& t : ctl.transitions) valid += t.valid;
        EXPECT_EQ(valid, c.validTransitions) << c.what;
        // An unknown default state falls back to the first state, the same index as when none is
        // named.
        EXPECT_EQ(ctl.defaultStateIndex, 0) << c.what;
    }
}

TEST(AnimData, MissingAssetFilesAreLoggedByName) {
    // There is no fixture here whose SetUp would register the animation types.
    RegisterAnimTypes();
    LogCapture log;
    EXPECT_EQ(Assets::Load<AnimatorController>("animations/no_such_controller.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "animations/no_such_controller.json"));
}

}  // namespace
