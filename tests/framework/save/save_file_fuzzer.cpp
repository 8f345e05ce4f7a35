// libFuzzer target for what a start finds in the data folder (built and run by scripts/fuzz.sh):
// any save, backup and checksum files. Checks the promises of the file service:
//   - a load never crashes, and never starts fresh while the save or the backup decodes;
//   - whatever it loaded is on disk as `save` afterwards, and the next start loads the same
//     without an error; when it started fresh, so does the next start.
//
// Input: [flags:1][save length:2, little-endian][save][checksum length:1][checksum text][backup]
//   flags bit 0/1: a save / a backup exists; bits 2-3 and 4-5, for the save and the backup:
//   0 no checksum file, 1 its correct checksum, 2 the correct one left pending in NAME.sum.tmp
//   with the checksum text in NAME.sum, 3 the checksum text as NAME.sum.

#include "framework/save/save_codec.h"
#include "framework/save/serializer.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Orvanta;

std::filesystem::path folder;

void Put(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutText(const std::filesystem::path& file, const std::string& text) {
    Put(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void PutWithSum(const std::string& name, std::span<const uint8_t> bytes, int mode, const std::string& sumText) {
    const std::filesystem::path file = folder / name;
    Put(file, bytes);
    const std::string line = Serializer::SumLine(file.string(), bytes);
    if (mode == 1) PutText(folder / (name + ".sum"), line);
    if (mode == 2) PutText(folder / (name + ".sum.tmp"), line);
    if (mode >= 2) PutText(folder / (name + ".sum"), sumText);
}

bool Decodes(std::span<const uint8_t> bytes) {
    GlobalSave g;
    std::string error;
    return DecodeGlobalSave(bytes, g, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    folder = std::filesystem::path(base) / ("portivo-save-file-fuzzer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::Application::SetPersistentDataPathOverride(folder.string());
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::Log::SetConsoleEnabled(false);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    const size_t saveLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const std::span<const uint8_t> save(data + 3, saveLength);
    size_t at = 3 + saveLength;
    const size_t sumLength = at < size ? std::min<size_t>(data[at], size - at - 1) : 0;
    const std::string sumText = at < size ? std::string(reinterpret_cast<const char*>(data + at + 1), sumLength) : "";
    at = std::min(size, at + 1 + sumLength);
    const std::span<const uint8_t> backup(data + at, size - at);

    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
    const bool hasSave = flags & 1, hasBackup = flags & 2;
    if (hasSave) PutWithSum("save", save, (flags >> 2) & 3, sumText);
    if (hasBackup) PutWithSum("save.bak", backup, (flags >> 4) & 3, sumText);

    const std::vector<uint8_t> fresh = EncodeGlobalSave(GlobalSave{});
    const std::vector<uint8_t> first = EncodeGlobalSave(Serializer::Deserialize<GlobalSave>("save"));
    const bool kept = std::filesystem::exists(folder / "save");
    if (!kept && first != fresh) std::abort();  // loaded something and did not write it back
    if ((hasSave && Decodes(save)) || (hasBackup && Decodes(backup))) {
        if (!kept) std::abort();  // a fresh start while a copy decodes
    }

    engine::LogCapture log;
    const std::vector<uint8_t> second = EncodeGlobalSave(Serializer::Deserialize<GlobalSave>("save"));
    if (second != first) std::abort();
    if (kept && log.CountLevel(engine::LogLevel::Error) != 0) std::abort();
    return 0;
}
