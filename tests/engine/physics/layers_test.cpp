/*
 * Checks the table that maps layer names to numbers 0..31 and records which pairs of layers
 * collide. The table is static state, so the fixture resets it before and after each case, and a
 * load or an ignored pair cannot reach the next one. The first two cases read the table as it
 * stands after a reset. The other two write a small JSON file, pass it to Layers::LoadFromFile and
 * then query names, pairs and masks to see what the load left behind.
 */
#include "engine/core/log.h"
#include "engine/physics/layers.h"
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace engine;

namespace {

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override { Layers::Reset(); }
    void TearDown() override {
        Layers::Reset();
        // Cases that write nothing pass here too; remove returns false for a path that does not
        // exist instead of throwing.
        std::filesystem::remove(path);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller loads it.
    void Write(const std::string& text) { std::ofstream(path) << text; }
    // One file per test and process: ctest runs the cases side by side.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("portivo_layers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         "_" + std::to_string(::getpid()) + ".json"))
                           .string();
};

TEST_F(LayersTest, ShippedFileNamesTheGameLayers) {
    LogCapture log;
    for (const char* name : {"Default", "Player", "Worker", "Resource", "Zone", "Car", "Ship", "UI"})
        EXPECT_GE(Layers::NameToLayer(name), 0) << name;
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(Layers::LayerToName(8), "Player");
    // An unnamed layer inside the range (3) and a number outside it (40) both give an empty
    // string.
    EXPECT_EQ(Layers::LayerToName(3), "");
    EXPECT_EQ(Layers::LayerToName(40), "");
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // An unknown name adds no bit. Player and Worker give 256 + 512 = 768, and the -1 found for
    // "Nope" must not be used as a shift count.
    EXPECT_EQ(Layers::GetMask({"Player", "Worker", "Nope"}), (1 << 8) | (1 << 9));
}

TEST_F(LayersTest, ShippedMatrix) {
    auto L = [](const char* n) { return Layers::NameToLayer(n); };
    struct Case {
        const char *a, *b;
        bool collide;
    };
    // Player and Zone stand in both orders because the matrix must be symmetric. Rows such as Zone
    // / Zone and Default / Default cover a layer against itself, which may go either way.
    const Case cases[] = {
        {"Player", "Zone", true},      {"Zone", "Player", true},       {"Worker", "Zone", false},
        {"Player", "Extractor", true}, {"Worker", "Extractor", true},  {"Resource", "Extractor", false},
        {"Player", "Ship", true},      {"Worker", "Ship", true},       {"Ship", "Zone", false},
        {"Zone", "Zone", false},       {"Default", "Default", true},   {"Default", "Player", false},
        {"Car", "Player", false},      {"UI", "UI", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layers::LayersCollide(L(c.a), L(c.b)), c.collide) << c.a << " / " << c.b;
        EXPECT_EQ(Layers::GetIgnoreLayerCollision(L(c.a), L(c.b)), !c.collide) << c.a << " / " << c.b;
    }
    // Numbers just outside 0..31 give an empty mask, so such a layer meets nothing.
    EXPECT_EQ(Layers::CollisionMask(-1), 0u);
    EXPECT_EQ(Layers::CollisionMask(32), 0u);

    // The pair is switched off in one order and queried in the other. Without a third argument the
    // call ignores the pair; false brings it back, shown on Car and Player, which start out not
    // colliding.
    Layers::IgnoreLayerCollision(L("Player"), L("Zone"));
    EXPECT_FALSE(Layers::LayersCollide(L("Zone"), L("Player")));
    Layers::IgnoreLayerCollision(L("Car"), L("Player"), false);
    EXPECT_TRUE(Layers::LayersCollide(L("Player"), L("Car")));
}

TEST_F(LayersTest, BadFilesFallBackToEverythingCollides) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
        const char* message;
    };
    const Case cases[] = {
        {"missing file", nullptr, "cannot open the file"},
        {"not JSON", "{ layers: ", "not valid JSON"},
        {"no layer list", R"({"collisions": []})", "array \"layers\""},
        {"no collision list", R"({"layers": [{"id": 0, "name": "Default"}]})", "array \"collisions\""},
        {"id out of range", R"({"layers": [{"id": 0, "name": "Default"}, {"id": 32, "name": "X"}], "collisions": []})", "outside 0..31"},
        {"name twice", R"({"layers": [{"id": 0, "name": "Default"}, {"id": 3, "name": "Default"}], "collisions": []})", "listed twice"},
        {"unknown layer in a pair", R"({"layers": [{"id": 0, "name": "Default"}], "collisions": [["Default", "Ghost"]]})", "unknown layer \"Ghost\""},
        {"pair of three", R"({"layers": [{"id": 0, "name": "Default"}], "collisions": [["Default", "Default", "Default"]]})", "pair of layer names"},
    };
    for (const Case& c : cases) {
        // Removes the previous row's file, so a row with null text finds nothing at this path
        // wherever it stands in the table.
        std::filesystem::remove(path);
        if (c.text) Write(c.text);
        // A new capture for each row keeps an earlier row's error from satisfying this row's
        // checks.
        LogCapture log;
        EXPECT_FALSE(Layers::LoadFromFile(path)) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << c.what << ": the message names the file";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "every layer collides")) << c.what;
        // Worker and Zone do not collide in the shipped matrix, so on the first row a true result
        // shows that the failed load opened the matrix.
        EXPECT_TRUE(Layers::LayersCollide(Layers::NameToLayer("Worker"), Layers::NameToLayer("Zone"))) << c.what;
        EXPECT_EQ(Layers::NameToLayer("Player"), 8) << c.what << ": built-in names stay usable";
    }
}

TEST_F(LayersTest, AGoodFileReplacesTheTable) {
    Write(R"({"layers": [{"id": 0, "name": "Default"}, {"id": 20, "name": "Hero"}, {"id": 21, "name": "Gate"}],
              "collisions": [["Hero", "Gate"]]})");
    LogCapture log;
    EXPECT_TRUE(Layers::LoadFromFile(path));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(Layers::NameToLayer("Hero"), 20);
    // A successful load replaces the names instead of merging them, so a built-in name missing
    // from the file is gone.
    EXPECT_EQ(Layers::NameToLayer("Player"), -1);
    EXPECT_TRUE(Layers::LayersCollide(21, 20));
    // Default is listed as a layer but stands in no pair. What the file does not pair does not
    // collide, not even a layer with itself.
    EXPECT_FALSE(Layers::LayersCollide(0, 0));
    EXPECT_EQ(Layers::CollisionMask(20), 1u << 21);
}

}  // namespace
