// The area table and its file.

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/nav/nav_areas.h"

namespace {

using engine::nav::NavAreas;

// Loads area tables from JSON files and checks the names, ids and costs that NavAreas then answers
// with. The table is static and shared by the whole process, so every test starts from the
// built-in areas and puts them back afterwards. Tests that need their own table write it to a
// temporary file first and load it through the same call as the shipped one.
class NavAreasFile : public ::testing::Test {
protected:
    void SetUp() override { NavAreas::ResetToBuiltIn(); }
    void TearDown() override { NavAreas::ResetToBuiltIn(); }

    // The process id and the test's name make up the path, so test processes running side by side
    // don't overwrite each other. A second call within one test replaces the first file.
    std::string Write(const std::string& text) {
        const auto dir = std::filesystem::temp_directory_path() / ("portivo_nav_areas_test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto path = dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the path is used.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(NavAreasFile, TheShippedFileNamesTheGameAreas) {
    ASSERT_TRUE(NavAreas::LoadFromFile(std::string(PORTIVO_ASSETS_DIR) + "/data/navigation.json"));
    EXPECT_EQ(NavAreas::GetAreaFromName("Walkable"), 0);
    EXPECT_EQ(NavAreas::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavAreas::GetAreaFromName("Jump"), 2);
    EXPECT_EQ(NavAreas::GetAreaFromName("Jetpack"), 4);
    EXPECT_EQ(NavAreas::GetAreaFromName("walkable"), -1);   // names match exactly
    EXPECT_FLOAT_EQ(NavAreas::GetAreaCost(2), 2.0f);
}

TEST_F(NavAreasFile, ANewTableReplacesTheBuiltInOne) {
    ASSERT_TRUE(NavAreas::LoadFromFile(Write(R"({"areas": [
        {"id": 0, "name": "Deck"}, {"id": 1, "name": "Blocked"}, {"id": 7, "name": "Water", "cost": 3.5}]})")));
    EXPECT_EQ(NavAreas::GetAreaFromName("Deck"), 0);
    EXPECT_EQ(NavAreas::GetAreaFromName("Water"), 7);
    // Loading replaces the table instead of merging into it, so built-in names are gone. Ids may
    // leave gaps, and an area without a cost gets 1.
    EXPECT_EQ(NavAreas::GetAreaFromName("Walkable"), -1);
    EXPECT_FLOAT_EQ(NavAreas::GetAreaCost(7), 3.5f);
    EXPECT_FLOAT_EQ(NavAreas::GetAreaCost(0), 1.0f);
}

TEST_F(NavAreasFile, ABrokenFileIsReportedAndTheBuiltInAreasStay) {
    const struct {
        const char* text;
        // A part of the logged message. Paths count array entries from zero, so a bad id in the
        // second area is reported at /areas/1/id.
        const char* reason;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {R"({"zones": []})", "\"areas\""},
        {R"({"areas": [{"id": 0, "name": "Walkable"}, {"id": 16, "name": "Far"}]})", "/areas/1/id"},
        {R"({"areas": [{"id": 0, "name": "Walkable"}, {"id": 1, "name": "Not Walkable"}, {"id": 1, "name": "x"}]})", "twice"},
        {R"({"areas": [{"id": 0, "name": "Walkable", "cost": 0.5}, {"id": 1, "name": "Not Walkable"}]})", "/areas/0/cost"},
        {R"({"areas": [{"id": "0", "name": "Walkable"}]})", "/areas/0/id"},
        {R"({"areas": [{"id": 0, "name": "Walkable"}]})", "areas 0 and 1"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps an earlier message from satisfying this one.
        engine::LogCapture log;
        const std::string path = Write(c.text);
        EXPECT_FALSE(NavAreas::LoadFromFile(path)) << c.text;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path)) << c.text;
        EXPECT_TRUE(log.Contains(c.reason)) << c.text;
        // None of the broken texts names these two areas, so finding them shows that the built-in
        // table is still whole.
        EXPECT_EQ(NavAreas::GetAreaFromName("Jump"), 2);
        EXPECT_EQ(NavAreas::GetAreaFromName("Jetpack"), 4);
    }
    engine::LogCapture log;
    EXPECT_FALSE(NavAreas::LoadFromFile("/nonexistent/navigation.json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nonexistent/navigation.json"));
    EXPECT_EQ(NavAreas::GetAreaFromName("Walkable"), 0);
}

}  // namespace
