/*
 * Checks the localization service from two sides: against the tables, assets and sources of the
 * game itself, and against small hand-made tables that hold deliberate faults. The first group
 * reads the JSON files directly and compares them with each other and with what Localization
 * loads. The second group redirects the assets path to a temporary folder, writes its tables there
 * and then starts the service through InitWith. Localization and the assets are global state, so
 * the fixtures reset them around each test, and the language sources have to be set before Init
 * makes its choice.
 */
#include "framework/localization/localization.h"

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_keys.h"
#include "engine/platform/application.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/currency/currencies_helper.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using Orvanta::Localization;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so a caller that parses the result as JSON fails there instead.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "{0} of {1}" -> {"{0}", "{1}"}
std::multiset<std::string> Placeholders(const std::string& text) {
    // A multiset ignores the order but keeps the count. A translation may turn "{0} of {1}" around
    // to "{1}: {0}", but using {0} twice or dropping {1} makes the sets differ.
    std::multiset<std::string> out;
    // Matches "{}", "{0}" and "{0:.1f}". The part after the colon belongs to the match, so a
    // translation with another format spec counts as different. Static, because building a regex
    // is slow and this runs for each text of each language.
    static const std::regex re(R"(\{[0-9]*(:[^}]*)?\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// Reads a shipped table from disk without going through Localization, so faults that the service
// would skip or cover with English stay visible. A missing file, a missing "strings" object or a
// value that is not a string throws and fails the calling test.
std::map<std::string, std::string> Strings(const std::string& code) {
    auto j = nlohmann::json::parse(ReadFile(fs::path(PORTIVO_ASSETS_DIR) / "lang" / (code + ".json")));
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : j.at("strings").items()) out[k] = v.get<std::string>();
    return out;
}

class ShippedTablesTest : public ::testing::Test {
protected:
    // The language is fixed to English before Init, because Init picks the start language and
    // would otherwise depend on the locale of the machine that runs the test.
    void SetUp() override {
        Localization::Reset();
        engine::Assets::Unload();
        Localization::SetCommandLineLanguage("en");
        Localization::Init();
    }
    void TearDown() override { Localization::Reset(); }
};

TEST_F(ShippedTablesTest, EveryLanguageHasEveryKeyWithTheSamePlaceholders) {
    // Guards the loop below: with an empty or shortened language list it would pass without having
    // checked much.
    ASSERT_GE(Localization::Languages().size(), 6u);
    const auto english = Strings("en");
    ASSERT_FALSE(english.empty());
    for (const auto& lang : Localization::Languages()) {
        SCOPED_TRACE(lang.code);
        EXPECT_FALSE(lang.name.empty());
        const auto table = Strings(lang.code);
        for (const auto& [key, text] : english) {
            auto it = table.find(key);
            if (it == table.end()) {
                ADD_FAILURE() << "missing key " << key;
                // Without the continue, the checks below would dereference the end iterator.
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << key << ": " << it->second;
        }
        // The loop above finds keys a language lacks; this one finds keys it has in excess.
        // Together they require the same key set as English.
        for (const auto& [key, text] : table) EXPECT_TRUE(english.count(key)) << "a key English lacks: " << key;
        // Every table loads through the service too (no malformed entry skipped).
        EXPECT_EQ(Localization::Keys(lang.code).size(), table.size());
        EXPECT_TRUE(Localization::SetLanguage(lang.code));
    }
}

// Keys named in the assets and in the code all exist in English: a typo shows up here, not as
// an English word on a German screen.
TEST_F(ShippedTablesTest, EveryKeyTheGameUsesIsInTheEnglishTable) {
    const auto english = Strings("en");
    std::set<std::string> used;
    // Group 1 is the key. The pattern works on raw text, so it finds these fields at any depth of
    // the JSON; an empty key does not match, since the group needs at least one character.
    static const std::regex assetKey(R"re("(?:textKey|nameKey|descriptionKey|tabNameKey)"\s*:\s*"([^"]+)")re");
    for (const auto& e : fs::recursive_directory_iterator(PORTIVO_ASSETS_DIR)) {
        // The language tables are skipped because they define keys and do not use them.
        if (e.path().extension() != ".json" || e.path().parent_path().filename() == "lang") continue;
        const std::string text = ReadFile(e.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), assetKey); it != std::sregex_iterator(); ++it)
            used.insert((*it)[1].str());
    }
    // Two alternatives with a group each: group 1 for a literal passed to a lookup call, group 2
    // for a constant whose name ends in _TEXT_KEY. A key put together at run time matches neither
    // and is not covered by this test.
    static const std::regex codeKey(
        R"re((?:Localization::(?:Get|Find|Format)|Tr|TrFormat|SetTextKey)\(\s*"([^"]+)"|_TEXT_KEY\s*=\s*"([^"]+)")re");
    for (const char* dir : {"app", "framework", "game"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(PORTIVO_SOURCE_DIR) / dir)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string text = ReadFile(e.path());
            // One of the two groups takes part in a match, so the unmatched one must not be read
            // as a key: it would insert an empty string.
            for (auto it = std::sregex_iterator(text.begin(), text.end(), codeKey); it != std::sregex_iterator(); ++it)
                used.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        }
    }
    // Shows that the patterns still find something. If the field or function names changed, the
    // set could become empty and the loop below would pass without checking a key.
    EXPECT_GT(used.size(), 20u);
    for (const auto& k : used) EXPECT_TRUE(english.count(k)) << "unknown key " << k;
}

// A word a player reads in an authored Text or TextMesh comes from the tables: it carries a
// text key, or it is one the code rewrites from a key when it shows it.
TEST_F(ShippedTablesTest, AuthoredTextsThatPlayersReadCarryAKey) {
    // Compared with the whole text, case and line breaks included: "GET\n300" is excused, "GET
    // 300" would not be.
    const std::set<std::string> notKeyed = {
        "PORTIVO",     "HARBOUR TYCOON",  // names, the same in every language
        "LEVEL 1",     "30s",
        "Reward in 5", "GET\n300",  // rewritten by code from a key
        "Hats",        "Colours",   // the store tabs' names, by tabNameKey
        "Setting",     "ON",        // settings rows: their code writes the row's keyed words
    };
    std::vector<std::string> faults;
    // A std::function held by name, because the lambda calls itself and needs something to capture
    // by reference.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node,
                                                                              const std::string& where) {
        // Elements keep the path of the file they came from. An array then leaves at the object
        // check below, as do plain values.
        if (node.is_array())
            for (const auto& n : node) walk(n, where);
        if (!node.is_object()) return;
        const auto type = node.find("type");
        const auto fields = node.find("fields");
        if (type != node.end() && type->is_string() && (*type == "Text" || *type == "TextMesh") && fields != node.end() &&
            fields->is_object()) {
            const std::string text = fields->value("text", "");
            // Texts such as "300" or "+5" need no translation, so at least one letter is required;
            // "30s" has one and is therefore listed above. Bytes of non-ASCII UTF-8 characters are
            // negative in a signed char, which makes Cyrillic words count too. The cast is needed
            // because isalpha is undefined for negative values other than EOF.
            const bool words =
                std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(uint8_t(c)) || c < 0; });
            if (words && !fields->contains("textKey") && !notKeyed.count(text))
                faults.push_back(where + ": \"" + text + "\"");
        }
        // Visits every value whatever its key, so components inside children or nested templates
        // are found without naming those fields here.
        for (const auto& [k, v] : node.items()) walk(v, where);
    };
    for (const auto& e : fs::recursive_directory_iterator(PORTIVO_ASSETS_DIR)) {
        if (e.path().extension() != ".json" || e.path().parent_path().filename() == "lang") continue;
        // With exceptions off, malformed JSON gives a discarded value that is neither array nor
        // object, so walk passes over it and the other files are still checked.
        walk(nlohmann::json::parse(ReadFile(e.path()), nullptr, false),
             e.path().lexically_relative(PORTIVO_ASSETS_DIR).string());
    }
    // The faults are gathered into one message so that a single run lists them all.
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << "texts without a \"textKey\" (add one and its line to assets/lang/*.json):\n" << all;
}

