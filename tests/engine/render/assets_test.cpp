// Textures and 3D text: what authors hand the renderer, and what bad files do.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"
#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

TEST(Texture, PngRoundTripAndBrokenFiles) {
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    std::string path = TempPath("portivo_render_rt.png");
    ASSERT_TRUE(WritePng(path, 2, 2, px));
    auto t = LoadTexture(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_TRUE(t->pixels().empty()) << "decoded when first drawn";
    EXPECT_EQ(LoadTexture(path), t);   // cached per path
    {
        std::ifstream f(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        int dw = 0, dh = 0;
        std::vector<uint8_t> decoded;
        std::string why;
        ASSERT_TRUE(DecodeImage(bytes, dw, dh, decoded, why)) << why;
        EXPECT_EQ(decoded, px);
    }

    std::string broken = TempPath("portivo_render_broken.png");
    std::ofstream(broken) << "not a picture";
    EXPECT_EQ(LoadTexture(broken), nullptr);
    EXPECT_EQ(LoadTexture("/nonexistent/sprite.png"), nullptr);
    int w, h;
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_FALSE(DecodeImage({}, w, h, rgba, error));
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 2, 2, px));
    EXPECT_FALSE(WritePng(path, 4, 4, px));   // too few pixels for the size
}

// Each mip level halves the sides and averages the pixels under it; an odd side's last row or
// column joins the block beside it rather than being dropped.
TEST(Texture, HalvingForMipLevels) {
    // One channel shown; every pixel is (v, v, v, v) or, as one byte a pixel, v.
    const struct {
        int w, h;
        std::vector<uint8_t> in;
        int outW, outH;
        std::vector<uint8_t> out;
    } cases[] = {
        {2, 2, {0, 255, 255, 0}, 1, 1, {128}},                          // rounded, not truncated
        {4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, {35, 55}},
        {3, 3, {9, 9, 0, 9, 9, 0, 0, 0, 0}, 1, 1, {4}},                   // nine pixels in one: 36 / 9
        {5, 1, {10, 10, 40, 40, 40}, 2, 1, {10, 40}},                     // the last column spans three
        {1, 4, {0, 100, 200, 200}, 1, 2, {50, 200}},
        {1, 1, {77}, 1, 1, {77}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> rgba;
        for (uint8_t v : c.in) rgba.insert(rgba.end(), {v, v, v, v});
        std::vector<uint8_t> want;
        for (uint8_t v : c.out) want.insert(want.end(), {v, v, v, v});
        EXPECT_EQ(HalveImage(c.w, c.h, rgba), want) << c.w << "x" << c.h;
        EXPECT_EQ(HalveImage(c.w, c.h, c.in, 1), c.out) << c.w << "x" << c.h << ", one channel";
        EXPECT_EQ(int(c.out.size()), c.outW * c.outH);
    }
    // Too few pixels for the size: a blank level rather than a read past the end.
    EXPECT_EQ(HalveImage(4, 4, std::vector<uint8_t>(8, 1)), std::vector<uint8_t>(16, 0));
}

// Layout is CPU work and runs headless: bounds show where each anchor puts the text.
TEST(TextMesh, AnchorsPlaceTheText) {
    World world;
    World::SetCurrent(&world);
    auto* tm = GameObject::Create("Label")->AddComponent<TextMesh>();
    tm->text = "12";
    tm->characterSize = 1.0f;
    const struct {
        TextAnchor anchor;
        float minX, maxX, minY, maxY;   // NAN: not checked
    } cases[] = {
        {TextAnchor::UpperLeft, 0.0f, NAN, NAN, 0.0f},
        {TextAnchor::LowerRight, NAN, 0.0f, 0.0f, NAN},
    };
    // Glyph quads carry the distance field's margin beyond the ink.
    const float pad = float(Font::SPREAD) / Font::BAKE_SIZE + 0.01f;
    for (const auto& c : cases) {
        tm->anchor = c.anchor;
        Mesh* m = tm->BuildMesh();
        ASSERT_NE(m, nullptr);
        if (!std::isnan(c.minX)) {
            EXPECT_GE(m->boundsMin().x, c.minX - pad);
        }
        if (!std::isnan(c.maxX)) {
            EXPECT_LE(m->boundsMax().x, c.maxX + pad);
        }
        if (!std::isnan(c.minY)) {
            EXPECT_GE(m->boundsMin().y, c.minY - pad);
        }
        if (!std::isnan(c.maxY)) {
            EXPECT_LE(m->boundsMax().y, c.maxY + pad);
        }
    }
    tm->anchor = TextAnchor::MiddleCenter;
    Mesh* m = tm->BuildMesh();
    EXPECT_NEAR(m->boundsCenter().x, 0.0f, 0.08f);
    EXPECT_NEAR(m->boundsCenter().y, 0.0f, 0.2f);
    EXPECT_EQ(m->indexCount(), 12);   // two glyphs
    uint64_t v = m->version();
    tm->BuildMesh();
    EXPECT_EQ(m->version(), v);       // unchanged text: no rebuild
    tm->text = "1\n22";
    m = tm->BuildMesh();
    EXPECT_EQ(m->indexCount(), 18);
    EXPECT_GT(m->boundsMax().y - m->boundsMin().y, 1.5f);   // two lines
    tm->text = "";
    EXPECT_EQ(tm->BuildMesh(), nullptr);
    world.Clear();
    World::SetCurrent(nullptr);
}

// An outlined label draws its rim first (under the fill, since text writes no depth) with the
// edge pushed out, and keeps its colours in the vertices so a fade never rebuilds the mesh.
TEST(TextMesh, OutlineGoesUnderTheFillAndFadesWithoutARebuild) {
    World world;
    World::SetCurrent(&world);
    auto* tm = GameObject::Create("Label")->AddComponent<TextMesh>();
    tm->text = "+33";
    tm->color = {1.0f, 0.0f, 0.0f, 1.0f};
    Mesh* plain = tm->BuildMesh();
    ASSERT_NE(plain, nullptr);
    const size_t glyphs = plain->data().vertices.size();
    EXPECT_EQ(tm->DrawColor(), tm->color);

    tm->outlineColor = {0.0f, 0.0f, 1.0f, 1.0f};
    tm->outlineWidth = 0.1f;
    Mesh* m = tm->BuildMesh();
    ASSERT_NE(m, nullptr);
    const auto& v = m->data().vertices;
    ASSERT_EQ(v.size(), glyphs * 2);
    const float shift = Font::OutlineEdgeShift(0.1f);
    EXPECT_GT(shift, 0.1f);
    for (size_t i = 0; i < v.size(); ++i) {
        const bool rim = i < glyphs;
        EXPECT_FLOAT_EQ(v[i].normal.x, rim ? shift : 0.0f) << i;
        EXPECT_EQ(v[i].color, rim ? 0xffff0000u : 0xff0000ffu) << i;   // RGBA8, R lowest
    }
    EXPECT_EQ(tm->DrawColor(), Color(1.0f, 1.0f, 1.0f, 1.0f));

    const uint64_t built = m->version();
    tm->color.a = 0.25f;   // a fade
    tm->BuildMesh();
    EXPECT_EQ(m->version(), built);
    EXPECT_FLOAT_EQ(tm->DrawColor().a, 0.25f);
    tm->color = {0.0f, 1.0f, 0.0f, 1.0f};   // a new colour does rebuild
    tm->BuildMesh();
    EXPECT_NE(m->version(), built);
    EXPECT_EQ(m->data().vertices.back().color, 0xff00ff00u);
    EXPECT_FLOAT_EQ(Font::OutlineEdgeShift(5.0f), 0.45f);   // capped by the baked falloff
    world.Clear();
    World::SetCurrent(nullptr);
}

TEST(SpriteRenderer, DrawsItsPictureThroughTheCamera) {
    World world;
    World::SetCurrent(&world);
    Window window;
    WindowOptions o;
    o.width = 64;
    o.height = 64;
    PORTIVO_OPEN_OFFSCREEN(window, o);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(256));
    std::vector<uint8_t> px = {255, 40, 40, 255, 255, 40, 40, 255, 255, 40, 40, 255, 255, 40, 40, 255};
    auto red = std::make_shared<Texture>(2, 2, Texture::Format::RGBA8, px, false);
    GameObject* cam = GameObject::Create("Camera");
    Camera* c = cam->AddComponent<Camera>();
    c->backgroundColor = {0, 0, 0, 1};
    c->fog = false;
    cam->transform().SetPosition({0, 0, -3});
    auto* s = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    s->SetSprite(red);
    s->pixelsPerUnit = 2.0f;   // 1 m square
    renderer.RenderScene();
    std::vector<uint8_t> shot;
    int w, h;
    ASSERT_TRUE(renderer.ReadPixels(shot, w, h));
    const uint8_t* centre = &shot[(32 * 64 + 32) * 4];
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 80);
    EXPECT_EQ(shot[0], 0);   // the corner stays background
    // Camera maths agree with the picture: the sprite's centre projects to the middle.
    Vector3 sp = c->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(sp.x, 32.0f, 0.01f);
    EXPECT_NEAR(sp.y, 32.0f, 0.01f);
    EXPECT_NEAR(sp.z, 3.0f, 1e-4f);
    Ray r = c->ScreenPointToRay({32, 32});
    EXPECT_NEAR(r.direction.z, 1.0f, 1e-4f);
    Vector3 back = c->ScreenToWorldPoint({48, 16, 3});
    Vector3 again = c->WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 48.0f, 1e-3f);
    EXPECT_NEAR(again.y, 16.0f, 1e-3f);
    EXPECT_NEAR(again.z, 3.0f, 1e-3f);
    world.Clear();
    renderer.Shutdown();
    window.Destroy();
    World::SetCurrent(nullptr);
}

}  // namespace
}  // namespace engine
