/*
 * Checks upgrades first on a few small JSON assets written to a temporary folder, then on the
 * shipped database. An asset loads into the database, the controller registers it by its type, and
 * the static lookups hand it out; buying a stage raises the level in a save record that belongs to
 * the type, not to the asset. Asset paths, loaded assets and saves are global, so each half sets
 * them before loading and clears them at the end.
 */
#include "game/upgrades/upgrades_controller.h"

#include "framework/save/save_controller.h"

#include "engine/platform/application.h"
#include "tests/support/world_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace Orvanta;
using namespace Orvanta::Portivo;

namespace {

// Gives every test a fresh four-asset database and a controller that has registered it. Two of the
// assets deliberately share one upgrade type, to show which is registered and that they have a
// common level.
class Upgrades : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("portivo-upgrades-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "assets" / "data");
        std::filesystem::create_directories(dir / "save");
        engine::Application::SetAssetsPathOverride((dir / "assets").string());
        engine::Application::SetPersistentDataPathOverride((dir / "save").string());
        engine::Assets::Unload();
        // The JSON names its classes by string, so they must be registered before the first asset
        // is loaded.
        RegisterUpgradeTypes();
        // The levels live in save records, so the save system has to be ready before the
        // controller is initialised.
        SaveController::Initialise(true);
        Write("data/ship.json", R"({"type": "ShipUpgrade", "fields": {"upgradeType": "PierBoat1_1", "title": "Ship",
              "upgrades": [{"price": 0}, {"price": 150, "previewSprite": "sprites/ship2.png"}, {"price": 900}]}})");
        // Has no title and only two stages, so a lookup that returned this asset instead of the
        // first would be noticed.
        Write("data/ship_twin.json", R"({"type": "ShipUpgrade", "fields": {"upgradeType": "PierBoat1_1",
              "upgrades": [{"price": 0}, {"price": 1}]}})");
        Write("data/progress.json", R"({"type": "SimpleUpgrade", "fields": {"upgradeType": "GameProgress",
              "upgrades": [{"price": 0}, {"price": 5000}]}})");
        Write("data/level.json", R"({"type": "LevelProgressUpgrade", "fields": {"upgradeType": "SeaportProgress1",
              "upgrades": [{"price": 0, "pierResources": [{"type": "Fish", "cost": 5}], "treasureSettings": {"treasureSpawnChance": 0.25}},
                           {"price": 300, "pierResources": [{"type": "Box", "cost": 3}, {"type": "Orvanta", "cost": 40}]}]}})");
        // The order matters: tests index this list, and of two assets with the same type the
        // earlier one is registered.
        Write("data/db.json", R"({"type": "UpgradesDatabase", "fields": {"upgrades": [
              "data/ship.json", "data/ship_twin.json", "data/progress.json", "data/level.json"]}})");
        controller = engine::GameObject::Create("Upgrades")->AddComponent<UpgradesController>();
        controller->upgradesDatabase = engine::Assets::Load<UpgradesDatabase>("data/db.json");
        ASSERT_NE(controller->upgradesDatabase, nullptr);
        controller->Initialise();
    }
    void TearDown() override {
        // The world goes before the saves and assets are released, because its controller still
        // points at the loaded database.
        WorldTest::TearDown();
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetAssetsPathOverride("");
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded. It creates no folders: only the data folder made in SetUp can be
    // written to.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / "assets" / rel) << text; }
    std::filesystem::path dir;
    UpgradesController* controller = nullptr;
};

// The ship has three stages, numbered 0 to 2, and starts at 0 with the first already owned. Two
// purchases reach level 2, the last; a third must change neither the level nor the number of
// OnUpgraded calls.
TEST_F(Upgrades, BuyingStagesRaisesTheLevelUntilTheLastStage) {
    auto* ship = UpgradesController::GetUpgrade<ShipUpgrade>(UpgradeType::PierBoat1_1);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->Title(), "Ship");  // the first asset of the type is registered
    int raised = 0;
    ship->OnUpgraded += [&] { ++raised; };
    EXPECT_EQ(ship->UpgradeLevel(), 0);
    EXPECT_EQ(ship->GetUpgradeCost(1), 150);
    EXPECT_EQ(ship->GetPreviewImage(1), "sprites/ship2.png");
    ship->UpgradeStage();
    ship->UpgradeStage();
    EXPECT_EQ(ship->UpgradeLevel(), 2);
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(ship->IsFinished());
    // At the last of three stages: no cost, no next stage, and buying does nothing.
    EXPECT_EQ(ship->GetUpgradeCost(3), -1);
    EXPECT_EQ(ship->GetPreviewImage(3), "");
    EXPECT_EQ(ship->GetNextStage(), nullptr);
    ship->UpgradeStage();
    EXPECT_EQ(ship->UpgradeLevel(), 2);
    EXPECT_EQ(raised, 2);
    // A purchase leaves the save marked as needing to be written.
    EXPECT_TRUE(SaveController::IsSaveRequired());
}

// Only the first asset is registered, yet buying on it moves the twin as well, because both find
// their record through the same upgrade type. The last check compares the records themselves, not
// just equal levels.
TEST_F(Upgrades, TwoAssetsOfOneTypeShareTheirRecord) {
    auto* db = controller->upgradesDatabase;
    BaseUpgrade* first = db->upgrades[0];
    BaseUpgrade* twin = db->upgrades[1];
    EXPECT_EQ(UpgradesController::GetUpgradeByType(UpgradeType::PierBoat1_1), first);
    first->UpgradeStage();
    EXPECT_EQ(twin->UpgradeLevel(), 1);
    EXPECT_EQ(first->Save(), twin->Save());
}

