/*
 * Sends each message at or above the minimum level to stderr, to an optional file and to the
 * registered sinks, in that order. The settings, the open file and the sinks share one
 * process-wide state behind one mutex, which the Log functions take for themselves. That mutex is
 * not recursive, so none of them may be called with it held, and a sink must not log or add or
 * remove sinks. LogCapture is itself a sink that stores what it receives.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel minimum = LogLevel::Info;
    bool console = true;
    std::FILE* file = nullptr;
    // Bytes written since the file was opened; what an appended file already held is not counted.
    size_t fileBytes = 0;
    size_t fileLimit = size_t(8) << 20;
    bool fileFull = false;
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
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

// Five characters for each level, padded with a space where needed, so the messages line up in the
// file.
const char* FileTag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info ";
        case LogLevel::Warning: return "warn ";
        case LogLevel::Error: return "error";
    }
    return "";
}

// Called with the state locked.
void FileLine(LogState& s, const char* tag, std::string_view message) {
    if (!s.file || s.fileFull) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // The 40 covers what surrounds the message: 19 characters of date and time, 4 of milliseconds,
    // 5 of tag, two spaces and the newline make 31. Testing before the write keeps ordinary lines
    // within the limit; only the closing notice may pass it.
    if (s.fileBytes + message.size() + 40 > s.fileLimit) {
        // A run that logs without end (a fault repeating every frame) must not fill the disk.
        std::fprintf(s.file, "%s.%03d error the log has reached its limit of %zu bytes; later lines are not written\n", stamp,
                     millis, s.fileLimit);
        // Stays set until OpenFile runs again, so the notice is written once and raising the limit
        // does not resume writing.
        s.fileFull = true;
    } else {
        const int n = std::fprintf(s.file, "%s.%03d %s %.*s\n", stamp, millis, tag, static_cast<int>(message.size()), message.data());
        if (n > 0) s.fileBytes += size_t(n);
    }
    // Flushed line by line so that the last lines before a crash have left the process's buffer.
    std::fflush(s.file);
}

}  // namespace

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    if (name == "error") return LogLevel::Error;
    if (name == "warn" || name == "warning") return LogLevel::Warning;
    if (name == "info") return LogLevel::Info;
    if (name == "debug") return LogLevel::Debug;
    return std::nullopt;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warn";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // Worker threads (navigation builds) may log, so the sinks are guarded.
    std::lock_guard lock(s.mutex);
    // Relies on the values of LogLevel rising with severity.
    if (level < s.minimum) return;
    if (s.console) {
        std::fprintf(stderr, "%s%.*s\n", Tag(level), static_cast<int>(message.size()), message.data());
    }
    FileLine(s, FileTag(level), message);
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

void Log::WriteToFile(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (level >= s.minimum) FileLine(s, FileTag(level), message);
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
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.fileBytes = 0;
    s.fileFull = false;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

// With keep 3, portivo.3.log is deleted, then 2 becomes 3, 1 becomes 2 and portivo.log becomes
// portivo.1.log; with keep 0 the last log is just deleted. The text in error decides the result
// and is written only on failure, so it must be passed in empty.
bool Log::OpenRotated(const std::string& folder, int keep, const std::string& header, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir(folder);
    auto name = [&](int i) { return dir / (i == 0 ? std::string("portivo.log") : "portivo." + std::to_string(i) + ".log"); };
    std::error_code ec;
    fs::remove(name(keep), ec);
    // Highest number first, so that each file moves to a name already vacated.
    for (int i = keep - 1; i >= 0; --i) {
        if (!fs::exists(name(i), ec)) continue;
        fs::rename(name(i), name(i + 1), ec);
        if (ec) {
            error = fmt::format("cannot rename {} to {}: {}", name(i).string(), name(i + 1).string(), ec.message());
            // Appending beats losing this run's log or overwriting the last one.
            break;
        }
    }
    if (!OpenFile(name(0).string())) {
        error = fmt::format("cannot write {}: {}", name(0).string(), std::strerror(errno));
        return false;
    }
    // Locked only now because OpenFile takes the same mutex.
    std::lock_guard lock(State().mutex);
    FileLine(State(), FileTag(LogLevel::Info), header);
    return error.empty();
}

void Log::SetFileLimit(size_t bytes) {
    std::lock_guard lock(State().mutex);
    State().fileLimit = bytes;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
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
    if (muteConsole) {
        std::lock_guard lock(State().mutex);
        // True only if this capture is the one that turned the console off; a capture nested in a
        // muting one finds it off and leaves it off for the outer one.
        restoreConsole = State().console;
        State().console = false;
    }
    // The lock above has been released by now, as AddSink takes it too. The sink keeps a pointer
    // to this object, so the capture must stay at one address.
    sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Must come before the members go: once it returns, no thread can still be inside the sink
    // adding to lines.
    Log::RemoveSink(sinkId);
    if (restoreConsole) Log::SetConsoleEnabled(true);
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& l : lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts matching lines, not occurrences; an empty text matches every line.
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
