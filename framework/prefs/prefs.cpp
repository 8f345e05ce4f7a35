/*
 * Keeps the game's settings in memory as JSON and saves them to one file. Reads go through
 * Effective, which looks at the run's overrides, then the stored values, then the defaults. InitAt
 * loads the file through Parse and moves an unusable one aside; Store changes a value and counts
 * the change, and Tick or Flush writes it out. A failed write ends saving until the settings are
 * loaded again or reset, while reads and changes go on in memory. Nothing locks the shared State,
 * so calls must not overlap between threads.
 */
#include "framework/prefs/prefs.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Orvanta {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct State {
    std::string folder;
    bool initialised = false;
    json stored = json::object();     // what the file holds (and will hold)
    json overrides = json::object();  // the command line's, for this run only
    // Compared with written: when the two differ, there is something to save.
    unsigned changes = 0;             // bumped by every stored change
    unsigned written = 0;             // `changes` at the last good write
    unsigned seenChange = 0;          // the change Tick last timed
    // Negative until Tick has timed a change.
    double seenAt = -1;
    // Turned off by the first write problem, which stops later attempts.
    bool writable = true;
    bool readReported = false;
    bool writeReported = false;
    // The last message reported, for reading or writing.
    std::string problem;
};

// Built on first call, so it is ready even for code that runs during static initialisation.
State& S() {
    static State state;
    return state;
}

// Call it straight after the failing call, before anything else can change errno.
std::string Errno(const char* what, const std::string& path) {
    return fmt::format("{} {}: {}", what, path, std::strerror(errno));
}

// An empty path stays empty rather than turning into the root folder.
std::string WithSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

