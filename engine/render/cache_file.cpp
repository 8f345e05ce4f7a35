/*
 * Hashes byte ranges, spells keys as file name parts and moves whole files between disk and
 * memory. What a file means, and whether its key and checksum fit, is left to the caller, which
 * gets a plain bool.
 */
#include "engine/render/cache_file.h"

#include "engine/core/log.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine::cache {

uint64_t Hash(const void* data, size_t n, uint64_t h) {
    constexpr uint64_t prime = 0x100000001b3ull;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    // memcpy lets the data sit at any alignment. The tail goes in bytewise: 20 bytes make two
    // words and four single steps.
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * prime;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * prime;
    return h;
}

std::string Hex(uint64_t key) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(key));
    return buf;
}

bool Read(const std::string& file, std::vector<uint8_t>& bytes) {
    // Opened at its end, so tellg gives the size.
    std::ifstream f(file, std::ios::binary | std::ios::ate);
    if (!f) return false;
    const std::streamoff size = f.tellg();
    if (size < 0) return false;
    bytes.resize(size_t(size));
    f.seekg(0);
    return bool(f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)));
}

bool Write(const std::string& file, const std::vector<uint8_t>& bytes, const char* what) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // The process id keeps two running games from writing into one temporary file.
    const std::string temp = file + ".tmp" + std::to_string(::getpid());
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushed before the rename, so a full disk shows up here and the old file stays.
        ok = bool(out.flush());
    }
    if (ok) {
        std::filesystem::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        Log::WarningF("[Renderer]: Cannot write the {} cache file {}; it is made again at the next start", what, file);
    }
    return ok;
}

}  // namespace engine::cache