// Both failed lookups return null, but only an unregistered type is logged. The log must be
// checked for silence before the second lookup, since one capture collects the messages of both.
TEST_F(Upgrades, LookupsByTypeAndClass) {
    engine::LogCapture log;
    EXPECT_EQ(UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::PierBoat1_1), nullptr);
    EXPECT_FALSE(log.Contains("isn't registered"));  // a class mismatch is silent
    EXPECT_EQ(UpgradesController::GetUpgradeByType(UpgradeType::PierCar1_3), nullptr);
    EXPECT_TRUE(log.Contains("[Perks]: Upgrade with type PierCar1_3 isn't registered!"));

    auto* level = UpgradesController::GetUpgrade<LevelProgressUpgrade>(UpgradeType::SeaportProgress1);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->GetStage(1), nullptr);
    EXPECT_EQ(level->GetStage(1)->pierResources[1].Type(), ResourceType::Orvanta);
    EXPECT_EQ(level->GetStage(1)->pierResources[1].Cost(), 40);
    EXPECT_FLOAT_EQ(level->GetStage(0)->treasureSettings.TreasureSpawnChance(), 0.25f);
    // With two stages the valid numbers are 0 and 1; one past the end and a negative number both
    // give null.
    EXPECT_EQ(level->GetStage(2), nullptr);
    EXPECT_EQ(level->GetStage(-1), nullptr);
}

// The key is a prefix and a number made from the type's name. The exact value is pinned because a
// different hash would point to a different record, and levels saved under the old key would no
// longer be found.
TEST_F(Upgrades, SaveKeysHashTheTypeName) {
    EXPECT_EQ(UpgradesController::SaveKey(UpgradeType::GameProgress), "upgrades:793036795");
    auto* progress = UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress);
    progress->UpgradeStage();
    // Reads through the save system with the literal key, which proves that purchases are stored
    // under it.
    EXPECT_EQ(SaveController::GetSaveObject<UpgradeSavableObject>("upgrades:793036795")->upgradeLevel, 1);
}

// Level 7 lies outside the ship's stages 0 to 2. The result must be null with a logged message,
// not a read past the end of the list.
TEST_F(Upgrades, CurrentStageOutOfRangeIsLogged) {
    auto* ship = UpgradesController::GetUpgrade<ShipUpgrade>(UpgradeType::PierBoat1_1);
    ship->Save()->upgradeLevel = 7;  // a damaged record
    engine::LogCapture log;
    EXPECT_EQ(ship->GetCurrentStage(), nullptr);
    EXPECT_TRUE(log.Contains("[Perks]: Perk level is out of range!"));
}

// Names must match exactly, including case. A name outside the enum gives an empty optional rather
// than some default type.
TEST(UpgradeTypeNames, RoundTripAndRejectNearMisses) {
    EXPECT_EQ(UpgradeTypeFromName("SeaportProgress2"), UpgradeType::SeaportProgress2);
    EXPECT_EQ(UpgradeTypeName(UpgradeType::PierCar2_1), "PierCar2_1");
    EXPECT_FALSE(UpgradeTypeFromName("SeaportProgress3").has_value());
    EXPECT_FALSE(UpgradeTypeFromName("seaportprogress1").has_value());
}

}  // namespace

namespace {

TEST(UpgradesContent, TheShippedDatabaseHasEveryUpgradeTypeAndLoadsCleanly) {
    engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
    engine::Assets::Unload();
    RegisterUpgradeTypes();
    // Starts capturing before the load, so errors logged while the assets are read are counted.
    engine::LogCapture log;
    auto* db = engine::Assets::Load<UpgradesDatabase>("data/upgrades/upgrades_database.json");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    std::set<UpgradeType> seen;
    for (BaseUpgrade* u : db->upgrades) {
        ASSERT_NE(u, nullptr);
        // The insertion reports false for a type seen before, so unlike the small database above,
        // the shipped one may hold each type only once.
        EXPECT_TRUE(seen.insert(u->upgradeType).second) << UpgradeTypeName(u->upgradeType);
        EXPECT_GE(u->UpgradesCount(), 1) << UpgradeTypeName(u->upgradeType);
        EXPECT_EQ(u->GetUpgradeCost(0), 0) << "the first stage is owned from the start";
        // Each price must be higher than the one before it. As the first is 0, every later stage
        // costs something.
        for (int s = 1; s < u->UpgradesCount(); ++s) EXPECT_GT(u->GetUpgradeCost(s), u->GetUpgradeCost(s - 1));
        if (auto* car = dynamic_cast<CarUpgrade*>(u)) {
            for (const auto& stage : car->upgrades) EXPECT_NE(stage.carTemplate, nullptr);
        }
        if (auto* ship = dynamic_cast<ShipUpgrade*>(u)) {
            for (const auto& stage : ship->upgrades) EXPECT_NE(stage.shipTemplate, nullptr);
        }
    }
    // The other direction of the check: every value of the enum was seen, so together with the
    // uniqueness above each type has exactly one asset.
    for (const auto& [name, value] : engine::EnumTraits<UpgradeType>::values)
        EXPECT_TRUE(seen.count(static_cast<UpgradeType>(value))) << name;
    // A level has as many piers as its progress stages, each with its three pier upgrades.
    auto* level1 = dynamic_cast<LevelProgressUpgrade*>(db->upgrades[1]);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->UpgradesCount(), 5);
    // This test has no fixture to clean up after it, so it drops the shipped assets itself before
    // a later test sets another path.
    engine::Assets::Unload();
    engine::Application::SetAssetsPathOverride("");
}

}  // namespace
