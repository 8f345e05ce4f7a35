/*
 * Computes SHA-256 over input that arrives in pieces of any size. Update feeds whole 64-byte
 * blocks to Block, which mixes them into the eight state words, and keeps a shorter rest in the
 * buffer for the next call. Final sends the padding through Update as well, reads the digest from
 * the state and resets the object for the next message. The hex functions convert a digest to
 * lower-case text and back.
 */
#include "framework/save/sha256.h"

#include <cstring>

namespace Orvanta {
namespace {

constexpr std::array<uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31, since a shift by 32 is undefined; the callers here use 2 to 25.
constexpr uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Sha256::Sha256() {
    Reset();
}

void Sha256::Reset() {
    state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    buffered = 0;
    length = 0;
}

void Sha256::Block(const uint8_t* block) {
    std::array<uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        // Big-endian on any host: bytes 01 02 03 04 give 0x01020304. Widening to unsigned first
        // keeps a high byte shifted by 24 out of the sign bit.
        w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) | (uint32_t{block[4 * i + 2]} << 8) |
               uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        const uint32_t ch = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + ch + K[i] + w[i];
        const uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + maj;
        // Shifted from the end backwards, so that each variable is read before it is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old state, modulo 2^32, so the result depends on every earlier block as well.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void Sha256::Update(std::span<const uint8_t> bytes) {
    length += bytes.size();
    size_t at = 0;
    if (buffered > 0) {
        // Tops up the waiting block first: with 60 bytes buffered and 10 arriving, 4 complete the
        // block and the other 6 start the next one.
        const size_t take = std::min(bytes.size(), buffer.size() - buffered);
        std::memcpy(buffer.data() + buffered, bytes.data(), take);
        buffered += take;
        at = take;
        if (buffered < buffer.size()) return;
        Block(buffer.data());
        buffered = 0;
    }
    // Whole blocks are hashed straight from the input without a copy. Fewer than 64 bytes remain,
    // so the buffer is never left full between calls.
    for (; bytes.size() - at >= 64; at += 64) Block(bytes.data() + at);
    if (at < bytes.size()) {
        std::memcpy(buffer.data(), bytes.data() + at, bytes.size() - at);
        buffered = bytes.size() - at;
    }
}

void Sha256::Update(std::string_view text) {
    Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Sha256::Digest Sha256::Final() {
    // Taken before the padding, which Update also adds to the length.
    const uint64_t bits = length * 8;
    const uint8_t one = 0x80;
    Update(std::span<const uint8_t>(&one, 1));
    const uint8_t zero[64] = {};
    // Fills up to byte 56 of a block, leaving 8 for the length. A 3-byte message has 4 buffered
    // with the marker and needs 52 zeros; a 60-byte one has 61, too many for this block, so 59
    // zeros run on into the next.
    const size_t pad = (buffered <= 56 ? 56 : 120) - buffered;
    Update(std::span<const uint8_t>(zero, pad));
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    // Completes the last block, so the state is final before it is read below.
    Update(std::span<const uint8_t>(tail, 8));
    Digest out{};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(state[i] >> (24 - 8 * k));
    }
    Reset();
    return out;
}

Sha256::Digest Sha256::Hash(std::span<const uint8_t> bytes) {
    Sha256 h;
    h.Update(bytes);
    return h.Final();
}

std::string Sha256::ToHex(const Digest& digest) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (uint8_t b : digest) {
        hex.push_back(DIGITS[b >> 4]);
        hex.push_back(DIGITS[b & 15]);
    }
    return hex;
}

std::optional<Sha256::Digest> Sha256::FromHex(std::string_view hex) {
    // Exactly 64 digits of either case are accepted; a prefix, a space or a line end makes the
    // result empty.
    if (hex.size() != 64) return std::nullopt;
    Digest out{};
    for (size_t i = 0; i < 32; ++i) {
        const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

}  // namespace Orvanta
