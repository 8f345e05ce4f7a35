/*
 * Checks how particle presets travel from JSON files through the asset loader into particle
 * systems, both for good files and for faulty ones. The fixture registers the particle types
 * before anything is loaded, and a helper writes temporary preset files and points the assets path
 * at them. Faulty fields are logged and still yield a usable preset, whereas JSON that cannot be
 * parsed yields none. The loaded assets and the assets path are static state shared between tests,
 * so the fixture handles both around each one.
 */
#include <unistd.h>
#include "engine/assets/assets.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/register.h"
#include "engine/platform/application.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::Assets;
using engine::LogCapture;
using engine::LogLevel;
using engine::ParticlePreset;
using engine::ParticleSystem;

class ParticlePresetTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterParticleTypes();
        engine::RegisterParticleTypes();  // twice is harmless
        // Every faulty-preset case writes to the same relative path, particles/bad.json, so a
        // preset kept from an earlier test must not stand in for the new file.
        Assets::Unload();
    }
    void TearDown() override {
        Assets::Unload();
        engine::Application::SetAssetsPathOverride("");
        WorldTest::TearDown();
    }
    // A throw-away assets folder holding particles/NAME.json.
    std::string WritePreset(const std::string& name, const std::string& text) {
        // The process id in the folder name keeps test processes that run in parallel from
        // overwriting each other's files.
        fs::path dir = fs::path(PORTIVO_BINARY_DIR) / "test-tmp" / ("particle_assets-" + std::to_string(::getpid()));
        fs::create_directories(dir / "particles");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the caller loads it.
        std::ofstream(dir / "particles" / (name + ".json")) << text;
        engine::Application::SetAssetsPathOverride(dir.string() + "/");
        return "particles/" + name + ".json";
    }
};

TEST_F(ParticlePresetTest, ShippedPresetsLoadCleanlyAndPlay) {
    for (const char* file : {"purchase_confetti", "coin_sparkle", "dust_puff", "coffee_steam"}) {
        SCOPED_TRACE(file);
        // The capture must exist before the load, since the messages of interest are logged during
        // it.
        LogCapture log;
        auto* preset = Assets::Load<ParticlePreset>(std::string("particles/") + file + ".json");
        ASSERT_NE(preset, nullptr);
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        auto* ps = engine::GameObject::Create(file)->AddComponent<ParticleSystem>();
        ps->ApplyPreset(preset);
        // Adding the component already started it with default settings. Stopping and playing
        // again begins a new cycle under the preset.
        ps->Stop();
        ps->Play();
        Step(30);
        EXPECT_GT(ps->particleCount(), 0);
        EXPECT_LE(ps->particleCount(), preset->maxParticles);
    }
}

