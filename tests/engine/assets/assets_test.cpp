#include "engine/assets/assets.h"
#include "engine/platform/application.h"

#include "tests/support/world_fixture.h"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

enum class Fruit { Apple, Pear, Plum };

}  // namespace

template <>
struct engine::EnumTraits<Fruit> {
    static constexpr std::string_view names[] = {"Apple", "Pear", "Plum"};
};

namespace {

struct Range {
    float firstValue = 0, secondValue = 0;
    static void Reflect(TypeBuilder<Range>& t) { t.Field("firstValue", &Range::firstValue).Field("secondValue", &Range::secondValue); }
};

struct Settings : Asset {
    int capacity = 0;
    std::vector<Fruit> fruits;
    static void Reflect(TypeBuilder<Settings>& t) { t.Field("capacity", &Settings::capacity).Field("fruits", &Settings::fruits); }
};

struct Target : Component {
    int value = 0;
    static void Reflect(TypeBuilder<Target>& t) { t.Field("value", &Target::value); }
};

struct Holder : Component {
    float speed = 0;
    std::string label;
    Vector3 offset{0};
    Fruit fruit = Fruit::Apple;
    Range range;
    Target* target = nullptr;
    Ref<Target> other;
    Transform* spot = nullptr;
    Settings* settings = nullptr;
    const Template* spawn = nullptr;
    int valueSeenInAwake = -1;
    void Awake() override { valueSeenInAwake = target ? target->value : -2; }
    static void Reflect(TypeBuilder<Holder>& t) {
        t.Field("speed", &Holder::speed)
            .Field("label", &Holder::label)
            .Field("offset", &Holder::offset)
            .Field("fruit", &Holder::fruit)
            .Field("range", &Holder::range)
            .Field("target", &Holder::target)
            .Field("other", &Holder::other)
            .Field("spot", &Holder::spot)
            .Field("settings", &Holder::settings)
            .Field("spawn", &Holder::spawn);
    }
};

class AssetsTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("portivo-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        std::filesystem::create_directories(dir / "data");
        Application::SetAssetsPathOverride(dir.string());
        Assets::Unload();
        ComponentRegistry::Register<Holder>("Holder");
        ComponentRegistry::Register<Target>("Target");
        AssetRegistry::Register<Settings>("Settings");
    }
    void TearDown() override {
        Assets::Unload();
        Application::SetAssetsPathOverride("");
        std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::filesystem::path dir;
};

TEST_F(AssetsTest, TemplateReadsEveryFieldKindAndResolvesReferencesBeforeAwake) {
    Write("data/settings.json", R"({"type": "Settings", "fields": {"capacity": 12, "fruits": ["Pear", 2]}})");
    Write("templates/leaf.json", R"({"name": "Leaf"})");
    Write("templates/thing.json", R"({
      "name": "Thing", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
      "components": [{"type": "Holder", "fields": {
          "speed": 2.5, "label": "hi", "offset": [1, 0, -1], "fruit": "Plum",
          "range": {"firstValue": 1, "secondValue": 3},
          "target": "Child", "other": "Child", "spot": "Child/Spot",
          "settings": "data/settings.json", "spawn": "templates/leaf.json"}}],
      "children": [{"name": "Child", "components": [{"type": "Target", "fields": {"value": 42}}],
                    "children": [{"name": "Spot", "position": [0, 0, 5]}]}]
    })");
    LogCapture log;
    GameObject* g = Instantiate(Assets::LoadTemplate("templates/thing.json"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    auto* h = g->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->offset, Vector3(1, 0, -1));
    EXPECT_EQ(h->fruit, Fruit::Plum);
    EXPECT_FLOAT_EQ(h->range.secondValue, 3.0f);
    EXPECT_EQ(h->valueSeenInAwake, 42);  // references were resolved before Awake
    EXPECT_EQ(h->other.Get(), h->target);
    ASSERT_NE(h->spot, nullptr);
    EXPECT_EQ(h->spot->gameObject().name, "Spot");
    ASSERT_NE(h->settings, nullptr);
    EXPECT_EQ(h->settings->capacity, 12);
    EXPECT_EQ(h->settings->fruits, (std::vector<Fruit>{Fruit::Pear, Fruit::Plum}));
    ASSERT_NE(h->spawn, nullptr);
    EXPECT_EQ(g->transform().localScale(), Vector3(2));
}

TEST_F(AssetsTest, BrokenPiecesAreLoggedWithFileAndPathAndTheRestLoads) {
    Write("templates/broken.json", R"({
      "name": "Broken",
      "components": [
        {"type": "Holder", "fields": {"speed": "fast", "label": "kept", "target": "Nowhere", "colour": 1, "fruit": 7}},
        {"type": "NoSuchComponent"},
        {"type": "Target", "fields": {"value": 7}}],
      "children": [{"name": "Kid", "layer": "Unknown"}]
    })");
    LogCapture log;
    GameObject* g = Instantiate(Assets::LoadTemplate("templates/broken.json"));
    ASSERT_NE(g, nullptr);
    auto* h = g->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->label, "kept");
    EXPECT_EQ(h->speed, 0.0f);
    EXPECT_EQ(h->target, nullptr);
    EXPECT_EQ(g->GetComponent<Target>()->value, 7);
    EXPECT_NE(g->transform().Find("Kid"), nullptr);
    EXPECT_TRUE(log.Contains("templates/broken.json: /components/0/fields/speed: expected a number"));
    EXPECT_TRUE(log.Contains("templates/broken.json: /components/0/fields/target: no object at \"Nowhere\""));
    EXPECT_TRUE(log.Contains("/components/0/fields/colour: unknown field \"colour\""));
    EXPECT_TRUE(log.Contains("/components/0/fields/fruit: unknown value 7"));
    EXPECT_EQ(h->fruit, Fruit::Apple);
    EXPECT_TRUE(log.Contains("/components/1: unknown component type \"NoSuchComponent\""));
    EXPECT_TRUE(log.Contains("/children/0/layer: unknown layer \"Unknown\""));
}

