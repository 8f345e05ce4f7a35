// Models on screen: a model's faces face the camera they were made to face, a broken model's
// magenta box is seen, and many instances of one model draw as one run per mesh.
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/model_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "tests/engine/render/glb_builder.h"
#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

class ModelRender : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 360;
    void SetUp() override {
        RegisterRenderComponents();
        World::SetCurrent(&world);
        ReleaseSharedModels();
        WindowOptions o;
        o.width = W;
        o.height = H;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(1024));
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        Camera* c = cam->AddComponent<Camera>();
        c->backgroundColor = {0, 0, 0, 1};
        cam->transform().SetPosition({0, 0, -5});   // looking along +Z
        GameObject::Create("Sun")->AddComponent<Light>();
    }
    void TearDown() override {
        world.Clear();
        renderer.Shutdown();
        window.Destroy();
        ReleaseSharedModels();
        World::SetCurrent(nullptr);
    }
    GameObject* Place(const std::string& model, Vector3 at) {
        GameObject* g = GameObject::Create("Model");
        g->transform().SetPosition(at);
        auto* r = g->AddComponent<ModelRenderer>();
        r->castShadows = false;
        r->SetModel(model);
        return g;
    }
    // A 2 m red square, counter-clockwise seen from glTF's +Z: the side a glTF model shows its
    // viewer, which the camera here looks at.
    static std::string SquareFile() {
        engine::test::GlbBuilder b;
        const int red = b.Material(1, 0, 0);
        const nlohmann::json prim = b.Primitive({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 2, 0, 2, 3}, red,
                                                {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
        b.Scene({b.Node({{"name", "Square"}, {"mesh", b.Mesh("Square", nlohmann::json::array({prim}))}})});
        const std::string path = (std::filesystem::temp_directory_path() / "portivo_model_square.glb").string();
        const std::vector<uint8_t> bytes = b.Bytes();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    const uint8_t* Pixel(const std::vector<uint8_t>& px, int x, int y) const { return &px[(size_t(y) * W + size_t(x)) * 4]; }

    World world;
    Window window;
    Renderer renderer;
};

TEST_F(ModelRender, FacesTheCameraAndAMissingModelIsMagenta) {
    Place(SquareFile(), {-1.5f, 0, 0});
    LogCapture log;
    Place("/nonexistent/model.glb", {1.5f, -0.5f, 0});   // the 1 m box stands on its origin
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/model.glb"));
    world.StepFrames(1);
    renderer.RenderScene();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(px, w, h));
    ASSERT_EQ(w, W);
    // World x ±1.5 at 5 m with a 60° vertical view: about 93 pixels either side of the centre.
    const uint8_t* square = Pixel(px, W / 2 - 93, H / 2);
    EXPECT_GT(square[0], 120);
    EXPECT_LT(square[1], 40);
    EXPECT_LT(square[2], 40);
    const uint8_t* missing = Pixel(px, W / 2 + 93, H / 2);
    EXPECT_GT(missing[0], 200);
    EXPECT_LT(missing[1], 40);
    EXPECT_GT(missing[2], 200);
}

TEST_F(ModelRender, InstancesShareOneDrawPerMesh) {
    const std::string path = SquareFile();
    for (int i = 0; i < 60; ++i)
        ASSERT_FALSE(Place(path, {float(i % 10) - 4.5f, float(i / 10) - 2.5f, 20})->GetComponent<ModelRenderer>()->IsPlaceholder());
    world.StepFrames(1);
    renderer.RenderScene();
    EXPECT_EQ(renderer.stats().instances, 60);
    EXPECT_LE(renderer.stats().drawCalls, 2);
}

}  // namespace
}  // namespace engine
