/*
 * Exercises the asset loader end to end: a test writes small JSON files into a temporary folder,
 * loads them through Assets or SceneLoader, then checks the objects that come out or the messages
 * the log captured. The structs at the top are the components and data assets those files name,
 * and their Reflect functions supply the field names. The fixture registers them and points the
 * assets path at the folder before a test runs. A test that writes one file name again and again
 * calls Assets::Unload between the write and the next load, so each pass sees its own text.
 */
#include "engine/assets/assets.h"
#include "engine/platform/application.h"

#include "tests/support/world_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>

using namespace engine;

namespace {

// The order matters because the JSON in the tests also gives fruits by number: Apple is 0, Pear 1
// and Plum 2, while 7 and -1 name no fruit.
enum class Fruit { Apple, Pear, Plum };

}  // namespace

// Stands outside the unnamed namespace because a template may only be specialised in a namespace
// that encloses it. The names follow the order of the enumerators, so names[2] is "Plum" just as
// Fruit::Plum is 2. A new fruit needs its name at the same position.
template <>
struct engine::EnumTraits<Fruit> {
    static constexpr std::string_view names[] = {"Apple", "Pear", "Plum"};
};

namespace {

// Has neither Component nor Asset as its base, so it covers a plain struct nested in a field,
// written in JSON as an object such as {"firstValue": 1, "secondValue": 3}.
struct Range {
    float firstValue = 0, secondValue = 0;
    static void Reflect(TypeBuilder<Range>& t) { t.Field("firstValue", &Range::firstValue).Field("secondValue", &Range::secondValue); }
};

// A data asset that lives in its own file and is named there by "type". Its list of enums shows
// that elements are converted one by one, whether given by name or by number.
struct Settings : Asset {
    int capacity = 0;
    std::vector<Fruit> fruits;
    static void Reflect(TypeBuilder<Settings>& t) { t.Field("capacity", &Settings::capacity).Field("fruits", &Settings::fruits); }
};

// The object that references in other components point at. Its value tells a test whether the
// reference was resolved to the right object and whether that object's own fields were already
// filled in.
struct Target : Component {
    int value = 0;
    static void Reflect(TypeBuilder<Target>& t) { t.Field("value", &Target::value); }
};

// Holds one field of each kind the loader can fill, from plain values to references to objects and
// files. The pointers start null, so a reference that could not be resolved stays recognisable
// after loading.
struct Holder : Component {
    float speed = 0;
    std::string label;
    Vector3 offset{0};
    Fruit fruit = Fruit::Apple;
    Range range;
    Target* target = nullptr;
    // Filled from the same kind of path string as the raw pointer above; a test gives both the
    // path "Child" and expects them to lead to one component.
    Ref<Target> other;
    Transform* spot = nullptr;
    Settings* settings = nullptr;
    const Template* spawn = nullptr;
    // Left out of Reflect, so a file cannot set it. It stays -1 until Awake runs, becomes -2 if
    // Awake finds no target, and otherwise holds the target's value at that moment.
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

// A second registered asset type without fields, needed to build a file that is a valid data asset
// but of another type than a Settings field expects.
struct OtherSettings : Asset {
    static void Reflect(TypeBuilder<OtherSettings>&) {}
};

// Every numeric type a field may have, each starting at a value no case writes.
struct Numbers : Component {
    int8_t i8 = 7;
    uint8_t u8 = 7;
    int32_t i32 = 7;
    uint32_t u32 = 7;
    int64_t i64 = 7;
    float f = 7;
    double d = 7;
    // Starts at 1 because 7 is no valid Fruit, and not at Apple, so that a refused number which
    // still wrote 0 would be noticed.
    Fruit fruit = Fruit::Pear;
    Vector3 v{7};
    Color c{7};
    static void Reflect(TypeBuilder<Numbers>& t) {
        t.Field("i8", &Numbers::i8)
            .Field("u8", &Numbers::u8)
            .Field("i32", &Numbers::i32)
            .Field("u32", &Numbers::u32)
            .Field("i64", &Numbers::i64)
            .Field("f", &Numbers::f)
            .Field("d", &Numbers::d)
            .Field("fruit", &Numbers::fruit)
            .Field("v", &Numbers::v)
            .Field("c", &Numbers::c);
    }
};

// A template field that needs a Target on the template's root.
struct Spawner : Component {
    // Stays null when the chosen template has no Target on its root object; a Target on a child
    // does not count.
    TemplateWith<Target> target;
    static void Reflect(TypeBuilder<Spawner>& t) { t.Field("target", &Spawner::target); }
};

// Gives each test its own asset folder on top of the world fixture. Setup goes from the base class
// outwards and teardown runs the other way round, so the world outlives the assets used in it.
class AssetsTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test processes that run at the same time from writing into, or
        // deleting, one another's files.
        dir = std::filesystem::temp_directory_path() / ("portivo-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        std::filesystem::create_directories(dir / "data");
        Application::SetAssetsPathOverride(dir.string());
        // Comes after the path switch and before the test's first load, so that an asset loaded by
        // an earlier test cannot answer for a file with the same relative name.
        Assets::Unload();
        // These strings are what "type" must say in the JSON. Setup runs once per test, so in a
        // process that runs several tests the same names are registered again.
        ComponentRegistry::Register<Holder>("Holder");
        ComponentRegistry::Register<Target>("Target");
        AssetRegistry::Register<Settings>("Settings");
        AssetRegistry::Register<OtherSettings>("OtherSettings");
        ComponentRegistry::Register<Numbers>("Numbers");
        ComponentRegistry::Register<Spawner>("Spawner");
    }
    void TearDown() override {
        Assets::Unload();
        Application::SetAssetsPathOverride("");
        std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
    // Takes a path relative to the test's folder and replaces a file that is already there. The
    // stream is a temporary, closed at the end of the statement, so the text is on disk before the
    // next line loads it. Only "templates" and "data" exist as subfolders, and a stream does not
    // create others.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::filesystem::path dir;
};

// Object paths start at the object that carries the component: "Child" is its direct child and
// "Child/Spot" goes one level deeper. The template lists its components before its children, so
// these references point at objects that come later in the file.
TEST_F(AssetsTest, TemplateReadsEveryFieldKindAndResolvesReferencesBeforeAwake) {
    // The list mixes both spellings of an enum on purpose: "Pear" is looked up by name and 2 by
    // value, giving Pear and Plum.
    Write("data/settings.json", R"({"type": "Settings", "fields": {"capacity": 12, "fruits": ["Pear", 2]}})");
    Write("templates/leaf.json", R"({"name": "Leaf", "components": [{"type": "Target"}]})");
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
    // Declared before the load so that it catches messages from reading the file as well as from
    // instantiating it.
    LogCapture log;
    GameObject* g = Instantiate(Assets::LoadTemplate("templates/thing.json"));
    ASSERT_NE(g, nullptr);
    // Checked before the fields: with no error logged, a mismatch below is a wrongly read value
    // and not one the loader refused.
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
    // An ASSERT because the next line dereferences the pointer; the same holds for the settings
    // check below.
    ASSERT_NE(h->spot, nullptr);
    EXPECT_EQ(h->spot->gameObject().name, "Spot");
    ASSERT_NE(h->settings, nullptr);
    EXPECT_EQ(h->settings->capacity, 12);
    EXPECT_EQ(h->settings->fruits, (std::vector<Fruit>{Fruit::Pear, Fruit::Plum}));
    ASSERT_NE(h->spawn, nullptr);
    // The file gives "scale" as the single number 2, which has to reach all three axes.
    EXPECT_EQ(g->transform().localScale(), Vector3(2));
}

// An error must cost only the piece it belongs to. The label after the bad speed is still read,
// the Target after the unknown component is still added, and the child with the unknown layer
// still exists.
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
    // A message names the file, then the path inside it with indexes counted from 0, so
    // "/components/0" is the Holder and "/components/1" the unknown type.
    EXPECT_TRUE(log.Contains("templates/broken.json: /components/0/fields/speed: expected a number"));
    EXPECT_TRUE(log.Contains("templates/broken.json: /components/0/fields/target: no object at \"Nowhere\""));
    EXPECT_TRUE(log.Contains("/components/0/fields/colour: unknown field \"colour\""));
    EXPECT_TRUE(log.Contains("/components/0/fields/fruit: unknown value 7"));
    // The number 7 lies outside the three fruits, so the field keeps its default and is not cast
    // to an enumerator that does not exist.
    EXPECT_EQ(h->fruit, Fruit::Apple);
    EXPECT_TRUE(log.Contains("/components/1: unknown component type \"NoSuchComponent\""));
    EXPECT_TRUE(log.Contains("/children/0/layer: unknown layer \"Unknown\""));
}

// Failure is reported through the return value, null for a template and false for a scene.
TEST_F(AssetsTest, MalformedOrMissingFilesGiveNullAndAMessage) {
    Write("templates/bad.json", "{ \"name\": ");
    LogCapture log;
    EXPECT_EQ(Assets::LoadTemplate("templates/bad.json"), nullptr);
    EXPECT_TRUE(log.Contains("templates/bad.json: malformed JSON"));
    EXPECT_EQ(Assets::LoadTemplate("templates/none.json"), nullptr);
    EXPECT_EQ(Assets::LoadTemplate("../outside.json"), nullptr);
    // Instantiate passes null through, which is why a failed LoadTemplate can be handed straight
    // to it, as the tests do.
    EXPECT_EQ(Instantiate(nullptr), nullptr);
    EXPECT_FALSE(SceneLoader::Load("scenes/none.json"));
}

// Where a path starts depends on where it is written. "T" in the inner template is found below
// that template's root even though the scene renames the root to A, while "A/T" on a scene object
// is looked up from the scene's roots.
TEST_F(AssetsTest, NestedTemplatesAndSceneRootsResolveTheirOwnPaths) {
    Write("templates/inner.json", R"({"name": "Inner", "components": [{"type": "Holder", "fields": {"target": "T"}}],
                                      "children": [{"name": "T", "components": [{"type": "Target", "fields": {"value": 5}}]}]})");
    // Contains itself as a child and would expand for ever if the loader did not stop it; the
    // scene that uses it must still load.
    Write("templates/self.json", R"({"name": "Loop", "children": [{"template": "templates/self.json"}]})");
    Write("scene.json", R"({"objects": [
        {"name": "A", "template": "templates/inner.json", "position": [3, 0, 0]},
        {"name": "B", "components": [{"type": "Holder", "fields": {"target": "A/T"}}]},
        {"template": "templates/self.json"}]})");
    LogCapture log;
    ASSERT_TRUE(SceneLoader::Load("scene.json"));
    GameObject* a = world->FindRoot("A");
    ASSERT_NE(a, nullptr);
    // The scene entry's own position is applied to the root that the template made.
    EXPECT_EQ(a->transform().position(), Vector3(3, 0, 0));
    // Awake saw 5 in both holders, so the inner path and the one across scene objects were each
    // resolved before the component that uses them woke.
    EXPECT_EQ(a->GetComponent<Holder>()->valueSeenInAwake, 5);
    EXPECT_EQ(world->FindRoot("B")->GetComponent<Holder>()->valueSeenInAwake, 5);
    EXPECT_TRUE(log.Contains("includes itself"));
}

