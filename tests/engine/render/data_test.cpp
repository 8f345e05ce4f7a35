// Render components as authors write them in scene and template files.
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/water_surface.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RenderData, FieldsReadFromJson) {
    RegisterRenderComponents();
    RegisterRenderComponents();   // twice is harmless
    World world;
    World::SetCurrent(&world);
    LogCapture log;
    Json node = Json::parse(R"({"name": "Root", "components": [
        {"type": "MeshRenderer", "fields": {"primitive": "Cylinder", "color": "#ff8000", "shading": "Unlit",
                                            "castShadows": false, "mesh": "", "texture": ""}},
        {"type": "Camera", "fields": {"fieldOfView": 40, "clearFlags": "Depth", "backgroundColor": [0.1, 0.2, 0.3],
                                      "fogStart": 10, "fogEnd": 90, "cullingMask": 5, "depth": 2}},
        {"type": "Light", "fields": {"intensity": 1.2, "shadows": "Soft", "shadowStrength": 0.5}},
        {"type": "WaterSurface", "fields": {"size": [50, 80], "waveHeight": 0.3}},
        {"type": "TextMesh", "fields": {"text": "0/12", "anchor": "UpperLeft", "characterSize": 0.5}},
        {"type": "SpriteRenderer", "fields": {"sprite": "", "pixelsPerUnit": 64, "flipX": true}},
        {"type": "MeshRenderer", "fields": {"primitive": "Pyramid", "shading": 9}}]})");
    GameObject* g = InstantiateNode(node, nullptr, "test.json");
    ASSERT_NE(g, nullptr);
    std::vector<MeshRenderer*> mr;
    g->GetComponents(mr);
    ASSERT_EQ(mr.size(), 2u);
    EXPECT_EQ(mr[0]->primitive, PrimitiveType::Cylinder);
    EXPECT_NEAR(mr[0]->color.g, 128 / 255.0f, 1e-3f);
    EXPECT_EQ(mr[0]->shading, ShadingMode::Unlit);
    EXPECT_FALSE(mr[0]->castShadows);
    EXPECT_NE(mr[0]->ResolvedMesh(), nullptr);
    Camera* c = g->GetComponent<Camera>();
    EXPECT_FLOAT_EQ(c->fieldOfView, 40);
    EXPECT_EQ(c->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(c->cullingMask, 5);
    EXPECT_EQ(g->GetComponent<Light>()->shadows, LightShadows::Soft);
    EXPECT_FLOAT_EQ(g->GetComponent<WaterSurface>()->size.y, 80);
    EXPECT_EQ(g->GetComponent<TextMesh>()->anchor, TextAnchor::UpperLeft);
    EXPECT_TRUE(g->GetComponent<SpriteRenderer>()->flipX);
    // Bad values are named and skipped; the renderer keeps its defaults and still draws.
    EXPECT_TRUE(log.Contains("test.json"));
    EXPECT_TRUE(log.Contains("Pyramid"));
    EXPECT_EQ(mr[1]->primitive, PrimitiveType::Box);
    // A number out of the enum's range gets through the loader: drawing treats it as a box, lit.
    mr[1]->primitive = PrimitiveType(42);
    EXPECT_EQ(mr[1]->ResolvedMesh(), PrimitiveMesh(PrimitiveType::Box).get());
    // An active object's enabled renderers are live for the scene renderer; deactivation drops them.
    EXPECT_EQ(RenderList<MeshRenderer>::Items().size(), 2u);
    EXPECT_EQ(Camera::main(), c);
    g->SetActive(false);
    EXPECT_TRUE(RenderList<MeshRenderer>::Items().empty());
    EXPECT_EQ(Camera::main(), nullptr);
    world.Clear();
    World::SetCurrent(nullptr);
}

}  // namespace
}  // namespace engine
