/*
 * Checks the authored cargo data against the code that reads it, with the log captured so that a
 * complaint from loading or building fails the test. The first test loads each settings file and
 * checks the values that movement depends on. The second replaces the fixture's small catalogue
 * with the authored one, builds two containers and an unloading zone from JSON as a template
 * would, and fills them. Both rely on CargoTest for the world, the pool and the registered
 * component types.
 */
#include "cargo_fixture.h"

#include "engine/render/scene_renderer.h"
#include "game/cargo/resource_extractor_behavior.h"

namespace cargo_test {
namespace {

using CargoAssetsTest = CargoTest;

TEST_F(CargoAssetsTest, AuthoredSettingsLoadCleanly) {
    // Opened before the first load, so errors that a loader logs without returning null are caught
    // too.
    engine::LogCapture log;
    for (const char* path : {"data/cargo/player_stack.json", "data/cargo/worker_stack.json", "data/cargo/worker_stack_coffee.json",
                             "data/cargo/ship_pile.json", "data/cargo/car_pile.json"}) {
        auto* d = engine::Assets::Load<ResourcePileData>(path);
        // Stops the test here, since the checks below read through the pointer.
        ASSERT_NE(d, nullptr) << path;
        // Speed and duration must be above zero for an item to arrive in finite time.
        EXPECT_GT(d->Speed(), 0.0f) << path;
        EXPECT_GT(d->ScaleDuration(), 0.0f) << path;
        EXPECT_FALSE(d->SpringCurve().keys.empty()) << path;
        EXPECT_NEAR(d->SpringCurve().Evaluate(1.0f), 0.0f, 1e-6f) << path << ": the spring ends at rest";
    }
    auto* stack = engine::Assets::Load<ResourcePileData>("data/cargo/player_stack.json");
    EXPECT_EQ(stack->FlightEasing(), Ease::Type::SineInOut);
    EXPECT_TRUE(stack->IsMovable());
    auto* heap = engine::Assets::Load<ChaoticPilePositionsData>("data/cargo/chaotic_pile_positions.json");
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->resourcePositions.size(), 12u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

// A ship pile with its unloading zone as a template would describe them, filled from the
// authored catalogue.
TEST_F(CargoAssetsTest, PileAndZoneBuiltFromJson) {
    // The fixture registers only cargo and physics types. Render components are added before
    // anything is built from the authored catalogue.
    engine::RegisterRenderComponents();
    auto* db = engine::Assets::Load<ResourceDatabase>("data/cargo/resource_database.json");
    ASSERT_NE(db, nullptr);
    // Banana, Pizza and Orvanta are not in the fixture's catalogue of four types, so the fills
    // below depend on this manager.
    Build<ResourceManager>("Authored Resources", [&](ResourceManager& m) { m.database = db; });

    // The zone refers to its container by the name "Pile", and both piles refer to their settings
    // by path, so building this tests both kinds of reference.
    const engine::Json node = engine::Json::parse(R"({
        "name": "Pile Complex",
        "children": [
            {"name": "Pile", "components": [{"type": "ResourcePileBehavior", "fields": {"data": "data/cargo/ship_pile.json"}}]},
            {"name": "Heap", "components": [{"type": "ResourcePileChaoticBehavior",
                "fields": {"data": "data/cargo/car_pile.json", "positionData": "data/cargo/chaotic_pile_positions.json"}}]},
            {"name": "Zone", "layer": "Extractor", "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [3, 2, 3]}},
                {"type": "ResourcePileExtractorBehavior", "fields": {"pile": "Pile"}}]}
        ]})");
    // Starts after the catalogue is loaded, so the check for zero errors covers only the
    // instantiation.
    engine::LogCapture log;
    GameObject* root = engine::InstantiateNode(node, nullptr, "memory/pile_complex.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    auto* pile = root->transform().Find("Pile")->gameObject().GetComponent<ResourcePileBehavior>();
    auto* heap = root->transform().Find("Heap")->gameObject().GetComponent<ResourcePileChaoticBehavior>();
    auto* zone = root->transform().Find("Zone")->gameObject().GetComponent<ResourcePileExtractorBehavior>();
    ASSERT_TRUE(pile && heap && zone);
    EXPECT_EQ(pile->Capacity(), 36);
    // Matches the 12 authored positions that the heap is given.
    EXPECT_EQ(heap->Capacity(), 12);
    // The name in the JSON has been resolved to the actual component, not to a copy or an empty
    // reference.
    EXPECT_EQ(zone->storage.Get(), pile);
    EXPECT_EQ(zone->TriggerSize(), Vector3(3, 2, 3));

    pile->Fill({ResourceType::Banana, ResourceType::Orvanta});
    heap->Fill({ResourceType::Pizza});
    EXPECT_TRUE(pile->IsFull());
    // Two types share the 36 places. Only the sum is checked, so the test does not depend on how
    // they are divided.
    EXPECT_EQ(pile->Count(ResourceType::Banana) + pile->Count(ResourceType::Orvanta), 36);
    EXPECT_EQ(heap->Count(ResourceType::Pizza), 12);
    // The zone holds nothing itself; it reports the state of the pile it is linked to.
    EXPECT_FALSE(zone->IsEmpty());
}

}  // namespace
}  // namespace cargo_test