// Money keeps the game's short format; only the decimal separator is the language's.
TEST_F(ShippedTablesTest, MoneyUsesTheLanguagesDecimalSeparator) {
    struct Case {
        const char* language;
        int value;
        const char* text;
    };
    // The expected texts show three significant digits with trailing zeros dropped: 12345 gives
    // "12,3K", 1500 gives "1,5K" and not "1,50K", 12000 gives "12K". 2147483647 is the largest
    // 32-bit int, and 999 stays below the first suffix.
    const Case cases[] = {
        {"en", 1250, "1.25K"},    {"en", 2147483647, "2.15B"}, {"de", 1250, "1,25K"},  {"de", 2147483647, "2,15B"},
        {"de", 12000, "12K"},     {"fr", 12345, "12,3K"},      {"es", 1050, "1,05K"},  {"pt-BR", 1500, "1,5K"},
        {"ru", 1234567, "1,23M"}, {"ru", 999, "999"},          {"ru", 123456, "123K"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Localization::SetLanguage(c.language));
        EXPECT_EQ(Orvanta::CurrenciesHelper::Format(c.value), c.text) << c.language << " " << c.value;
    }
}

// A throw-away assets folder with hand-made tables.
class LocalizationTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Localization::Reset();
        engine::Assets::Unload();
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Leftovers of an earlier process with the same id are removed before the tables
        // are written.
        dir = fs::path(PORTIVO_BINARY_DIR) / "test-tmp" / ("lang-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "lang");
        engine::Application::SetAssetsPathOverride(dir.string() + "/");
        // Four languages are offered, but the table of "xx" is cut off below. This separates a
        // language that is listed from one that can be read.
        Write("languages.json", R"j({"languages": [{"code": "en", "name": "English"}, {"code": "de", "name": "Deutsch"},
                                                  {"code": "pt-BR", "name": "Português (Brasil)"}, {"code": "xx", "name": "Broken"}]})j");
        Write("en.json", R"({"decimalSeparator": ".", "strings": {"hello": "Hello", "only.en": "Only English",
                             "count": "{0} of {1}", "bad": "Level {0}"}})");
        // Each gap has a test: "only.en" is absent, "bad" asks for an argument {3} that is not
        // passed, and "number" holds a number where a text is expected.
        Write("de.json", R"({"decimalSeparator": ",", "strings": {"hello": "Hallo", "count": "{0} von {1}",
                             "bad": "Level {0} {3}", "number": 5}})");
        Write("pt-BR.json", R"({"decimalSeparator": ",", "strings": {"hello": "Olá"}})");
        Write("xx.json", R"({"strings": {"hello": "oops",)");
    }
    // The assets path goes back to its default before the folder is deleted, so later tests do not
    // look for assets in a folder that is gone.
    void TearDown() override {
        Localization::Reset();
        engine::Assets::Unload();
        engine::Application::SetAssetsPathOverride("");
        fs::remove_all(dir);
        WorldTest::TearDown();
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next line can read it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / "lang" / name) << text; }
    // Both sources are set before Init, which reads them. The stored code is captured by value
    // because the callback outlives this call. An empty string means that the source has no
    // preference.
    void InitWith(const std::string& commandLine, const std::string& stored = "") {
        Localization::SetCommandLineLanguage(commandLine);
        Localization::SetStoredLanguageSource([stored] { return stored; });
        Localization::Init();
    }
    fs::path dir;
};

