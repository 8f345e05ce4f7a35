// Authored pieces that the game's scenes place: they must load cleanly and do their job.
#include "engine/assets/assets.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_registration.h"
#include "engine/platform/application.h"
#include "engine/render/scene_renderer.h"
#include "tests/support/world_fixture.h"

namespace {

using namespace engine;

class Content : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The path is set before anything loads, and Unload drops assets cached by an earlier
        // test, so the template is read anew from this folder.
        Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        Assets::Unload();
        RegisterNavigationComponents();
        RegisterRenderComponents();
    }
    void TearDown() override {
        // The world goes first, so its objects are gone before the assets they were made from are
        // unloaded.
        WorldTest::TearDown();
        Assets::Unload();
        Application::SetAssetsPathOverride("");
    }
};

TEST_F(Content, TheJetpackLaneIsTheFlyingAreaAndNothingElse) {
    LogCapture log;
    GameObject* deck = GameObject::Create("Deck");
    // A box 1 high centred at -0.5 has its top at y = 0, level with the sample points, and reaches
    // from z = -20 to -10, clear of the lane at the origin.
    deck->transform().SetPosition({0, -0.5f, -15});
    deck->AddComponent<NavMeshSource>()->size = {10, 1, 10};
    GameObject* lane = Instantiate(Assets::LoadTemplate("templates/pier/jetpack_area.json"));
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    auto* surface = GameObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    // The mesh is built once deck and lane both exist, since it is made from the sources present
    // at that moment.
    surface->BuildNavMesh();

    // Area masks hold one bit per area: bit 4 is the lane's area, and the plain mask 1 used for
    // the deck is area 0.
    constexpr int JETPACK_MASK = 1 << 4;
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, JETPACK_MASK));   // over the lane
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -15}, hit, 0.5f, JETPACK_MASK));  // the deck is walked
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, -15}, hit, 0.5f, 1));
}

}  // namespace
