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
    // Every committed sound has a recipe, and every recipe's output is what is committed.
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(PORTIVO_ASSETS_DIR) / "sounds")) {
        if (entry.path().extension() != ".wav") continue;
        const std::string name = entry.path().filename().string();
        std::string made = Bytes(out / name);
        ASSERT_FALSE(made.empty()) << name << " has no recipe";
        EXPECT_TRUE(made == Bytes(entry.path())) << name << " differs from its recipe";
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(std::distance(fs::directory_iterator(out), fs::directory_iterator())));
    EXPECT_GE(compared, 18);
#endif
}

}  // namespace