TEST_F(LocalizationTest, AMissingKeyFallsBackToEnglishAndIsLoggedOnce) {
    // Created before InitWith, because the skipped "number" entry is reported while the tables
    // load, not at the lookup.
    engine::LogCapture log;
    InitWith("de");
    EXPECT_EQ(Localization::CurrentLanguage(), "de");
    EXPECT_EQ(Localization::Get("hello"), "Hallo");
    EXPECT_EQ(Localization::Get("only.en"), "Only English");
    EXPECT_EQ(Localization::Get("only.en"), "Only English");
    EXPECT_EQ(log.Count("\"only.en\" is missing in de"), 1);
    // A key no table has shows as itself, also reported once.
    EXPECT_EQ(Localization::Get("nowhere"), "nowhere");
    EXPECT_FALSE(Localization::Find("nowhere"));
    EXPECT_EQ(log.Count("No text for \"nowhere\""), 1);
    // The entry that is not a text was skipped with its place named.
    EXPECT_TRUE(log.Contains("/strings/number: not a text"));
}

TEST_F(LocalizationTest, PlaceholdersAreFilledAndABrokenPatternUsesTheEnglishOne) {
    engine::LogCapture log;
    InitWith("de");
    EXPECT_EQ(Localization::Format("count", 3, 12), "3 von 12");
    EXPECT_EQ(Localization::Format("bad", 2), "Level 2");  // "{3}" has no argument
    EXPECT_EQ(log.Count("has bad placeholders"), 1);
}

TEST_F(LocalizationTest, ABrokenTableIsReportedAndEnglishIsShown) {
    engine::LogCapture log;
    // The code is in the list, so it passes as a choice; the failure comes when its table is read,
    // and the start falls back to English.
    InitWith("xx");
    EXPECT_EQ(Localization::CurrentLanguage(), "en");
    EXPECT_TRUE(log.Contains("lang/xx.json: malformed JSON"));
    EXPECT_TRUE(log.Contains("The xx table cannot be read; English is shown"));
    // Switching to it later is refused and the language stays.
    ASSERT_TRUE(Localization::SetLanguage("de"));
    EXPECT_FALSE(Localization::SetLanguage("xx"));
    EXPECT_EQ(Localization::CurrentLanguage(), "de");
    // A path is no listed code. It is refused although it would lead to a real table name.
    EXPECT_FALSE(Localization::SetLanguage("../en"));
}

