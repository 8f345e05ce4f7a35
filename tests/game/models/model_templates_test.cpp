// Templates that show glTF models: every node their animators' clips move is found once the
// models are built, as the procedural models' parts were.
#include "app/registration.h"
#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/platform/application.h"
#include "engine/render/model_renderer.h"
#include "tests/support/world_fixture.h"

#include <filesystem>

namespace {

using namespace engine;
namespace fs = std::filesystem;

class ModelTemplates : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        Application::isHeadless = true;
        Assets::Unload();
        portivo::RegisterAllTypes();
    }
    void TearDown() override {
        world->Clear();
        WorldTest::TearDown();
        Assets::Unload();
        Application::SetAssetsPathOverride("");
    }
};

TEST_F(ModelTemplates, AnimatedNodesAreInTheModels) {
    int checked = 0;
    const fs::path root = fs::path(PORTIVO_ASSETS_DIR) / "templates";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".json") continue;
        const std::string path = fs::relative(e.path(), PORTIVO_ASSETS_DIR).string();
        std::string why;
        const Template* t = Assets::LoadTemplate(path, &why);   // data assets live here too
        if (!t || t->root.dump().find("\"ModelRenderer\"") == std::string::npos) continue;
        SCOPED_TRACE(path);
        LogCapture quiet;   // the pieces' own complaints outside a harbour are not this test's
        GameObject* g = Instantiate(t);
        ASSERT_NE(g, nullptr);
        std::vector<ModelRenderer*> models;
        g->GetComponentsInChildren(models, true);
        std::vector<Animator*> animators;
        g->GetComponentsInChildren(animators, true);
        for (ModelRenderer* m : models) EXPECT_FALSE(m->IsPlaceholder()) << m->model;
        for (Animator* a : animators) {
            LogCapture log;
            a->Rebind();
            EXPECT_FALSE(log.Contains("no node")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
            ++checked;
        }
        DestroyImmediate(g);
    }
    if (checked == 0) GTEST_SKIP() << "no template animates a model yet";
}

// Small things that move shade the ground with a patch instead of the sun's map: the root of
// every character, vehicle and cargo item carries one (and so its meshes stay out of the map).
TEST_F(ModelTemplates, SmallMoversCarryABlobShadow) {
    const char* movers[] = {"NavMeshAgent", "CarBehavior", "ResourceBehavior"};
    int checked = 0;
    const fs::path root = fs::path(PORTIVO_ASSETS_DIR) / "templates";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".json") continue;
        const std::string path = fs::relative(e.path(), PORTIVO_ASSETS_DIR).string();
        const Template* t = Assets::LoadTemplate(path);
        if (!t || !t->root.contains("components")) continue;
        bool mover = false, blob = false;
        for (const auto& c : t->root["components"]) {
            const std::string type = c.value("type", "");
            for (const char* m : movers) mover |= type == m;
            blob |= type == "BlobShadow";
        }
        if (!mover) continue;
        EXPECT_TRUE(blob) << path;
        ++checked;
    }
    EXPECT_GT(checked, 20);   // the player, four crews, three trucks, the cargo
}

}  // namespace
