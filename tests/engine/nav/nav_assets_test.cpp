// Navigation components authored in scene data.

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_registration.h"
#include "tests/support/world_fixture.h"

namespace {

using namespace engine;

// Instantiates a node tree from JSON, checks that the authored fields reached the navigation
// components, then builds the surface and queries the mesh. The component types have to be
// registered before a node is instantiated, because the scene data refers to them by name.
class NavAssets : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        nav::NavAreas::ResetToBuiltIn();
        RegisterNavigationComponents();
    }
};

TEST_F(NavAssets, AHarbourNodeBuildsItsSurfaceFromItsFields) {
    // Both decks are 1 thick and centred at y = -0.5, so their tops lie at 0. The quay covers x
    // from -5 to 5 and the water carries on from 5 to 15. Water names no shape and relies on the
    // default.
    const Json node = Json::parse(R"({
        "name": "Harbour",
        "components": [{"type": "NavMeshSurface", "fields": {"voxelSize": 0.2, "collectObjects": "Children"}}],
        "children": [
            {"name": "Quay", "position": [0, -0.5, 0],
             "components": [{"type": "NavMeshSource", "fields": {"shape": "Box", "size": [10, 1, 10]}}]},
            {"name": "Water", "position": [10, -0.5, 0],
             "components": [{"type": "NavMeshSource", "fields": {"size": [10, 1, 10], "area": 4}}]},
            {"name": "Pile", "position": [0, 1, 0],
             "components": [{"type": "NavMeshObstacle", "fields": {"shape": "Capsule", "radius": 1, "height": 2}}]},
            {"name": "Worker", "position": [-3, 0, -3],
             "components": [{"type": "NavMeshAgent", "fields": {"speed": 5, "areaMask": 1, "stoppingDistance": 0.5}}]}
        ]})");
    LogCapture log;
    GameObject* root = InstantiateNode(node, nullptr, "harbour.json");
    ASSERT_TRUE(root);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    auto* surface = root->GetComponent<NavMeshSurface>();
    ASSERT_TRUE(surface);
    EXPECT_FLOAT_EQ(surface->voxelSize, 0.2f);
    EXPECT_EQ(surface->collectObjects, CollectObjects::Children);
    auto* agent = root->GetComponentInChildren<NavMeshAgent>();
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
    EXPECT_EQ(agent->areaMask, 1);
    EXPECT_EQ(root->GetComponentInChildren<NavMeshObstacle>()->shape, NavMeshObstacle::Shape::Capsule);

    surface->BuildNavMesh();
    // Masks hold one bit per area, so area 4 is 1 << 4 = 16.
    EXPECT_TRUE(NavMesh::SamplePosition({10, 0, 0}, 0.5f, 16));
    // The search reaches 0.5 from the centre of a pile of radius 1, so it can't touch open deck.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 0.5f, NavMesh::AllAreas));   // under the pile
    // The worker existed before there was a mesh, and the build alone puts it on, with no frame in
    // between.
    EXPECT_TRUE(agent->isOnNavMesh());
}

}  // namespace
