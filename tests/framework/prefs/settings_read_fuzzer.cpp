// libFuzzer target for the settings file (built and run by scripts/fuzz.sh): whatever
// settings.json holds, a start
//   - never crashes and gives every known key a value of its type within its range;
//   - leaves a settings.json that the next start reads without a report, to the same values
//     (a file it could not use is replaced by the defaults);
//   - reads the same values again from a file it found usable.

#include "framework/prefs/prefs.h"

#include "engine/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Orvanta;

std::filesystem::path folder;
int quiet = -1;

// The player's one line about a bad file goes to stderr; the fuzzer's own reports must not.
void Start(const std::filesystem::path& dir) {
    Prefs::Reset();
    fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(quiet, 2);
    Prefs::InitAt(dir.string());
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
}

nlohmann::json Snapshot() {
    nlohmann::json out = nlohmann::json::object();
    for (const PrefDefinition& d : Prefs::Definitions()) {
        const std::string key(d.key);
        switch (d.type) {
            case PrefType::Bool:
                out[key] = Prefs::GetBool(d.key);
                break;
            case PrefType::Int: {
                auto v = Prefs::GetOptionalInt(d.key);
                if (!v) {
                    if (!d.defaultValue.is_null()) std::abort();  // only a nullable key may be unset
                    out[key] = nullptr;
                    break;
                }
                if (*v < d.minValue || *v > d.maxValue) std::abort();
                out[key] = *v;
                break;
            }
            case PrefType::Float: {
                const float v = Prefs::GetFloat(d.key, -1e30f);
                if (!(v >= float(d.minValue) && v <= float(d.maxValue))) std::abort();
                out[key] = v;
                break;
            }
            case PrefType::String: {
                const std::string v = Prefs::GetString(d.key, "\x01");
                if (d.isValid && !d.isValid(v)) std::abort();
                out[key] = v;
                break;
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    folder = std::filesystem::path(base) / ("portivo-settings-fuzzer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Log::SetConsoleEnabled(false);
    quiet = ::open("/dev/null", O_WRONLY);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder / Prefs::FILE_NAME, std::ios::binary) << text;

    const bool usable = Prefs::Parse(text).status == PrefsReadResult::Status::Ok;
    Start(folder);
    if (usable != Prefs::LastProblem().empty()) std::abort();
    const nlohmann::json first = Snapshot();

    // What the start left on disk reads cleanly, to the same values.
    Start(folder);
    if (!Prefs::LastProblem().empty()) std::abort();
    if (Snapshot() != first) std::abort();

    // A change is written and read back as it was, unknown keys and all.
    Prefs::SetFloat(Prefs::MUSIC_VOLUME, Prefs::GetFloat(Prefs::MUSIC_VOLUME) * 0.5f);
    if (!Prefs::Flush()) std::abort();
    const nlohmann::json written = Snapshot();
    Start(folder);
    if (!Prefs::LastProblem().empty() || Snapshot() != written) std::abort();
    return 0;
}
