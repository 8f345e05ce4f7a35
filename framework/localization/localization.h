#pragma once
// Localisation: one string table per language, JSON under assets/lang/ ("en.json", "de.json",
// ...), listed with their own names in "languages.json". English is always loaded: a key the
// current language lacks shows in English, and each such key is logged once. Texts use
// positional placeholders ("LEVEL {0}"), filled by Format.
//
// The language at start is, in order: the command line's (--language), the one the
// preferences store keeps, the system locale's (LC_ALL, LC_MESSAGES, LANG), English.
// Changing it raises OnLanguageChanged and re-lays every text shown by key.

#include "engine/core/event.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

class Localization {
public:
    static constexpr const char* DEFAULT_LANGUAGE = "en";
    static constexpr const char* TABLES_FOLDER = "lang/";

    struct Language {
        std::string code;  // "en", "pt-BR"
        std::string name;  // in the language itself: "Deutsch", "Русский"
    };

    // Reads the language list and the tables from FOLDER (under assets) and chooses the start
    // language. A missing or broken table is logged and English is used instead.
    static void Init(const std::string& folder = TABLES_FOLDER);
    static bool IsInitialized();
    // Forgets every table and setting (tests).
    static void Reset();

    // The text of KEY in the current language, else in English, else the key itself.
    static std::string Get(std::string_view key);
    // The same without the last fallback: nothing when no table has KEY.
    static std::optional<std::string> Find(std::string_view key);
    // Get(KEY) with {0}, {1} ... replaced by ARGS.
    template <typename... A>
    static std::string Format(std::string_view key, const A&... args) {
        return FormatPattern(key, fmt::make_format_args(args...));
    }

    // Switches to CODE (one of Languages()); false, logged, for an unknown code or a table
    // that cannot be read. Raises OnLanguageChanged when the language changes.
    static bool SetLanguage(std::string_view code);
    static const std::string& CurrentLanguage();
    static const std::vector<Language>& Languages();
    static bool IsKnown(std::string_view code);
    // The current language's decimal separator for numbers ("," in German).
    static const std::string& DecimalSeparator();
    static engine::Event<>& OnLanguageChanged();

    // Start-up choices, set before Init: the command line's language, and the preferences
    // store's saved language (a function, so the store may come up in any order).
    static void SetCommandLineLanguage(std::string code);
    static void SetStoredLanguageSource(std::function<std::string()> source);

    // The language of the system locale, one of Languages(), or "" when none matches.
    static std::string SystemLanguage();
    // "de_DE.UTF-8" -> "de", "pt_BR" -> "pt-BR", "C" -> "": the known language a locale names.
    static std::string MatchLocale(std::string_view locale);

    // Every key of a language's table (tests and tools); empty when it cannot be read.
    static std::vector<std::string> Keys(std::string_view code);

private:
    static std::string FormatPattern(std::string_view key, fmt::format_args args);
};

// Short forms for call sites.
inline std::string Tr(std::string_view key) { return Localization::Get(key); }
template <typename... A>
std::string TrFormat(std::string_view key, const A&... args) {
    return Localization::Format(key, args...);
}

}  // namespace Orvanta
