/*
 * Gives each save test an empty data folder named after the process, suite and test, and resets
 * the static state of the save controller and serializer before and after it. DataFolder does the
 * work and DataFolderTest forwards gtest's hooks to it, so a fixture that overrides SetUp or
 * TearDown has to call the base version. The free functions move whole files in and out of memory
 * and load the JSON fixtures from the source tree.
 */
#pragma once
// Shared helpers of the save tests: a throw-away data folder per test and file helpers.

#include "framework/save/save_controller.h"
#include "framework/save/serializer.h"
#include "tools/portivo-save/save_json.h"

#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace savetest {

inline std::string SourcePath(const std::string& rel) { return std::string(PORTIVO_SOURCE_DIR) + "/tests/framework/save/" + rel; }

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Throws if the file is missing or is not valid JSON.
inline Orvanta::SaveJson::Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Orvanta::SaveJson::Json::parse(in);
}

// A failed conversion marks the test as failed but does not stop it; the caller still gets the
// save object.
inline Orvanta::GlobalSave SaveFromJson(const std::string& path) {
    Orvanta::GlobalSave save;
    std::string error;
    EXPECT_TRUE(Orvanta::SaveJson::ToSave(ReadJson(path), save, error)) << error;
    return save;
}

// A fresh persistent data folder, and a save controller as at process start.
class DataFolder {
public:
    void SetUp() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("portivo-save-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Clears what a crashed earlier run with the same process id may have left.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        Orvanta::SaveController::Reset();
        Orvanta::Serializer::crashHook = nullptr;
    }
    void TearDown() {
        Orvanta::SaveController::Reset();
        Orvanta::Serializer::crashHook = nullptr;
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    std::filesystem::path dir;
};

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { folder.SetUp(); }
    void TearDown() override { folder.TearDown(); }
    std::string File(const std::string& name) const { return folder.File(name); }
    bool Exists(const std::string& name) const { return folder.Exists(name); }

    DataFolder folder;
};

}  // namespace savetest
