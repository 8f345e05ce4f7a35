/*
 * Feeds a table of JSON values to the AudioClip field reader and checks the result flag, the
 * clip's name and the errors counted by the load context.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ClipCase {
    const char* what;
    const char* json;
    bool ok;
    // The name expected after the read; a failed read must leave the earlier "before" in place.
    const char* name;
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }
};

class AudioClipField : public ::testing::TestWithParam<ClipCase> {};

TEST_P(AudioClipField, ReadsANameOrAPath) {
    const ClipCase& c = GetParam();
    engine::LogCapture log;
    engine::LoadContext ctx("data/currencies.json");
    // Starts with a name so that null, which replaces it, can be told from a failure, which keeps
    // it.
    engine::AudioClip clip{"before"};
    EXPECT_EQ(engine::FieldCodec<engine::AudioClip>::Read(engine::Json::parse(c.json), clip, ctx), c.ok);
    EXPECT_EQ(clip.name, c.name);
    EXPECT_EQ(ctx.ErrorCount(), c.ok ? 0 : 1);
    if (!c.ok) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "data/currencies.json"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioClipField,
                         ::testing::Values(ClipCase{"name", R"("coin")", true, "coin"},
                                           ClipCase{"path", R"("sounds/coin.wav")", true, "coin"},
                                           ClipCase{"none", "null", true, ""},
                                           ClipCase{"number", "5", false, "before"}));

}  // namespace