// An override without "path" addresses the template's root, and one with "path" an object below
// it. The last two of the four entries fail, one for its path and one for its component type,
// without undoing the first two.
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
    // Indexes count from 0: A is the second object, hence /objects/1, and "Nope" is in its third
    // override, hence /overrides/2.
    EXPECT_TRUE(log.Contains("/objects/1/overrides/2: no object at \"Nope\""));
    EXPECT_TRUE(log.Contains("/objects/1/overrides/3: object \"T\" has no Holder"));
}

// A number is taken only if the field can hold it: 3.0 goes into an int but 3.5 does not, and 255
// fits a uint8_t but 256 does not. For a float, -1e9 passes while 4294967296 is refused, although
// a float can represent that number exactly, so the accepted range is narrower than the type. The
// fruit 4294967298 is 2^32 + 2, whose low 32 bits are 2.
TEST_F(AssetsTest, NumbersThatDoNotFitTheFieldAreErrorsAndTheFieldKeepsItsValue) {
    struct Case {
        const char* field;
        const char* json;
        bool accepted;
        // Not compared for refused rows, where the 0 only fills the column.
        double value;  // read back as a double when accepted
    } cases[] = {
        {"i32", "2147483647", true, 2147483647.0},
        {"i32", "-2147483648", true, -2147483648.0},
        {"i32", "4294967296", false, 0},  // used to wrap to 0
        {"i32", "-2147483649", false, 0},
        {"i32", "3.0", true, 3},
        {"i32", "3.5", false, 0},
        {"i32", "1e300", false, 0},
        {"i32", "\"3\"", false, 0},
        {"u32", "4294967295", true, 4294967295.0},
        {"u32", "-1", false, 0},  // used to wrap to 4294967295
        {"u32", "4294967296", false, 0},
        {"u8", "255", true, 255},
        {"u8", "256", false, 0},
        {"i8", "-129", false, 0},
        {"i64", "9223372036854775807", true, 9223372036854775807.0},
        {"i64", "18446744073709551615", false, 0},
        {"f", "0.5", true, 0.5},
        {"f", "-1e9", true, -1e9},
        {"f", "4294967296", false, 0},
        {"f", "1e300", false, 0},  // would be infinity
        {"d", "1e300", true, 1e300},
        {"fruit", "4294967298", false, 0},  // would wrap to Plum
        {"fruit", "-1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // The value is pasted in as raw JSON, so the row "\"3\"" produces a string and 3.5 a
        // number: {"components": [{"type": "Numbers", "fields": {"i32": 3.5}}]}.
        Write("templates/n.json", std::string(R"({"components": [{"type": "Numbers", "fields": {")") + c.field + "\": " + c.json + "}}]}");
        // The same file name is used on each pass, and without this the template from the previous
        // pass could be returned.
        Assets::Unload();
        LogCapture log;
        GameObject* g = Instantiate(Assets::LoadTemplate("templates/n.json"));
        // Holds for refused rows too: a bad field does not stop the object from being made.
        ASSERT_NE(g, nullptr);
        const Numbers* n = g->GetComponent<Numbers>();
        // Converts each field to double so that one table can check them all. The largest int64_t
        // has no exact double, but the expected value in the table rounds in the same way, so the
        // two still compare equal.
        const std::map<std::string, double> read = {{"i8", n->i8},  {"u8", n->u8}, {"i32", n->i32}, {"u32", n->u32},
                                                    {"i64", static_cast<double>(n->i64)}, {"f", n->f}, {"d", n->d},
                                                    {"fruit", static_cast<double>(n->fruit)}};
        if (c.accepted) {
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
            EXPECT_EQ(read.at(c.field), c.value);
        } else {
            EXPECT_TRUE(log.Contains(std::string("templates/n.json: /components/0/fields/") + c.field + ": ")) << log.Lines().size();
            // The defaults read back as 7, except for the fruit, whose default Pear converts to 1.
            EXPECT_EQ(read.at(c.field), std::string(c.field) == "fruit" ? 1.0 : 7.0);  // the default stays
        }
        Destroy(g);
    }
}

// A vector may be an array, one number or an object that names some of its axes. Refusal is all or
// nothing: [1, 1e300, 3] leaves the field at 7 throughout and does not keep the valid 1, and the
// unknown key "q" voids the valid "x" beside it.
TEST_F(AssetsTest, VectorsAndColoursCheckEveryComponent) {
    struct Case {
        const char* field;
        const char* json;
        bool accepted;
    } cases[] = {
        {"v", "[1, 2, 3]", true},     {"v", "2", true},           {"v", R"({"y": 2})", true},
        {"v", "[1, 1e300, 3]", false}, {"v", "4294967296", false}, {"v", R"({"x": 1, "q": 2})", false},
        {"v", "{}", false},           {"c", R"({"mutated": true})", false}, {"c", "[1, 1, 1e12]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        Write("templates/n.json", std::string(R"({"components": [{"type": "Numbers", "fields": {")") + c.field + "\": " + c.json + "}}]}");
        Assets::Unload();
        LogCapture log;
        GameObject* g = Instantiate(Assets::LoadTemplate("templates/n.json"));
        ASSERT_NE(g, nullptr);
        // Compares two bools, so it fails both when a good value logs an error and when a bad one
        // logs none.
        EXPECT_EQ(log.CountLevel(LogLevel::Error) == 0, c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(log.Contains(std::string("templates/n.json: /components/0/fields/") + c.field));
            const Numbers* n = g->GetComponent<Numbers>();
            // The colour is converted to a Vector3 so that both branches have one type and one
            // expected value.
            EXPECT_EQ(std::string(c.field) == "v" ? n->v : Vector3(n->c), Vector3(7));
        }
        Destroy(g);
    }
}

// 1e999 is beyond the range of a double, so the JSON parser gives up on the whole file. That
// differs from 1e300, which parses and is then refused by a single field.
TEST_F(AssetsTest, ANumberTooLargeForJsonIsAMalformedFileWithItsLine) {
    Write("templates/huge.json", "{\n  \"name\": \"Huge\",\n  \"position\": [1e999, 0, 0]\n}");
    Write("data/huge.json", R"({"type": "Settings", "fields": {"capacity": 1e999}})");
    LogCapture log;
    EXPECT_EQ(Assets::LoadTemplate("templates/huge.json"), nullptr);
    EXPECT_TRUE(log.Contains("templates/huge.json: malformed JSON at line 3"));
    EXPECT_EQ(Assets::LoadAsset("data/huge.json"), nullptr);
    EXPECT_TRUE(log.Contains("data/huge.json: malformed JSON"));
}

// The field decides which kind of file is wanted and the row decides which kind it gets. "spawn"
// needs a template and "settings" a data asset of type Settings, so even a valid file is refused
// if it is of another kind.
TEST_F(AssetsTest, AReferenceToAFileOfTheWrongKindNamesTheFieldAndTheFile) {
    Write("data/settings.json", R"({"type": "Settings", "fields": {"capacity": 1}})");
    Write("data/other.json", R"({"type": "OtherSettings"})");
    Write("templates/leaf.json", R"({"name": "Leaf", "components": [{"type": "Target"}]})");
    // Has a name but neither components nor children, and the loader counts that as empty.
    Write("templates/empty.json", R"({"name": "Nothing"})");
    Write("scene.json", R"({"objects": [{"name": "A"}]})");
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {
        {"spawn", "data/settings.json", R"(/fields/spawn: cannot use "data/settings.json" as a template: it is a data asset, not a template)"},
        {"spawn", "scene.json", R"(cannot use "scene.json" as a template: it is a scene, not a template)"},
        {"spawn", "templates/empty.json", R"(cannot use "templates/empty.json" as a template: it is empty)"},
        {"spawn", "templates/none.json", R"(cannot use "templates/none.json" as a template: cannot open the file)"},
        {"settings", "templates/leaf.json", R"(/fields/settings: cannot use "templates/leaf.json" as a data asset: it is a template, not a data asset)"},
        {"settings", "scene.json", R"(cannot use "scene.json" as a data asset: it is a scene, not a data asset)"},
        {"settings", "data/other.json", R"(asset "data/other.json" is a OtherSettings, expected a Settings)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Write("templates/refer.json",
              std::string(R"({"name": "R", "components": [{"type": "Holder", "fields": {")") + c.field + R"(": ")" + c.value + "\"}}]}");
        Assets::Unload();
        LogCapture log;
        GameObject* g = Instantiate(Assets::LoadTemplate("templates/refer.json"));
        ASSERT_NE(g, nullptr);
        // The message must point at the file that holds the reference, while the row's text names
        // the file referred to; an author needs both to find the mistake.
        EXPECT_TRUE(log.Contains(std::string("templates/refer.json: /components/0") + "/fields/" + c.field)) << c.message;
        EXPECT_TRUE(log.Contains(c.message));
        const Holder* h = g->GetComponent<Holder>();
        // Both pointers are checked on each pass: the one under test because its reference was
        // refused, the other because the template does not set it.
        EXPECT_EQ(h->spawn, nullptr);
        EXPECT_EQ(h->settings, nullptr);
        Destroy(g);
    }
    // Without a field to report it, the loader says it.
    LogCapture log;
    EXPECT_EQ(Assets::LoadAsset("templates/leaf.json"), nullptr);
    EXPECT_TRUE(log.Contains("templates/leaf.json: it is a template, not a data asset"));
    // The file itself is valid, but the requested type differs from its "type", so the typed load
    // gives null and no pointer to the wrong class.
    EXPECT_EQ(Assets::Load<OtherSettings>("data/settings.json"), nullptr);
    EXPECT_TRUE(log.Contains("data/settings.json: the asset is a Settings, expected a OtherSettings"));
}

// The nested template lists no components of its own. Its root is built from target.json, and a
// Target that arrives this way counts as being on the root.
TEST_F(AssetsTest, ATemplateFieldThatNeedsAComponentChecksTheTemplatesRoot) {
    Write("templates/target.json", R"({"name": "T", "components": [{"type": "Target"}]})");
    Write("templates/nested.json", R"({"template": "templates/target.json", "name": "N"})");
    Write("templates/child_only.json", R"({"name": "C", "children": [{"name": "Kid", "components": [{"type": "Target"}]}]})");
    Write("templates/holder.json", R"({"name": "H", "components": [{"type": "Holder"}]})");
    struct Case {
        const char* value;
        bool accepted;
    } cases[] = {{"templates/target.json", true}, {"templates/nested.json", true}, {"templates/child_only.json", false}, {"templates/holder.json", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Write("templates/spawner.json", std::string(R"({"components": [{"type": "Spawner", "fields": {"target": ")") + c.value + "\"}}]}");
        Assets::Unload();
        LogCapture log;
        GameObject* g = Instantiate(Assets::LoadTemplate("templates/spawner.json"));
        ASSERT_NE(g, nullptr);
        const Spawner* s = g->GetComponent<Spawner>();
        // A refused template leaves the field null, but the Spawner itself is still created.
        EXPECT_EQ(s->target != nullptr, c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(log.Contains(std::string("templates/spawner.json: /components/0/fields/target: template \"") + c.value +
                                     "\" has no Target on its root"));
        }
        Destroy(g);
    }
}

// Unknown keys, wrong value types and malformed overrides are reported and skipped, and the scene
// loads all the same. The layer 4294967296 is 2^32, so cutting it to 32 bits would give 0, a
// number inside the permitted range.
TEST_F(AssetsTest, KeysAndValuesTheLoaderDoesNotKnowAreReported) {
    Write("templates/odd.json", R"({"name": "Odd", "comment": "for authors", "colour": "red", "tag": 5,
        "components": [{"type": "Target", "feilds": {}}],
        "children": [{"name": "Kid", "layer": 4294967296}]})");
    Write("scene.json", R"({"objects": [{"name": "Spot"}, {"name": "A", "template": "templates/odd.json",
        "overrides": [{"path": 3, "type": "Target", "fields": {"value": 1}}, "Target"]}]})");
    LogCapture log;
    ASSERT_TRUE(SceneLoader::Load("scene.json"));
    // "comment" is the one extra key that is accepted without a message, which lets authors leave
    // notes in a file.
    EXPECT_FALSE(log.Contains("comment"));
    EXPECT_TRUE(log.Contains("templates/odd.json: /colour: unknown key \"colour\""));
    EXPECT_TRUE(log.Contains("templates/odd.json: /tag: expected a string"));
    EXPECT_TRUE(log.Contains("templates/odd.json: /components/0/feilds: unknown key \"feilds\""));
    EXPECT_TRUE(log.Contains("templates/odd.json: /children/0/layer: expected a layer name or a number 0-31"));
    EXPECT_TRUE(log.Contains("scene.json: /objects/1/overrides/0/path: expected a path to an object"));
    EXPECT_TRUE(log.Contains("scene.json: /objects/1/overrides/1: expected an override"));
    // The override's path is the number 3. It must be dropped as a whole, because treating it as
    // an override without a path would have set the root's Target to 1.
    EXPECT_EQ(world->FindRoot("A")->GetComponent<Target>()->value, 0);  // the broken override set nothing
}

// Unlike a faulty piece inside a scene, having no objects at all makes the load itself return
// false.
TEST_F(AssetsTest, ASceneWithoutObjectsIsRefused) {
    Write("empty.json", R"({"objects": []})");
    Write("nothing.json", R"({})");
    Write("data.json", R"({"type": "Settings"})");
    LogCapture log;
    EXPECT_FALSE(SceneLoader::Load("empty.json"));
    EXPECT_TRUE(log.Contains("empty.json: /objects: a scene needs at least one object"));
    EXPECT_FALSE(SceneLoader::Load("nothing.json"));
    EXPECT_FALSE(SceneLoader::Load("data.json"));
    EXPECT_TRUE(log.Contains("data.json: /: a scene needs an \"objects\" array (this is a data asset)"));
}

// The path "." means the object itself, and the Target it finds comes after the Holder in the
// component list.
TEST_F(AssetsTest, InactiveTemplateRootStaysAsleepUntilActivated) {
    Write("templates/off.json", R"({"name": "Off", "active": false, "components": [{"type": "Holder", "fields": {"target": "."}},
                                                                              {"type": "Target", "fields": {"value": 9}}]})");
    GameObject* g = Instantiate(Assets::LoadTemplate("templates/off.json"));
    auto* h = g->GetComponent<Holder>();
    // Still the starting value, so Awake has not run; -2 would mean that it ran without a target.
    // Activation then runs it, and it sees 9.
    EXPECT_EQ(h->valueSeenInAwake, -1);
    g->SetActive(true);
    EXPECT_EQ(h->valueSeenInAwake, 9);
}

}  // namespace
