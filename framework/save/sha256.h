#pragma once
// SHA-256 (FIPS 180-4), for the checksum files written beside the saves. Small and self-contained:
// the saves are a few kilobytes, so speed is not a concern.
//
//   Sha256 h;  h.Update(part1);  h.Update(part2);  Sha256::Digest d = h.Final();
//   std::string hex = Sha256::ToHex(Sha256::Hash(bytes));

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Orvanta {

class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view text);
    // The digest of everything given so far; the object starts over afterwards.
    Digest Final();

    static Digest Hash(std::span<const uint8_t> bytes);
    // 64 lowercase hexadecimal digits.
    static std::string ToHex(const Digest& digest);
    // The digest spelled by exactly 64 hexadecimal digits (either case), or nothing.
    static std::optional<Digest> FromHex(std::string_view hex);

private:
    void Reset();
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state{};
    std::array<uint8_t, 64> buffer{};
    size_t buffered = 0;
    uint64_t length = 0;  // bytes given so far
};

}  // namespace Orvanta
