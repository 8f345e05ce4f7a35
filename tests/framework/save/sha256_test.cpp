// SHA-256 against the standard test vectors (FIPS 180-4 examples and the NIST set).

#include "framework/save/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvanta::Sha256;

// Hashes the whole text in one Update and returns lower-case hex, as the expected digests are
// written.
std::string HexOf(std::string_view text) {
    Sha256 h;
    h.Update(text);
    return Sha256::ToHex(h.Final());
}

TEST(Sha256Test, StandardVectors) {
    struct Case {
        // A std::string rather than a literal, so that long inputs can be built by repeating a
        // character.
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Padding edges: 55 bytes fit one block with the length, 56 do not, 64 is a whole block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexOf(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
    std::vector<uint8_t> bytes(300);
    // The values wrap at 256 and, as 7 is odd, repeat only after 256 bytes, so lost or swapped
    // bytes change the digest: index 36 gives 255, index 37 gives 6.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    const auto whole = Sha256::Hash(bytes);
    // Cuts next to the 64-byte block edge, at the 55-byte padding edge and after two whole blocks.
    // 0 and 300 make one of the pieces empty.
    for (size_t cut : {0u, 1u, 55u, 63u, 64u, 65u, 128u, 299u, 300u}) {
        Sha256 h;
        h.Update(std::span(bytes).first(cut));
        h.Update(std::span(bytes).subspan(cut));
        EXPECT_EQ(h.Final(), whole) << cut;
    }
    // Final starts over.
    Sha256 h;
    h.Update(std::string_view("junk"));
    (void)h.Final();
    // The same object is used again without a reset; if "junk" were still in its state, the digest
    // would differ from whole.
    h.Update(bytes);
    EXPECT_EQ(h.Final(), whole);
}

TEST(Sha256Test, HexRoundTripAndRejects) {
    const auto d = Sha256::Hash(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(Sha256::FromHex(Sha256::ToHex(d)), d);
    std::string upper = Sha256::ToHex(d);
    // toupper is undefined for negative values, which a plain char can have, hence the cast.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Sha256::FromHex(upper), d);
    // Three ways to be rejected: 63 digits, the full 64 characters with one that is not a hex
    // digit, and no text at all.
    EXPECT_FALSE(Sha256::FromHex(Sha256::ToHex(d).substr(1)));
    EXPECT_FALSE(Sha256::FromHex(std::string(63, '0') + "g"));
    EXPECT_FALSE(Sha256::FromHex(""));
}

}  // namespace