std::string Describe(const json& v) {
    std::string s = v.dump();
    // Text over 40 characters is cut to 37 plus "...", which makes 40 again.
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Three decimals are all a slider needs, and the file stays readable.
double Tidy(double v) { return std::round(v * 1000.0) / 1000.0; }

// Speaks once; later read problems are neither logged nor kept in problem.
void ReportRead(const std::string& message) {
    State& s = S();
    if (s.readReported) return;
    s.readReported = true;
    s.problem = message;
    engine::Log::Error("[Prefs]: " + message);
    std::fprintf(stderr, "portivo: %s\n", message.c_str());
}

void ReportWrite(const std::string& message) {
    State& s = S();
    // Set before the once-only test, so a failure after a reload still stops saving even though it
    // is not reported again.
    s.writable = false;
    if (s.writeReported) return;
    s.writeReported = true;
    s.problem = message;
    engine::Log::Error("[Prefs]: " + message);
    std::fprintf(stderr, "portivo: %s\n", message.c_str());
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    // Fields of fixed width from year to second, so sorting by text is sorting by time. KeepAside
    // relies on this.
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Moves a file the game cannot read out of the way, keeping the newest few for the player.
std::string KeepAside(const std::string& path) {
    std::string aside = path + ".unreadable." + UtcStamp();
    std::error_code ec;
    // A second file set aside within the same second gets "-2", then "-3", instead of replacing
    // the first.
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".unreadable." + UtcStamp() + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        engine::Log::WarningF("[Prefs]: {}", Errno("cannot move aside", path));
        // The empty result tells InitAt that the file is still in its old place.
        return {};
    }
    std::vector<std::string> kept;
    const std::string prefix = fs::path(path).filename().string() + ".unreadable.";
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path(), ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) kept.push_back(e.path().string());
    // The names share a prefix, so the stamps decide the order and the oldest come first.
    std::sort(kept.begin(), kept.end());
    // Written as a sum because size() is unsigned and a subtraction would wrap when there are few
    // files. With 5 files and a limit of 3, indexes 0 and 1 are removed; with 2 files, none.
    for (size_t i = 0; i + Prefs::KEPT_UNREADABLE < kept.size(); ++i) fs::remove(kept[i], ec);
    return aside;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the whole new one. On failure the old file is untouched, provided the
// rename did not happen, and error tells which step failed.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    // O_TRUNC drops what an interrupted earlier write may have left in the temporary file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno("cannot create", temp);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        // write may take only part of the data, so done moves on and the loop sends the rest. An
        // interrupted call is simply repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, or the loop could spin without progress.
        if (n <= 0) {
            error = Errno("cannot write", temp);
            ok = false;
        } else {
            done += size_t(n);
        }
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an empty or partial file.
    if (ok && ::fsync(fd) != 0) {
        error = Errno("cannot flush", temp);
        ok = false;
    }
    // Closed even after an earlier failure, to free the descriptor, but then the first error
    // message is kept.
    if (::close(fd) != 0 && ok) {
        error = Errno("cannot close", temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = Errno("cannot rename", temp);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is.
    int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is no failure: the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ordered_json keeps insertion order: format and version first, then the settings in the order of
// Definitions, then unknown keys. Settings never changed are written with their default, so after
// the next load they count as stored values.
std::string Serialise(const json& stored) {
    nlohmann::ordered_json out;
    out["format"] = Prefs::FORMAT;
    out["version"] = Prefs::VERSION;
    for (const PrefDefinition& d : Prefs::Definitions()) {
        auto it = stored.find(std::string(d.key));
        out[std::string(d.key)] = it != stored.end() ? *it : d.defaultValue;
    }
    // Keys this code does not know came from the file or a setter, and are kept so that saving
    // does not lose them.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!Prefs::Find(it.key())) out[it.key()] = *it;
    return out.dump(2) + "\n";
}

bool WriteNow() {
    State& s = S();
    // Before InitAt there is no folder to write to.
    if (!s.initialised) return false;
    if (!s.writable) return false;
    std::string error;
    if (!engine::Application::EnsureDirectory(s.folder)) {
        ReportWrite(fmt::format(
            "settings cannot be saved in {}: the folder cannot be created; changes last until the game quits", s.folder));
        return false;
    }
    if (!WriteAtomically(s.folder + Prefs::FILE_NAME, Serialise(s.stored), error)) {
        ReportWrite(fmt::format("settings cannot be saved ({}); changes last until the game quits", error));
        return false;
    }
    // Only a good write marks the changes as saved.
    s.written = s.changes;
    return true;
}

}  // namespace

engine::Event<std::string_view> Prefs::OnPrefChanged;

bool IsVSyncName(std::string_view s) { return s == "off" || s == "on" || s == "adaptive"; }

// Accepts an empty text, or two or three small letters with an optional "-" and two capitals.
// "en", "fil" and "pt-BR" pass; "e", "EN", "pt-br" and "zh-Hans" do not.
bool IsLanguageCode(std::string_view s) {
    if (s.empty()) return true;
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    size_t i = 0;
    while (i < s.size() && lower(s[i])) ++i;
    if (i < 2 || i > 3) return false;
    if (i == s.size()) return true;
    // For "pt-BR" i is 2 and the size 5, so 5 - 2 - 1 leaves the two letters wanted.
    if (s[i] != '-' || s.size() - i - 1 != 2) return false;
    return upper(s[i + 1]) && upper(s[i + 2]);
}

const std::vector<PrefDefinition>& Prefs::Definitions() {
    // The order here is the order in the file. A null default, as for the window position, means
    // "not set". The vector is never changed, so pointers that Find and Effective return into it
    // stay valid.
    static const std::vector<PrefDefinition> defs = {
        {MUSIC_VOLUME, PrefType::Float, 1.0, 0.0, 1.0},
        {EFFECTS_VOLUME, PrefType::Float, 1.0, 0.0, 1.0},
        {MUTE, PrefType::Bool, false},
        {VIBRATION, PrefType::Bool, true},
        {FULLSCREEN, PrefType::Bool, false},
        {WINDOW_WIDTH, PrefType::Int, 1280, 64, 16384},
        {WINDOW_HEIGHT, PrefType::Int, 720, 64, 16384},
        {WINDOW_X, PrefType::Int, nullptr, -16384, 16384},
        {WINDOW_Y, PrefType::Int, nullptr, -16384, 16384},
        {VSYNC, PrefType::String, "adaptive", 0, 0, &IsVSyncName},
        {FRAME_CAP, PrefType::Int, 0, 0, 1000},
        {UI_SCALE, PrefType::Float, 1.0, 0.5, 4.0},
        {LANGUAGE, PrefType::String, "", 0, 0, &IsLanguageCode},
    };
    return defs;
}

const PrefDefinition* Prefs::Find(std::string_view key) {
    for (const PrefDefinition& d : Definitions())
        if (d.key == key) return &d;
    return nullptr;
}

// Checks a value from the file against its definition. Returns the value to store, or nothing with
// the reason in why, worded to follow the value in a message. Out-of-range numbers are refused
// here, whereas the setters pull them in.
std::optional<json> Prefs::Checked(const PrefDefinition& d, const json& v, std::string& why) {
    auto range = [&] { return fmt::format("{:g}..{:g}", d.minValue, d.maxValue); };
    switch (d.type) {
        case PrefType::Bool:
            if (v.is_boolean()) return v;
            why = "is not true or false";
            return std::nullopt;
        case PrefType::Int: {
            // Null is a proper value only for settings whose default is null.
            if (v.is_null() && d.defaultValue.is_null()) return v;
            if (!v.is_number()) {
                why = "is not a whole number";
                return std::nullopt;
            }
            // Read as a double so that 1280.0 is accepted as 1280, while 1280.5 is refused.
            const double x = v.get<double>();
            if (!std::isfinite(x) || x != std::floor(x)) {
                why = "is not a whole number";
                return std::nullopt;
            }
            // The range is tested before the cast, because casting a double that does not fit an
            // int is undefined.
            if (x < d.minValue || x > d.maxValue) {
                why = "is out of range " + range();
                return std::nullopt;
            }
            return json(static_cast<int>(x));
        }
        case PrefType::Float: {
            if (!v.is_number() || !std::isfinite(v.get<double>())) {
                why = "is not a number";
                return std::nullopt;
            }
            const double x = v.get<double>();
            if (x < d.minValue || x > d.maxValue) {
                why = "is out of range " + range();
                return std::nullopt;
            }
            return json(x);
        }
        case PrefType::String:
            if (!v.is_string()) {
                why = "is not text";
                return std::nullopt;
            }
            // A definition without isValid takes any text.
            if (d.isValid && !d.isValid(v.get_ref<const std::string&>())) {
                why = "is not one of the accepted values";
                return std::nullopt;
            }
            return v;
    }
    return std::nullopt;
}

// Works on the text alone and leaves State untouched. Damaged means the text is too large or not
// JSON; Foreign means it is JSON, but not a settings file of this version.
PrefsReadResult Prefs::Parse(std::string_view text) {
    PrefsReadResult r;
    if (text.size() > MAX_FILE_SIZE) {
        r.status = PrefsReadResult::Status::Damaged;
        r.problem = fmt::format("is larger than {} KB", MAX_FILE_SIZE / 1024);
        return r;
    }
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        r.status = PrefsReadResult::Status::Damaged;
        r.problem = fmt::format("is not valid JSON (at byte {})", e.byte);
        return r;
    } catch (const std::exception&) {
        r.status = PrefsReadResult::Status::Damaged;
        r.problem = "is not valid JSON";
        return r;
    }
    if (!doc.is_object()) {
        r.status = PrefsReadResult::Status::Foreign;
        r.problem = "is not a settings file (it holds no settings object)";
        return r;
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != FORMAT) {
        r.status = PrefsReadResult::Status::Foreign;
        r.problem = fmt::format("is not a Portivo settings file (no \"format\": \"{}\")", FORMAT);
        return r;
    }
    auto version = doc.find("version");
    // Only an integer equal to VERSION passes; text or a number with a decimal point is refused.
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() != VERSION) {
        r.status = PrefsReadResult::Status::Foreign;
        r.problem = fmt::format("was written by another version of the game (version {})",
                                version == doc.end() ? std::string("missing") : Describe(*version));
        return r;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "format" || it.key() == "version") continue;
        const PrefDefinition* d = Find(it.key());
        if (!d) {
            // Unknown keys are carried along unchecked, so the next save can write them back.
            r.values[it.key()] = *it;
            continue;
        }
        std::string why;
        // One bad value costs only that setting: it is left out of values, and Effective then
        // finds the default.
        if (auto v = Checked(*d, *it, why))
            r.values[it.key()] = *v;
        else
            r.warnings.push_back(
                fmt::format("{}: {} {}; the default {} is used", it.key(), Describe(*it), why, d->defaultValue.dump()));
    }
    return r;
}

