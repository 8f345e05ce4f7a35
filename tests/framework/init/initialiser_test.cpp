/*
 * Starts the game from a small set of JSON files written to a temporary folder. A boot scene holds
 * the initialiser, whose settings list modules that set the frame rate, create templates,
 * initialise assets and load the first scene. The modules run while the boot scene is loading, and
 * the first scene follows on the next frame. Counters in the test types show how often each step
 * ran, and null entries in the lists show that a gap is logged without stopping the rest.
 */
#include "framework/init/initialiser.h"
#include "framework/init/modules.h"
#include "framework/init/scene_loader.h"

#include "engine/platform/application.h"
#include "tests/support/world_fixture.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using namespace Orvanta;

namespace {

// Counted outside the asset because the module calls Init on an object the test never holds; SetUp
// sets it back to 0 for each test.
int initCalls = 0;

struct CountingAsset : Asset, IInitialized {
    void Init() override { ++initCalls; }
    static void Reflect(TypeBuilder<CountingAsset>&) {}
};
// Lacks IInitialized on purpose, so the asset module has an entry it can only report.
struct PlainAsset : Asset {
    static void Reflect(TypeBuilder<PlainAsset>&) {}
};

// Used in both the template and the game scene, so the count tells whether one or both have been
// created.
struct Marker : Component {
    static int awakes;
    void Awake() override { ++awakes; }
};
int Marker::awakes = 0;

class InitialiserTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("portivo-init-" + std::to_string(::getpid()));
        // The folders must exist before Write is called, since opening a file stream does not
        // create them.
        for (const char* sub : {"data", "templates", "scenes"}) std::filesystem::create_directories(dir / sub);
        Application::SetAssetsPathOverride(dir.string());
        Assets::Unload();
        Initialiser::ResetForTests();
        RegisterInitTypes();
        // The names registered here are the "type" strings in the JSON below; the files cannot be
        // loaded until they are known.
        AssetRegistry::Register<CountingAsset>("CountingAsset");
        AssetRegistry::Register<PlainAsset>("PlainAsset");
        ComponentRegistry::Register<Marker>("Marker");
        initCalls = 0;
        Marker::awakes = 0;

        Write("data/counting.json", R"({"type": "CountingAsset"})");
        Write("data/plain.json", R"({"type": "PlainAsset", "name": "Plain Settings"})");
        Write("templates/marker.json", R"({"name": "Marked", "components": [{"type": "Marker"}]})");
        // The trailing null is deliberate and leads to the missing template message; the asset and
        // settings lists carry one each for the same reason.
        Write("data/templates_module.json", R"({"type": "TemplateInitModule", "fields": {"templates": ["templates/marker.json", null]}})");
        Write("data/assets_module.json", R"({"type": "DataAssetInitModule", "fields": {"initObjects": ["data/counting.json", "data/plain.json", null]}})");
        Write("data/scene_module.json", R"({"type": "SceneLoaderInitModule", "fields": {"loadSceneOnStart": true, "firstScene": "game"}})");
        Write("data/frame_module.json", R"({"type": "FrameRateInitModule", "fields": {"defaultFrameRate": "Rate30"}})");
        Write("data/settings.json", R"({"type": "ProjectInitSettings", "fields": {"initModules": [
            "data/frame_module.json", "data/templates_module.json", "data/assets_module.json", null, "data/scene_module.json"]}})");
        Write("scenes/game.json", R"({"objects": [{"name": "GameRoot", "components": [{"type": "Marker"}]}]})");
        Write("scenes/boot.json", R"({"objects": [{"name": "Initialiser", "components": [
            {"type": "Initialiser", "fields": {"initSettings": "data/settings.json"}}]}]})");
    }
    void TearDown() override {
        // The initialised flags are static, so without this reset the next boot scene would be
        // taken for a second start.
        Initialiser::ResetForTests();
        WorldTest::TearDown();
        Assets::Unload();
        Application::SetAssetsPathOverride("");
        std::filesystem::remove_all(dir);
    }
    // Replaces a file that already exists, so a test can change one module before it loads the
    // boot scene.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::filesystem::path dir;
};

TEST_F(InitialiserTest, RunsModulesInOrderThenLoadsTheFirstSceneOnTheFirstFrame) {
    LogCapture log;
    // Both namespaces in use have a SceneLoader, so the name has to be qualified: the engine's
    // takes a path, the framework's reports a scene by its bare name.
    ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
    EXPECT_TRUE(Initialiser::IsInititalized());
    EXPECT_FALSE(Initialiser::IsStartInitialized());
    EXPECT_EQ(ScreenSettings::vSyncCount, 0);
    EXPECT_EQ(ScreenSettings::targetFrameRate, 30);
    EXPECT_EQ(ScreenSettings::sleepTimeout, ScreenSettings::NEVER_SLEEP);
    // The plain asset and the null beside it were reported and did not keep the counting asset
    // from being initialised.
    EXPECT_EQ(initCalls, 1);
    EXPECT_TRUE(log.Contains("[Initialiser]: Object Plain Settings should implement IInitialized interface!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Initialiser]: Template is missing!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Initialiser]: Object is missing!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Initialiser]: Module is missing!"));
    GameObject* init = world->FindRoot("Initialiser");
    ASSERT_NE(init, nullptr);
    EXPECT_NE(init->transform().Find("Marked"), nullptr);  // template under the initialiser
    // One awake belongs to the template; the marker in the game scene would make it two, so that
    // scene is not loaded yet.
    EXPECT_EQ(Marker::awakes, 1);

    Step();
    EXPECT_TRUE(Initialiser::IsStartInitialized());
    ASSERT_NE(world->FindRoot("GameRoot"), nullptr);
    // The same object as before and not a new one: loading the game scene must leave the
    // initialiser alive.
    EXPECT_EQ(world->FindRoot("Initialiser"), init);  // survived the scene load
    EXPECT_EQ(Orvanta::SceneLoader::ActiveSceneName(), "game");
}

TEST_F(InitialiserTest, SecondInitialiserLogsAndDestroysItselfLeavingTheFirstRunning) {
    ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
    // Lets the first start finish and the game scene load, so that the second boot meets a running
    // initialiser.
    Step(2);
    LogCapture log;
    ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
    EXPECT_TRUE(log.Contains("[Initialiser]: Game is already initialized!"));
    EXPECT_EQ(initCalls, 1);  // modules did not run again
    // The newcomer gets a frame to be destroyed before the roots are counted.
    Step();
    int initialisers = 0;
    for (GameObject* r : world->roots()) initialisers += r->name == "Initialiser";
    EXPECT_EQ(initialisers, 1);
    EXPECT_TRUE(Initialiser::IsInititalized());
}

TEST_F(InitialiserTest, MissingSceneIsLoggedAndTheRunGoesOn) {
    // Must come before the load, which reads the file. loadSceneOnStart is left out, and the load
    // is tried all the same, as the message shows.
    Write("data/scene_module.json", R"({"type": "SceneLoaderInitModule", "fields": {"firstScene": "nowhere"}})");
    LogCapture log;
    ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
    Step(2);
    EXPECT_TRUE(log.Contains("[SceneLoader]: Scene nowhere can't be loaded!"));
}

}  // namespace
