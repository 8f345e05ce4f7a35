/*
 * Answers text lookups by key from per-language JSON tables, with all tables and choices kept in
 * one State reached through S(). Init reads the language index, loads the tables, picks the start
 * language and installs Find as the engine's lookup for keyed texts. Get and Format build on Find,
 * which falls back from the current language to English. SetLanguage goes through Apply and then
 * tells the listeners. Nothing here takes a lock, so calls belong on one thread.
 */
#include "framework/localization/localization.h"

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/text_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace Orvanta {
namespace {

struct Table {
    // Stays false until the file has parsed and its "strings" object has been read; a cached table
    // with false marks a file that failed.
    bool usable = false;
    std::string separator = ".";
    std::unordered_map<std::string, std::string> strings;
};

struct State {
    bool initialized = false;
    std::string folder = Localization::TABLES_FOLDER;
    std::vector<Localization::Language> languages;
    // References to tables are handed out while others are still being loaded; std::map keeps its
    // elements in place on insertion, so those references hold until the map is cleared.
    std::map<std::string, Table, std::less<>> tables;
    std::string current = Localization::DEFAULT_LANGUAGE;
    std::string separator = ".";
    std::unordered_set<std::string> logged;  // "code\nkey" of each missing text reported
    std::string commandLine;
    std::function<std::string()> stored;
};

// Built on first use, so the start-up setters can be called before anything else here has run.
State& S() {
    static State s;
    return s;
}

// Codes name files: letters and dashes only, so no code can point outside the folder.
bool ValidCode(std::string_view code) {
    // "pt-BR" passes; "C" is too short and "en_US" fails on the underscore. The uint8_t cast is
    // needed because isalpha is undefined for negative char values, which bytes of non-ASCII text
    // can be.
    if (code.size() < 2 || code.size() > 12) return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return std::isalpha(uint8_t(c)) || c == '-'; });
}

bool SameCode(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// Returns the code as the index spells it, so "PT-br" becomes "pt-BR". Table file names and cache
// keys are built from that spelling, so outside input has to pass through here first. Empty means
// the language is unknown.
std::string KnownSpelling(std::string_view code) {
    for (const auto& l : S().languages)
        if (SameCode(l.code, code)) return l.code;
    return {};
}

void ReadIndex() {
    State& s = S();
    s.languages.clear();
    const std::string path = s.folder + "languages.json";
    std::string text;
    engine::Json j;
    if (engine::Assets::ReadText(path, text) && engine::Assets::ParseJson(path, text, j)) {
        const auto list = j.is_object() ? j.find("languages") : j.end();
        if (j.is_object() && list != j.end() && list->is_array()) {
            for (const auto& e : *list) {
                const auto code = e.is_object() ? e.find("code") : e.end();
                const auto name = e.is_object() ? e.find("name") : e.end();
                // The order of the tests matters: each iterator is compared with end() before it
                // is dereferenced. A bad entry is logged and dropped, and the rest of the list
                // still counts.
                if (code == e.end() || !code->is_string() || !ValidCode(code->get<std::string>()) || name == e.end() ||
                    !name->is_string()) {
                    engine::Log::ErrorF("[Localization]: {}: a language needs a \"code\" (letters and '-') and a \"name\"",
                                        path);
                    continue;
                }
                s.languages.push_back({code->get<std::string>(), name->get<std::string>()});
            }
        } else {
            engine::Log::ErrorF("[Localization]: {}: expected {{\"languages\": [{{\"code\": ..., \"name\": ...}}]}}", path);
        }
    }
    // English is listed even when the index is absent, broken or omits it, so the list is never
    // empty after this and the default language can always be selected.
    if (KnownSpelling(Localization::DEFAULT_LANGUAGE).empty())
        s.languages.insert(s.languages.begin(), {Localization::DEFAULT_LANGUAGE, "English"});
}

// Returns the cached table, reading its file on the first request. Callers get a table in every
// case and check usable where a failure matters; an unusable one has no strings and the "."
// separator.
const Table& LoadTable(const std::string& code) {
    State& s = S();
    if (auto it = s.tables.find(code); it != s.tables.end()) return it->second;
    // The entry is created before the file is read, so a failure is cached too, and later calls
    // neither read the file nor log the error again.
    Table& t = s.tables[code];
    const std::string path = s.folder + code + ".json";
    std::string text;
    engine::Json j;
    if (!engine::Assets::ReadText(path, text) || !engine::Assets::ParseJson(path, text, j)) return t;
    const auto strings = j.is_object() ? j.find("strings") : j.end();
    if (!j.is_object() || strings == j.end() || !strings->is_object()) {
        engine::Log::ErrorF("[Localization]: {}: expected {{\"strings\": {{\"key\": \"text\", ...}}}}", path);
        return t;
    }
    for (const auto& [key, value] : strings->items()) {
        if (!value.is_string()) {
            engine::Log::ErrorF("[Localization]: {}: /strings/{}: not a text", path, key);
            continue;
        }
        t.strings.emplace(key, value.get<std::string>());
    }
    // Optional: without it, or with an empty or non-text value, the separator stays "." and the
    // table remains usable.
    if (auto sep = j.find("decimalSeparator"); sep != j.end()) {
        if (sep->is_string() && !sep->get<std::string>().empty())
            t.separator = sep->get<std::string>();
        else
            engine::Log::ErrorF("[Localization]: {}: /decimalSeparator: not a text", path);
    }
    t.usable = true;
    return t;
}

// The set's insert reports whether the id is new, so only the first call for a code and key logs.
// This matters because lookups of the same key may repeat often.
void LogOnce(const std::string& code, std::string_view key, std::string message) {
    std::string id = code;
    id += '\n';
    id += key;
    if (S().logged.insert(std::move(id)).second) engine::Log::Warning(message);
}

void Apply(const std::string& code, const Table& t) {
    State& s = S();
    s.current = code;
    s.separator = t.separator;
    // Comes after the new code and separator are in place, so texts looked up again as a result
    // already see the new language.
    engine::TextKeys::Invalidate();
}

}  // namespace