// Loads once; later calls only report whether saving works.
bool Prefs::Init() {
    if (S().initialised) return S().writable;
    return InitAt(engine::Application::configPath());
}

// Starts over from the given folder, dropping overrides and unsaved changes. False means that
// changes cannot be saved; the settings can still be used for this run.
bool Prefs::InitAt(const std::string& folderIn) {
    // Copied out first, because the assignment below wipes the whole State.
    const bool reportedRead = S().readReported, reportedWrite = S().writeReported;
    const std::string problem = S().problem;
    S() = State{};
    State& s = S();
    // The once-only reports stay once per run, whatever is reloaded.
    s.readReported = reportedRead;
    s.writeReported = reportedWrite;
    s.problem = problem;
    s.folder = WithSlash(folderIn);
    s.initialised = true;
    const std::string path = s.folder + FILE_NAME;

    std::error_code ec;
    bool replace = false;
    // A missing file is normal: the defaults apply and nothing is written until something changes.
    if (fs::exists(path, ec)) {
        std::string text;
        std::string fault;
        // The size is asked only of a regular file; a folder of that name is caught by the next
        // test.
        const auto size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
        if (!fs::is_regular_file(path, ec)) {
            fault = "is not a file";
        } else if (ec || size > MAX_FILE_SIZE) {
            fault = ec ? "cannot be read: " + ec.message() : fmt::format("is larger than {} KB", MAX_FILE_SIZE / 1024);
        } else {
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // A file that could not be opened leaves the stream failed but not at its end, so it
            // is caught here.
            if (!in.good() && !in.eof()) fault = "cannot be read";
        }
        PrefsReadResult r;
        if (fault.empty()) r = Parse(text);
        if (!fault.empty() || r.status != PrefsReadResult::Status::Ok) {
            const std::string what = fault.empty() ? r.problem : fault;
            // Anything but a regular file is left where it is.
            const std::string aside = fs::is_regular_file(path, ec) ? KeepAside(path) : std::string();
            ReportRead(aside.empty()
                           ? fmt::format("the settings file {} {}; the default settings are used", path, what)
                           : fmt::format("the settings file {} {}; it is kept as {} and the default settings are used", path,
                                         what, aside));
            // A new file is written at once only if the old one was moved away, so loading never
            // overwrites a file that could not be kept.
            replace = !aside.empty();
        } else {
            s.stored = std::move(r.values);
            for (const std::string& w : r.warnings) engine::Log::Warning("[Prefs]: " + w);
        }
    }

    if (!engine::Application::EnsureDirectory(s.folder)) {
        ReportWrite(fmt::format(
            "settings cannot be saved in {}: the folder cannot be created; changes last until the game quits", s.folder));
    } else if (::access(s.folder.c_str(), W_OK) != 0) {
        ReportWrite(fmt::format("settings cannot be saved in {}: {}; changes last until the game quits", s.folder,
                                std::strerror(errno)));
    } else if (replace) {
        WriteNow();
    }
    return s.writable;
}