TEST_F(ParticlePresetTest, ConfettiIsOneBurstThatFallsAndEnds) {
    auto* preset = Assets::Load<ParticlePreset>("particles/purchase_confetti.json");
    ASSERT_NE(preset, nullptr);
    auto* ps = engine::GameObject::Create("Confetti")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->ApplyPreset(preset);
    ps->Play();
    Step(60);
    // Seeing particles midway proves that the burst happened; otherwise the zero count at the end
    // would prove nothing.
    EXPECT_GT(ps->particleCount(), 0);
    Step(120);  // longer than its duration and the longest life
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

// One faulty preset: a label, the JSON object used as its fields, and a piece of the error text
// that must be logged. PrintTo makes a failing case show its label.
struct BadPreset {
    const char* what;
    const char* fields;
    const char* logged;
    friend void PrintTo(const BadPreset& c, std::ostream* os) { *os << c.what; }
};

class BadPresets : public ParticlePresetTest, public ::testing::WithParamInterface<BadPreset> {};

TEST_P(BadPresets, AreLoggedWithTheFileAndStillUsable) {
    const BadPreset& c = GetParam();
    // The case supplies only the inner object. With {"rate": 5} the file becomes {"type":
    // "ParticlePreset", "fields": {"rate": 5}}.
    std::string path = WritePreset("bad", std::string(R"({"type": "ParticlePreset", "fields": )") + c.fields + "}");
    LogCapture log;
    auto* preset = Assets::Load<ParticlePreset>(path);
    ASSERT_NE(preset, nullptr) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.what;
    auto* ps = engine::GameObject::Create("Effect")->AddComponent<ParticleSystem>();
    ps->ApplyPreset(preset);
    Step(30);
    EXPECT_LE(ps->particleCount(), preset->maxParticles);
    // The cases with a zero duration and a negative lifetime wrote values that break these limits,
    // so loading must have replaced them and not merely logged them.
    EXPECT_GT(preset->duration, 0.0f);
    EXPECT_GT(preset->startLifetime.min, 0.0f);
}

// The first five cases hold a field that cannot be read at all. The other five read well but break
// a rule on range or order, such as a minimum of 5 above a maximum of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPresets,
    ::testing::Values(BadPreset{"unknown field", R"({"rate": 5})", "unknown field \"rate\""},
                      BadPreset{"wrong type", R"({"rateOverTime": "fast"})", "rateOverTime"},
                      BadPreset{"bad range", R"({"startSize": [1, 2, 3]})", "expected a number or [min, max]"},
                      BadPreset{"bad enum", R"({"shape": "Donut"})", "unknown value \"Donut\""},
                      BadPreset{"bad colour", R"({"startColor": ["#ff0000", "red"]})", "bad colour"},
                      BadPreset{"zero duration", R"({"duration": 0})", "duration must be more than 0"},
                      BadPreset{"negative lifetime", R"({"startLifetime": [-1, 1]})", "startLifetime must be more than 0"},
                      BadPreset{"too many particles", R"({"maxParticles": 1000000})", "maxParticles must be 1..10000"},
                      BadPreset{"min above max", R"({"startSpeed": [5, 1]})", "startSpeed has min 5 above max 1"},
                      BadPreset{"unsorted keys", R"({"sizeOverLifetime": [{"time": 1, "value": 0}, {"time": 0, "value": 1}]})",
                                "sizeOverLifetime keys are not in time order"}));

TEST_F(ParticlePresetTest, BrokenJsonIsLoggedAndGivesNoPreset) {
    // The text ends right after the duration key, so parsing fails before there are any fields to
    // fall back on. The result is therefore null, unlike in the cases above.
    std::string path = WritePreset("broken", R"({"type": "ParticlePreset", "fields": {"duration": )");
    LogCapture log;
    EXPECT_EQ(Assets::Load<ParticlePreset>(path), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
}

TEST_F(ParticlePresetTest, TemplateComponentTakesItsPresetOrInlineSettings) {
    engine::Json node = engine::Json::parse(R"({
        "name": "Zone",
        "children": [
          {"name": "Steam", "components": [{"type": "ParticleSystem",
              "fields": {"preset": "particles/coffee_steam.json", "playOnAwake": false}}]},
          {"name": "Sparks", "components": [{"type": "ParticleSystem",
              "fields": {"settings": {"rateOverTime": 32, "drag": -1, "maxParticles": 5}}}]}
        ]})");
    LogCapture log;
    // The negative drag is reported with the node's name in front, and the tree is still built
    // with the remaining inline settings in force.
    engine::GameObject* root = engine::InstantiateNode(node, nullptr, "test-zone");
    ASSERT_NE(root, nullptr);
    auto* steam = root->transform().Find("Steam")->gameObject().GetComponent<ParticleSystem>();
    auto* sparks = root->transform().Find("Sparks")->gameObject().GetComponent<ParticleSystem>();
    ASSERT_TRUE(steam && sparks);
    EXPECT_FALSE(steam->isPlaying());
    // The rate of 6 appears nowhere in the template, so it can only have come from the preset
    // file.
    EXPECT_FLOAT_EQ(steam->settings.rateOverTime, 6.0f);
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_EQ(sparks->settings.maxParticles, 5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Sparks: ParticleSystem: drag must be at least 0"));
    Step(60);
    // The inline cap of 5 limits Sparks although it keeps emitting, while Steam stays empty
    // because its template turned playOnAwake off.
    EXPECT_EQ(sparks->particleCount(), 5);
    EXPECT_EQ(steam->particleCount(), 0);
}

}  // namespace
