#pragma once
// Logging. Messages are written as given (the game's own texts, verbatim); the level only
// decides where a line goes and how it is tagged. The console gets the bare text (warnings and
// errors tagged); the log file gets each line with its local time and level:
//   2027-01-04 03:33:28.123 warn  [Audio]: no audio device

#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// "error", "warn" (or "warning"), "info", "debug"; nothing for any other word.
std::optional<LogLevel> ParseLogLevel(std::string_view name);
const char* LogLevelName(LogLevel level);  // the words ParseLogLevel reads: "warn" for Warning

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <typename... A>
    static void InfoF(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void WarningF(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void ErrorF(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    // Lines below this level are dropped before reaching any sink. Default: Info.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    // The console sink (stderr) is on by default; tests and the headless driver may mute it.
    static void SetConsoleEnabled(bool enabled);
    // Appends every line to FILE as well (the log folder of the platform). Empty path closes it.
    static bool OpenFile(const std::string& path);
    // A fresh FOLDER/portivo.log for this run, the runs before it kept as portivo.1.log (the last)
    // up to portivo.KEEP.log (older ones deleted). HEADER is its first line. False, with the
    // reason in `error`, when the old files could not be moved (this run then appends to
    // portivo.log) or no file can be made (the console only).
    static bool OpenRotated(const std::string& folder, int keep, const std::string& header, std::string& error);
    // A run's file stops growing past this many bytes, with one line saying so (default 8 MiB).
    static void SetFileLimit(size_t bytes);
    // To the file only: for a message the caller has already shown on the console its own way.
    static void WriteToFile(LogLevel level, std::string_view message);

    // Extra sinks, e.g. a test capture. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects log lines while alive; for tests that check a message was (or was not) written.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool muteConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;                       // substring of any line
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    int CountLevel(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    std::vector<Line> lines;
    int sinkId;
    bool restoreConsole;
};

}  // namespace engine