bool Prefs::IsInitialised() { return S().initialised; }

// Drops everything without saving, unsaved changes and listeners included. The once-only reports
// may then appear again.
void Prefs::Reset() {
    S() = State{};
    OnPrefChanged.Clear();
}

// Returns a pointer into State or the definitions, so it holds only until that entry changes. Null
// means the key is unknown and has no value; an unset window position gives a pointer to a JSON
// null instead.
const json* Prefs::Effective(std::string_view key) {
    State& s = S();
    const std::string k(key);
    if (auto it = s.overrides.find(k); it != s.overrides.end()) return &*it;
    if (auto it = s.stored.find(k); it != s.stored.end()) return &*it;
    if (const PrefDefinition* d = Find(key)) return &d->defaultValue;
    return nullptr;
}

bool Prefs::GetBool(std::string_view key, bool fallback) {
    const json* v = Effective(key);
    // The fallback serves keys without a value and values of another type.
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

int Prefs::GetInt(std::string_view key, int fallback) {
    const json* v = Effective(key);
    if (!v || !v->is_number()) return fallback;
    const double x = v->get<double>();
    // The limit keeps the cast inside the range of int. A fraction, possible for an unknown key,
    // is cut: 2.9 gives 2.
    return std::isfinite(x) && std::abs(x) < 2e9 ? static_cast<int>(x) : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) {
    const json* v = Effective(key);
    return v && v->is_number() ? static_cast<float>(v->get<double>()) : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    const json* v = Effective(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

// Lets a caller tell an unset window position from position 0.
std::optional<int> Prefs::GetOptionalInt(std::string_view key) {
    const json* v = Effective(key);
    if (!v || !v->is_number()) return std::nullopt;
    return GetInt(key);
}

// Setting a value ends its override, so the player's choice takes effect at once. With false
// stored and true overridden, storing false erases the override and fires the event, but leaves
// the change count alone as the file already holds false.
void Prefs::Store(std::string_view key, json value) {
    State& s = S();
    const json* before = Effective(key);
    // A copy, because the pointer may lead into the override erased below.
    const json old = before ? *before : json();
    const std::string k(key);
    s.overrides.erase(k);
    auto it = s.stored.find(k);
    // A key not stored yet counts as a change even when the value equals its default; the event
    // then stays silent.
    if (it == s.stored.end() || *it != value) {
        s.stored[k] = std::move(value);
        ++s.changes;
    }
    const json* now = Effective(key);
    if (!now || *now != old) OnPrefChanged.Invoke(key);
}

// Leaves stored and changes alone, so an override never reaches the file.
void Prefs::Override(std::string_view key, json value) {
    const json* before = Effective(key);
    const json old = before ? *before : json();
    S().overrides[std::string(key)] = std::move(value);
    if (*Effective(key) != old) OnPrefChanged.Invoke(key);
}

namespace {
// A player's number out of range is pulled in, not refused: a slider cannot overshoot.
double Clamp(std::string_view key, double v) {
    // Other types and unknown keys pass through unchanged. A window width of 20 becomes 64, and a
    // volume of 1.2 becomes 1.0.
    if (const PrefDefinition* d = Prefs::Find(key); d && (d->type == PrefType::Int || d->type == PrefType::Float))
        return std::clamp(v, d->minValue, d->maxValue);
    return v;
}
bool StringAccepted(std::string_view key, std::string_view v) {
    const PrefDefinition* d = Prefs::Find(key);
    if (d && d->type == PrefType::String && d->isValid && !d->isValid(v)) {
        engine::Log::WarningF("[Prefs]: {}: \"{}\" is not one of the accepted values; unchanged", key, v);
        return false;
    }
    return true;
}
}  // namespace

void Prefs::SetBool(std::string_view key, bool value) { Store(key, value); }
void Prefs::SetInt(std::string_view key, int value) { Store(key, static_cast<int>(Clamp(key, value))); }
void Prefs::SetFloat(std::string_view key, float value) {
    // NaN would pass through the clamp, and JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) return;
    // Rounding after widening to double also removes float noise: 0.7f, about 0.69999999, is
    // stored as 0.7.
    Store(key, Tidy(Clamp(key, value)));
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    // Refused text changes nothing, so an existing override stays as well.
    if (StringAccepted(key, value)) Store(key, std::string(value));
}

void Prefs::OverrideBool(std::string_view key, bool value) { Override(key, value); }
void Prefs::OverrideInt(std::string_view key, int value) { Override(key, static_cast<int>(Clamp(key, value))); }
void Prefs::OverrideFloat(std::string_view key, float value) {
    if (std::isfinite(value)) Override(key, Tidy(Clamp(key, value)));
}
void Prefs::OverrideString(std::string_view key, std::string_view value) {
    if (StringAccepted(key, value)) Override(key, std::string(value));
}

bool Prefs::IsOverridden(std::string_view key) { return S().overrides.contains(std::string(key)); }

// Saves once the settings have rested for SAVE_DELAY, so dragging a slider leads to one write
// instead of many. now must be in the same unit as SAVE_DELAY and must not run backwards.
void Prefs::Tick(double now) {
    State& s = S();
    if (s.changes == s.written || !s.writable) return;
    // Each new change restarts the wait: one seen at 10.0 and another at 10.3 are saved together,
    // counting from 10.3.
    if (s.seenChange != s.changes || s.seenAt < 0) {
        s.seenChange = s.changes;
        s.seenAt = now;
        return;
    }
    if (now - s.seenAt >= SAVE_DELAY) WriteNow();
}

// Saves without waiting. Call it before quitting, since changes still inside the delay are
// otherwise lost. True also when there was nothing to save.
bool Prefs::Flush() {
    State& s = S();
    if (s.changes == s.written) return true;
    return WriteNow();
}

// Stays true after a failed write, as the changes are still only in memory.
bool Prefs::HasPendingChanges() { return S().changes != S().written; }

std::string Prefs::FolderPath() { return S().initialised ? S().folder : engine::Application::configPath(); }

std::string Prefs::FilePath() { return FolderPath() + FILE_NAME; }

bool Prefs::IsWritable() { return S().writable; }

const std::string& Prefs::LastProblem() { return S().problem; }

}  // namespace Orvanta