// Can be run again with another folder: tables and the record of logged keys are dropped and
// rebuilt, while the command-line code and the stored source are kept. It does not raise
// OnLanguageChanged.
void Localization::Init(const std::string& folder) {
    State& s = S();
    // "lang" becomes "lang/", since file names are simply appended. An empty folder stays empty
    // rather than turning into "/".
    s.folder = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    s.tables.clear();
    s.logged.clear();
    ReadIndex();
    s.initialized = true;
    engine::TextKeys::SetLookup([](std::string_view key) { return Localization::Find(key); });

    const Table& english = LoadTable(DEFAULT_LANGUAGE);
    if (!english.usable) engine::Log::Error("[Localization]: The English table cannot be read; texts show as authored");
    // Every table is read now (they are small): a broken one is reported at start, not when a
    // player picks it, and switching costs nothing.
    for (const auto& l : s.languages) LoadTable(l.code);

    std::string chosen;
    // Takes the first candidate that names a known language; later ones are then ignored. An empty
    // code means no preference and passes silently, while an unknown one is logged and leaves the
    // choice to the next source. With "xx" on the command line and "DE" stored, the result is
    // "de".
    auto consider = [&](const std::string& code, const char* from) {
        if (!chosen.empty() || code.empty()) return;
        std::string known = KnownSpelling(code);
        if (known.empty()) {
            std::string list;
            for (const auto& l : s.languages) list += (list.empty() ? "" : ", ") + l.code;
            engine::Log::WarningF("[Localization]: No language \"{}\" ({}); known: {}", code, from, list);
            return;
        }
        chosen = known;
    };
    consider(s.commandLine, "--language");
    if (s.stored) consider(s.stored(), "settings");
    // Needs the index read above, because the locale is matched against the listed languages.
    consider(SystemLanguage(), "system locale");
    if (chosen.empty()) chosen = DEFAULT_LANGUAGE;

    const Table& table = LoadTable(chosen);
    // A language can be listed while its file is broken, so the choice is checked again here.
    // English is exempt as there is nothing further to fall back to; its empty table is applied
    // and lookups find nothing.
    if (!table.usable && chosen != DEFAULT_LANGUAGE) {
        engine::Log::ErrorF("[Localization]: The {} table cannot be read; English is shown", chosen);
        chosen = DEFAULT_LANGUAGE;
    }
    Apply(chosen, LoadTable(chosen));
    engine::Log::InfoF("[Localization]: Language is {}", chosen);
}

bool Localization::IsInitialized() { return S().initialized; }

void Localization::Reset() {
    // Also drops the command-line code and the stored source, so both have to be set again before
    // the next Init. Listeners of OnLanguageChanged live outside State and stay subscribed.
    S() = State{};
    engine::TextKeys::SetLookup(nullptr);
}

std::optional<std::string> Localization::Find(std::string_view key) {
    State& s = S();
    // Before Init (tools, tests of one class) texts come from the English table as it stands.
    if (!s.initialized) {
        const Table& english = LoadTable(DEFAULT_LANGUAGE);
        auto it = english.strings.find(std::string(key));
        return it != english.strings.end() ? std::optional<std::string>(it->second) : std::nullopt;
    }
    const std::string k(key);
    // Skipped for English, whose table is searched below anyway.
    if (s.current != DEFAULT_LANGUAGE) {
        const Table& t = LoadTable(s.current);
        if (auto it = t.strings.find(k); it != t.strings.end()) return it->second;
    }
    const Table& english = LoadTable(DEFAULT_LANGUAGE);
    if (auto it = english.strings.find(k); it != english.strings.end()) {
        if (s.current != DEFAULT_LANGUAGE)
            LogOnce(s.current, key,
                    fmt::format("[Localization]: \"{}\" is missing in {}; English is shown", key, s.current));
        return it->second;
    }
    // Filed under English, so a key absent everywhere is reported once, whichever languages are
    // tried.
    LogOnce(DEFAULT_LANGUAGE, key, fmt::format("[Localization]: No text for \"{}\"", key));
    return std::nullopt;
}

