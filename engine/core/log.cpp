/*
 * Sends log lines to stderr, an optional file and registered sinks, all held in one process-wide
 * state behind a single mutex. Sinks run while that mutex is held, and it is not recursive, so a
 * sink must not call back into Log. LogCapture builds on this by registering a sink that stores
 * lines until its destructor removes it.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel minimum = LogLevel::Info;
    bool console = true;
    std::FILE* file = nullptr;
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
    // Built on first use, so other static initialisers can log; the language makes this
    // initialisation thread-safe.
    static LogState state;
    return state;
}

const char* Tag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug: ";
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // Worker threads (navigation builds) may log, so the sinks are guarded.
    std::lock_guard lock(s.mutex);
    // Levels compare by value: with a minimum of Warning (2), Info (1) is dropped and Error (3)
    // passes.
    if (level < s.minimum) return;
    if (s.console) {
        // A string_view need not be zero-terminated, so its length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", Tag(level), static_cast<int>(message.size()), message.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", Tag(level), static_cast<int>(message.size()), message.data());
        // Flushing each line keeps what was logged on record if the program then crashes.
        std::fflush(s.file);
    }
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

LogLevel Log::MinimumLevel() {
    std::lock_guard lock(State().mutex);
    return State().minimum;
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

bool Log::OpenFile(const std::string& path) {
    std::lock_guard lock(State().mutex);
    LogState& s = State();
    // The old file is closed before the new one is tried, so a failed open leaves file logging
    // off.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    // Ids count up and are not reused, so removing a stale id cannot hit a newer sink.
    int id = State().nextSinkId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

LogCapture::LogCapture(bool muteConsole) : restoreConsole(false) {
    // This block must release the lock before AddSink takes it, or the constructor would deadlock.
    if (muteConsole) {
        std::lock_guard lock(State().mutex);
        // If the console was already muted this stays false, so a nested capture does not switch
        // it back on when it ends.
        restoreConsole = State().console;
        State().console = false;
    }
    sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        // The view may refer to a temporary formatted string, so the text is copied.
        lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
    if (restoreConsole) Log::SetConsoleEnabled(true);
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& l : lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text matches
// every line.
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::CountLevel(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines)
        if (l.level == level) ++n;
    return n;
}

}  // namespace engine
