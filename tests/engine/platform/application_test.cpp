#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using engine::Application;

namespace {

// A scratch tree with a good data folder, one without scenes/ and a plain file; $PORTIVO_ASSETS
// and the override are put back afterwards.
class AssetsLookup : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("portivo-assets-lookup-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "good" / "data");
        fs::create_directories(root / "good" / "scenes");
        fs::create_directories(root / "half" / "data");
        std::FILE* f = std::fopen((root / "file").c_str(), "w");
        std::fclose(f);
        if (const char* v = std::getenv("PORTIVO_ASSETS")) savedEnv = v;
    }
    void TearDown() override {
        if (savedEnv) ::setenv("PORTIVO_ASSETS", savedEnv->c_str(), 1);
        else ::unsetenv("PORTIVO_ASSETS");
        Application::SetAssetsPathOverride("");
        fs::remove_all(root);
    }
    std::string At(const std::string& name) const { return name.empty() ? "" : (root / name).string(); }

    fs::path root;
    std::optional<std::string> savedEnv;
};

TEST_F(AssetsLookup, NamedPlacesAreUsedOrRefusedInOrder) {
    struct Case {
        const char* name;
        const char* commandLine;  // under the scratch tree; "" for none
        const char* env;          // under the scratch tree; nullptr unsets it
        const char* found;        // expected folder, or nullptr for a refusal
        const char* says;         // part of the refusal
    };
    const Case cases[] = {
        {"command line wins over the environment", "good", "half", "good", nullptr},
        {"environment when no command line", "", "good", "good", nullptr},
        {"missing command-line folder is refused, not skipped", "nope", "good", nullptr, "--assets-dir"},
        {"a folder without scenes/", "half", nullptr, nullptr, "no scenes/ folder"},
        {"a file, not a folder", "", "file", nullptr, "not a folder"},
        {"missing environment folder", "", "nope", nullptr, "$PORTIVO_ASSETS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env) ::setenv("PORTIVO_ASSETS", At(c.env).c_str(), 1);
        else ::unsetenv("PORTIVO_ASSETS");
        Application::SetAssetsPathOverride("");
        std::string error;
        const bool ok = Application::LocateAssets(At(c.commandLine), error);
        if (c.found) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(Application::assetsPath(), At(c.found) + "/");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_NE(error.find("--assets-dir DIR"), std::string::npos) << "no way out named: " << error;
        }
    }
}

TEST_F(AssetsLookup, BuildTreeProgramFallsBackToTheSources) {
    // This test runs from the build folder, so with nothing named it finds the source tree's assets.
    ::unsetenv("PORTIVO_ASSETS");
    std::string error;
    ASSERT_TRUE(Application::LocateAssets("", error)) << error;
    EXPECT_EQ(fs::path(Application::assetsPath()), fs::path(PORTIVO_ASSETS_DIR) / "");
}

}  // namespace