TEST_F(AssetsTest, MalformedOrMissingFilesGiveNullAndAMessage) {
    Write("templates/bad.json", "{ \"name\": ");
    LogCapture log;
    EXPECT_EQ(Assets::LoadTemplate("templates/bad.json"), nullptr);
    EXPECT_TRUE(log.Contains("templates/bad.json: malformed JSON"));
    EXPECT_EQ(Assets::LoadTemplate("templates/none.json"), nullptr);
    EXPECT_EQ(Assets::LoadTemplate("../outside.json"), nullptr);
    EXPECT_EQ(Instantiate(nullptr), nullptr);
    EXPECT_FALSE(SceneLoader::Load("scenes/none.json"));
}

TEST_F(AssetsTest, NestedTemplatesAndSceneRootsResolveTheirOwnPaths) {
    Write("templates/inner.json", R"({"name": "Inner", "components": [{"type": "Holder", "fields": {"target": "T"}}],
                                      "children": [{"name": "T", "components": [{"type": "Target", "fields": {"value": 5}}]}]})");
    Write("templates/self.json", R"({"name": "Loop", "children": [{"template": "templates/self.json"}]})");
    Write("scene.json", R"({"objects": [
        {"name": "A", "template": "templates/inner.json", "position": [3, 0, 0]},
        {"name": "B", "components": [{"type": "Holder", "fields": {"target": "A/T"}}]},
        {"template": "templates/self.json"}]})");
    LogCapture log;
    ASSERT_TRUE(SceneLoader::Load("scene.json"));
    GameObject* a = world->FindRoot("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().position(), Vector3(3, 0, 0));
    EXPECT_EQ(a->GetComponent<Holder>()->valueSeenInAwake, 5);
    EXPECT_EQ(world->FindRoot("B")->GetComponent<Holder>()->valueSeenInAwake, 5);
    EXPECT_TRUE(log.Contains("includes itself"));
}

TEST_F(AssetsTest, OverridesSetFieldsOfComponentsATemplateMade) {
    Write("templates/inner.json", R"({"name": "Inner", "components": [{"type": "Holder", "fields": {"speed": 1, "label": "inner"}}],
                                      "children": [{"name": "T", "components": [{"type": "Target", "fields": {"value": 5}}]}]})");
    Write("scene.json", R"({"objects": [
        {"name": "Spot"},
        {"name": "A", "template": "templates/inner.json", "overrides": [
            {"type": "Holder", "fields": {"speed": 9, "spot": "Spot"}},
            {"path": "T", "type": "Target", "fields": {"value": 6}},
            {"path": "Nope", "type": "Target", "fields": {}},
            {"path": "T", "type": "Holder", "fields": {}}]}]})");
    LogCapture log;
    ASSERT_TRUE(SceneLoader::Load("scene.json"));
    GameObject* a = world->FindRoot("A");
    auto* h = a->GetComponent<Holder>();
    EXPECT_FLOAT_EQ(h->speed, 9.0f);
    EXPECT_EQ(h->label, "inner");  // fields not named keep the template's values
    ASSERT_NE(h->spot, nullptr);
    EXPECT_EQ(h->spot->gameObject().name, "Spot");  // references resolve in the scene
    EXPECT_EQ(a->transform().Find("T")->gameObject().GetComponent<Target>()->value, 6);
    EXPECT_TRUE(log.Contains("/objects/1/overrides/2: no object at \"Nope\""));
    EXPECT_TRUE(log.Contains("/objects/1/overrides/3: object \"T\" has no Holder"));
}

TEST_F(AssetsTest, InactiveTemplateRootStaysAsleepUntilActivated) {
    Write("templates/off.json", R"({"name": "Off", "active": false, "components": [{"type": "Holder", "fields": {"target": "."}},
                                                                              {"type": "Target", "fields": {"value": 9}}]})");
    GameObject* g = Instantiate(Assets::LoadTemplate("templates/off.json"));
    auto* h = g->GetComponent<Holder>();
    EXPECT_EQ(h->valueSeenInAwake, -1);
    g->SetActive(true);
    EXPECT_EQ(h->valueSeenInAwake, 9);
}

}  // namespace
