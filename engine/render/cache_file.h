#pragma once
// Files in the cache folder (Application::cachePath()): what the game can always make again, so
// a missing, damaged or foreign file only costs the time to make it. Each is named by a key and
// carries a checksum of its contents; readers check both and ignore a file that fails.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::cache {

// FNV-1a over 8-byte words, chained through SEED: quick enough for megabytes at start, and only
// guards against damage, not against a forger.
uint64_t Hash(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);
std::string Hex(uint64_t key);   // 16 lowercase hex digits

// The whole file; false when it cannot be read.
bool Read(const std::string& file, std::vector<uint8_t>& bytes);

// Writes BYTES to FILE through a temporary file beside it renamed over it (a reader never sees
// half a file), creating its folder. False, with a warning naming WHAT, when that fails.
bool Write(const std::string& file, const std::vector<uint8_t>& bytes, const char* what);

}  // namespace engine::cache
