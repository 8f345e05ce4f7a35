// The WAVs in assets/sounds/ are generated; running the generator again must give the same bytes,
// or the committed files and their recipe have drifted apart.

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(GeneratedSounds, MatchWhatTheGeneratorMakes) {
#ifndef PORTIVO_SOUNDGEN
    GTEST_SKIP() << "the sound generator is not part of this build";
#else
    fs::path out = fs::path(PORTIVO_BINARY_DIR) / "test-tmp" / ("soundgen-" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::string command = std::string("\"") + PORTIVO_SOUNDGEN + "\" \"" + out.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"button.wav", "coin.wav", "cargo.wav", "purchase.wav"}) {
        std::string made = Bytes(out / name);
        ASSERT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == Bytes(fs::path(PORTIVO_ASSETS_DIR) / "sounds" / name)) << name << " differs from its recipe";
    }
#endif
}

}  // namespace