TEST_F(LocalizationTest, ABrokenLanguageListStillOffersEnglish) {
    // Has to overwrite the fixture's list before InitWith, since the list is read during Init.
    Write("languages.json", "[1, 2");
    engine::LogCapture log;
    InitWith("");
    ASSERT_EQ(Localization::Languages().size(), 1u);
    EXPECT_EQ(Localization::Languages()[0].code, "en");
    EXPECT_EQ(Localization::Get("hello"), "Hello");
}

TEST_F(LocalizationTest, TheStartLanguageComesFromTheCommandLineThenTheSettingsThenTheSystem) {
    struct Case {
        const char* commandLine;
        const char* stored;
        const char* lcAll;
        const char* expected;
    };
    // Each row leaves out one more source. Row one has all three and the command line wins. The
    // "pt_PT" row has no exact partner and reaches "pt-BR" through the language part, while
    // Japanese has no table at all and ends at English.
    const Case cases[] = {
        {"de", "pt-BR", "pt_BR.UTF-8", "de"}, {"", "pt-br", "de_DE.UTF-8", "pt-BR"},  // codes match whatever their case
        {"", "", "de_DE.UTF-8", "de"},        {"", "", "C", "en"},
        {"zz", "", "pt_PT", "pt-BR"},  // an unknown code is reported and skipped
        {"", "", "ja_JP.UTF-8", "en"},
    };
    // LC_ALL outranks LANG and the other LC_ variables, so setting it alone controls the system's
    // language. Its value is copied at once, because setenv may invalidate the pointer that getenv
    // returned.
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The start language is chosen in Init, so each case needs a service without the previous
        // case's choice.
        Localization::Reset();
        engine::Assets::Unload();
        ::setenv("LC_ALL", c.lcAll, 1);
        engine::LogCapture log;
        InitWith(c.commandLine, c.stored);
        EXPECT_EQ(Localization::CurrentLanguage(), c.expected);
        if (std::string(c.commandLine) == "zz") {
            EXPECT_TRUE(log.Contains("No language \"zz\" (--language)"));
        }
    }
    // An unset variable is restored by removing it, not by setting it to an empty string; code
    // that tests for its presence would see a difference.
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST_F(LocalizationTest, LocalesMatchTheirLanguage) {
    // Locales are matched against the loaded languages, so the service has to be started first.
    InitWith("en");
    // Encoding and modifier are ignored: "pt_BR.UTF-8@x" becomes "pt-BR". Without an exact region
    // the language decides, as in "de_AT" to "de". An empty result means no match, which leaves
    // the choice of a default to the caller.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"},
        {"de_AT", "de"},
        {"pt_BR", "pt-BR"},
        {"pt_BR.UTF-8@x", "pt-BR"},
        {"pt", "pt-BR"},
        {"en_GB.UTF-8", "en"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"x", ""},
        {"ja_JP", ""},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(Localization::MatchLocale(locale), code) << locale;
}

// Texts shown by key change with the language, UI texts and world labels alike; code that
// writes its own texts hears the change.
TEST_F(LocalizationTest, ChangingTheLanguageReappliesTextsOnScreen) {
    InitWith("en");
    auto* go = engine::GameObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    text->SetTextKey("hello");
    auto* mesh = go->AddComponent<engine::TextMesh>();
    mesh->SetTextKey("hello");
    // The world label is built before its text is read, here and again after the switch below; the
    // UI text is read without such a step.
    mesh->BuildMesh();
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(mesh->text, "Hello");
    int changes = 0;
    // The handler refers to a local counter, so it is removed by the Clear at the end of the test;
    // a later change of language would otherwise write to a dead variable.
    Localization::OnLanguageChanged() += [&changes] { ++changes; };

    ASSERT_TRUE(Localization::SetLanguage("de"));
    mesh->BuildMesh();
    EXPECT_EQ(text->text(), "Hallo");
    EXPECT_EQ(mesh->text, "Hallo");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Localization::SetLanguage("de"));  // no change, no event
    EXPECT_EQ(changes, 1);

    // A text set as written stays so.
    text->SetText("42");
    // SetText has replaced the keyed text, so this switch must not bring "Hello" back.
    ASSERT_TRUE(Localization::SetLanguage("en"));
    EXPECT_EQ(text->text(), "42");
    Localization::OnLanguageChanged().Clear();
}

}  // namespace