std::string Localization::Get(std::string_view key) {
    std::optional<std::string> text = Find(key);
    return text ? std::move(*text) : std::string(key);
}

// Tries the current language's pattern, then the English one, then returns the first pattern
// unformatted. A translation with a broken placeholder such as "{0" thus costs a warning and not
// an exception in the caller.
std::string Localization::FormatPattern(std::string_view key, fmt::format_args args) {
    const std::string pattern = Get(key);
    try {
        return fmt::vformat(pattern, args);
    } catch (const fmt::format_error& e) {
        // The "\nformat" suffix keeps this id apart from the one for a missing text, so each of
        // the two problems gets its own warning.
        LogOnce(S().current, std::string(key) + "\nformat",
                fmt::format("[Localization]: \"{}\" in {} has bad placeholders ({})", key, S().current, e.what()));
    }
    // The English pattern is checked by the tests; the text as written is the last resort.
    const Table& english = LoadTable(DEFAULT_LANGUAGE);
    if (auto it = english.strings.find(std::string(key)); it != english.strings.end()) {
        try {
            return fmt::vformat(it->second, args);
        } catch (const fmt::format_error&) {
        }
    }
    return pattern;
}

// Everything that can fail is checked before Apply, so a false result leaves the current language,
// separator and texts as they were.
bool Localization::SetLanguage(std::string_view code) {
    State& s = S();
    std::string known = KnownSpelling(code);
    if (known.empty()) {
        engine::Log::WarningF("[Localization]: No language \"{}\"", code);
        return false;
    }
    // Choosing the language already shown counts as success but raises no event.
    if (known == s.current && s.initialized) return true;
    const Table& t = LoadTable(known);
    if (!t.usable) {
        engine::Log::ErrorF("[Localization]: The {} table cannot be read; the language stays {}", known, s.current);
        return false;
    }
    Apply(known, t);
    engine::Log::InfoF("[Localization]: Language is {}", known);
    // Raised last, so listeners that call CurrentLanguage, Get or DecimalSeparator receive the new
    // values.
    OnLanguageChanged().Invoke();
    return true;
}

const std::string& Localization::CurrentLanguage() { return S().current; }
const std::vector<Localization::Language>& Localization::Languages() { return S().languages; }
bool Localization::IsKnown(std::string_view code) { return !KnownSpelling(code).empty(); }
const std::string& Localization::DecimalSeparator() { return S().separator; }

engine::Event<>& Localization::OnLanguageChanged() {
    static engine::Event<> event;
    return event;
}

void Localization::SetCommandLineLanguage(std::string code) { S().commandLine = std::move(code); }
void Localization::SetStoredLanguageSource(std::function<std::string()> source) { S().stored = std::move(source); }

std::string Localization::SystemLanguage() {
    // POSIX order: the first of these that is set decides, even when it names no language.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return MatchLocale(v);
    }
    return {};
}

std::string Localization::MatchLocale(std::string_view locale) {
    // Cuts the encoding and modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE". When
    // neither mark is present, find_first_of gives npos and the whole name is kept.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const size_t sep = locale.find_first_of("_-");
    const std::string_view lang = locale.substr(0, sep);
    // "C" ends here because it is a single letter. "POSIX" gets through but matches only if the
    // index lists such a code.
    if (lang.size() < 2 || !ValidCode(lang)) return {};
    // The most exact match goes first: "pt_BR" is rebuilt as "pt-BR" and looked up whole, before
    // the bare "pt" is tried.
    if (sep != std::string_view::npos) {
        std::string full(lang);
        full += '-';
        full += locale.substr(sep + 1);
        if (std::string k = KnownSpelling(full); !k.empty()) return k;
    }
    if (std::string k = KnownSpelling(lang); !k.empty()) return k;
    // A region we have no table for still gets its language ("pt_PT" -> "pt-BR").
    for (const auto& l : S().languages)
        if (l.code.size() > lang.size() && l.code[lang.size()] == '-' && SameCode(l.code.substr(0, lang.size()), lang))
            return l.code;
    return {};
}

std::vector<std::string> Localization::Keys(std::string_view code) {
    std::vector<std::string> keys;
    // Callers may pass a code that is not in the index, so it is checked before it becomes part of
    // a file name.
    if (!ValidCode(code)) return keys;
    for (const auto& [k, v] : LoadTable(std::string(code)).strings) keys.push_back(k);
    // The table is an unordered map; sorting gives callers the same order each time.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace Orvanta
