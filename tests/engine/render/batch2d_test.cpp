// The 2D layer the UI canvas draws through: batching rules (headless) and what reaches the
// screen (offscreen): colours, clipping, radial fill and text.
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/batch2d.h"
#include "engine/render/renderer.h"

#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

// Four texels, row by row: red, green, then blue, white. Each call makes a new texture, and
// Batch2D::Rect takes a raw pointer, so the caller holds the shared_ptr while the batch is in use.
std::shared_ptr<Texture> Checker() {
    return std::make_shared<Texture>(2, 2, Texture::Format::RGBA8,
                                     std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
                                     false);
}

TEST(Batch2D, BreaksOnlyWhenTheTextureOrTextChanges) {
    Batch2D b;
    auto tex = Checker();
    Rect2D clip{0, 0, 5, 10};
    b.Rect({0, 0, 10, 10}, {1, 0, 0, 1});
    b.Rect({0, 0, 10, 10}, {0, 1, 0, 1}, nullptr, {0, 0, 1, 1}, &clip);   // clip: same batch, cut to one quad
    // A half radial fill: same batch, cut into a fan of four triangles (two quads).
    b.Rect({0, 0, 10, 10}, {0, 1, 0, 1}, nullptr, {0, 0, 1, 1}, nullptr, {Batch2D::FILL_RADIAL, 0.5f, 0, 1});
    EXPECT_EQ(b.drawCount(), 1);
    EXPECT_EQ(b.quadCount(), 4);
    b.Rect({0, 0, 10, 10}, {1, 1, 1, 1}, tex.get());
    b.Rect({0, 0, 10, 10}, {1, 1, 1, 1}, tex.get());
    EXPECT_EQ(b.drawCount(), 2);
    b.Rect({0, 0, 10, 10}, {1, 1, 1, 1}, tex.get(), {0, 0, 1, 1}, nullptr, {Batch2D::FILL_TEXT, 0, 0, 0});
    EXPECT_EQ(b.drawCount(), 3);   // text shades differently
    b.Rect({0, 0, 10, 10}, {1, 1, 1, 0});                                  // invisible: dropped
    b.Rect({20, 0, 10, 10}, {1, 1, 1, 1}, nullptr, {0, 0, 1, 1}, &clip);   // clipped away
    b.Rect({0, 0, 10, 10}, {1, 1, 1, 1}, nullptr, {0, 0, 1, 1}, nullptr, {Batch2D::FILL_RADIAL, 0.0f, 0, 1});   // empty
    EXPECT_EQ(b.quadCount(), 7);
    b.Clear();
    EXPECT_EQ(b.quadCount(), 0);
}

TEST(Font, MeasuresAndDecodesUtf8) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->MeasureLine("WW", 20), font->MeasureLine("ii", 20));
    // Width scales with size: 40 must measure twice what 20 does, within half a unit.
    EXPECT_NEAR(font->MeasureLine("Money", 40), 2 * font->MeasureLine("Money", 20), 0.5f);
    EXPECT_EQ(font->MeasureLine("", 20), 0.0f);
    EXPECT_GT(font->LineHeight(20), font->Ascent(20));
    // Descent is signed: below the baseline is negative.
    EXPECT_LT(font->Descent(20), 0.0f);
    // Unknown characters take the room of '?', control characters none.
    EXPECT_FLOAT_EQ(font->MeasureLine("\xE4\xB8\xAD", 20), font->MeasureLine("?", 20));
    EXPECT_FLOAT_EQ(font->MeasureLine("a\tb", 20), font->MeasureLine("ab", 20));

    // The first four rows are valid sequences of one to four bytes: C3 A9 gives (3 << 6) | 0x29 =
    // 0xE9. The last three are a cut-off sequence, a byte that can't start one and a bad
    // continuation byte; each must decode to U+FFFD.
    const struct {
        const char* s;
        uint32_t cp;
    } cases[] = {{"A", 'A'}, {"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x20AC}, {"\xF0\x9F\x98\x80", 0x1F600},
                 {"\xC3", 0xFFFD}, {"\xFF", 0xFFFD}, {"\xE2\x28\xA1", 0xFFFD}};
    for (const auto& c : cases) {
        size_t i = 0;
        EXPECT_EQ(Font::NextCodepoint(c.s, i), c.cp) << c.s;
        // Malformed input must still move the index on, or a loop that walks a string by
        // codepoints would never end.
        EXPECT_GE(i, 1u);
    }
}

TEST(Font, BrokenFontFileIsRefused) {
    std::string error;
    EXPECT_EQ(Font::FromMemory({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
}

class Overlay : public ::testing::Test {
protected:
    static constexpr int W = 200, H = 100;
    void SetUp() override {
        WindowOptions o;
        o.mode = WindowMode::Offscreen;
        o.width = W;
        o.height = H;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        ASSERT_TRUE(renderer.Init(256));
        BeginBlackFrame();
    }
    // A new frame cleared to black, with nothing of the 3D world drawn.
    void BeginBlackFrame() { offscreen::ClearedFrame(renderer, W, H, {0, 0, 0, 1}); }
    void TearDown() override {
        renderer.Shutdown();
        window.Destroy();
    }
    glm::ivec3 At(int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * W + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void Draw() {
        renderer.RenderOverlay();
        int w, h;
        ASSERT_TRUE(renderer.ReadPixels(pixels, w, h));
    }
    Window window;
    Renderer renderer;
    std::vector<uint8_t> pixels;
};

TEST_F(Overlay, RectsClipAndRadialFill) {
    // Registered before the order 0 drawer yet painted after it: the order number decides, not the
    // order of registration.
    int id = renderer.AddOverlayDrawer(10, [](Batch2D& b) {
        // Drawn second (higher order): a clipped green bar over the red one.
        Rect2D clip{0, 0, 50, 100};
        b.Rect({0, 10, 100, 20}, {0, 1, 0, 1}, nullptr, {0, 0, 1, 1}, &clip);
        // Half a radial fill, clockwise from the top: the right half of the square.
        b.Rect({120, 20, 60, 60}, {1, 1, 0, 1}, nullptr, {0, 0, 1, 1}, nullptr, {Batch2D::FILL_RADIAL, 0.5f, 0, 1});
    });
    renderer.AddOverlayDrawer(0, [](Batch2D& b) { b.Rect({0, 10, 100, 20}, {1, 0, 0, 1}); });
    Draw();
    EXPECT_EQ(At(25, 20), glm::ivec3(0, 255, 0));    // inside the clip: green on top
    EXPECT_EQ(At(75, 20), glm::ivec3(255, 0, 0));    // outside it: the red below shows
    EXPECT_EQ(At(25, 50), glm::ivec3(0, 0, 0));
    // The square spans x 120 to 180 with its centre at 150, so 165 and 135 fall on either side of
    // the fill's edge.
    EXPECT_EQ(At(165, 50), glm::ivec3(255, 255, 0));  // right half filled
    EXPECT_EQ(At(135, 50), glm::ivec3(0, 0, 0));      // left half empty
    renderer.RemoveOverlayDrawer(id);
}

// Which quarters of a 60 px square a radial fill covers, clockwise from the top-right quarter.
TEST_F(Overlay, RadialFillCoversItsSector) {
    constexpr float PI = 3.14159265f;
    const struct {
        float amount, start, dir;
        bool quarters[4];   // top-right, bottom-right, bottom-left, top-left
    } cases[] = {
        {0.25f, 0, 1, {true, false, false, false}},
        {0.25f, 0, -1, {false, false, false, true}},
        {0.75f, 0, 1, {true, true, true, false}},
        {0.5f, PI * 0.5f, 1, {false, true, true, false}},   // from the right
        {0.5f, PI, -1, {true, true, false, false}},         // from the bottom, counter-clockwise
        {1.0f, 0, 1, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        BeginBlackFrame();
        int id = renderer.AddOverlayDrawer(0, [&](Batch2D& b) {
            b.Rect({20, 20, 60, 60}, {1, 1, 0, 1}, nullptr, {0, 0, 1, 1}, nullptr,
                   {Batch2D::FILL_RADIAL, c.amount, c.start, c.dir});
        });
        Draw();
        renderer.RemoveOverlayDrawer(id);
        // Each quarter sampled away from the sector's edges.
        const glm::ivec2 probe[4] = {{65, 35}, {65, 65}, {35, 65}, {35, 35}};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(At(probe[q].x, probe[q].y) == glm::ivec3(255, 255, 0), c.quarters[q])
                << "amount " << c.amount << " start " << c.start << " dir " << c.dir << " quarter " << q;
    }
}

TEST_F(Overlay, TextLeavesInkInItsBox) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    float width = 0;
    // The lambda runs inside Draw, so width stays 0 until then and must be read afterwards.
    renderer.AddOverlayDrawer(0, [&](Batch2D& b) { width = b.Text(*font, "1.5K", {10, 10}, 40, {1, 1, 1, 1}); });
    Draw();
    EXPECT_NEAR(width, font->MeasureLine("1.5K", 40), 0.01f);
    int ink = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool lit = At(x, y).x > 128;
            // The extra pixel on the right and bottom leaves room for a glyph edge that ends
            // partway through a pixel.
            bool inBox = x >= 10 && x <= 10 + int(width) + 1 && y >= 10 && y <= 10 + int(font->LineHeight(40)) + 1;
            (inBox ? ink : outside) += lit;
        }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(outside, 0);
}

// Text keeps about one pixel of antialiasing at every size: the stem of an "I" crossed along a
// row goes from background to full ink within two pixels, and softness widens that.
TEST_F(Overlay, TextEdgesStayCrispAtEverySize) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    const struct {
        float size, softness;
        int maxRamp;   // partly inked pixels on one side of the stem
    } cases[] = {{14, 0, 2}, {30, 0, 2}, {60, 0, 2}, {60, 0.2f, 12}};
    for (const auto& c : cases) {
        BeginBlackFrame();
        int id = renderer.AddOverlayDrawer(0, [&](Batch2D& b) { b.Text(*font, "I", {20, 5}, c.size, {1, 1, 1, 1}, nullptr, c.softness); });
        Draw();
        renderer.RemoveOverlayDrawer(id);
        const int row = 5 + int(font->Ascent(c.size) * 0.6f);
        int first = -1, last = -1, peak = 0;
        for (int x = 0; x < W; ++x) {
            const int v = At(x, row).x;
            peak = std::max(peak, v);
            if (v > 40) {
                last = x;
                if (first < 0) first = x;
            }
        }
        ASSERT_GE(first, 0) << "size " << c.size << ": no ink";
        int ramp = 0;
        for (int x = first; x <= last && At(x, row).x < 215; ++x) ++ramp;
        EXPECT_LE(ramp, c.maxRamp) << "size " << c.size << " softness " << c.softness;
        if (c.softness > 0) {
            EXPECT_GT(ramp, 2) << "softness widens the edge";
        }
        EXPECT_GE(peak, 215) << "size " << c.size << ": the stem is fully inked";
    }
}

// Glyph quads are cut down to their ink: every pixel comes out as it did from the whole quad,
// crisp, soft or outlined, at small and large sizes.
TEST_F(Overlay, TrimmedGlyphsDrawTheSamePixels) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    const struct {
        float size, softness, outline;   // outline: em fraction of a rim drawn under the glyphs
    } cases[] = {{11, 0, 0}, {24, 0, 0}, {70, 0, 0}, {30, 0.15f, 0}, {24, 0, 0.08f}, {60, 0, 0.12f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> whole;
        for (bool trim : {false, true}) {
            BeginBlackFrame();
            renderer.overlay().trimGlyphs = trim;
            int id = renderer.AddOverlayDrawer(0, [&](Batch2D& b) {
                font->LayoutLine("Wg%1", {8.5f, 3.25f}, c.size, [&](const GlyphQuad& g) {
                    const Rect2D r{g.min.x, g.min.y, g.max.x - g.min.x, g.max.y - g.min.y};
                    const glm::vec4 uv(g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y);
                    if (c.outline > 0)
                        b.Rect(r, {1, 0, 0, 1}, font->atlas().get(), uv, nullptr,
                               {Batch2D::FILL_TEXT, 0, Font::OutlineEdgeShift(c.outline), 0});
                    b.Rect(r, {1, 1, 1, 1}, font->atlas().get(), uv, nullptr, {Batch2D::FILL_TEXT, c.softness, 0, 0});
                });
            });
            Draw();
            renderer.RemoveOverlayDrawer(id);
            if (!trim) whole = pixels;
        }
        renderer.overlay().trimGlyphs = true;
        int differ = 0, inked = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            differ += std::abs(int(pixels[i]) - int(whole[i])) > 1;
            inked += whole[i] > 0 && i % 4 == 0;
        }
        EXPECT_GT(inked, 50) << "size " << c.size;
        EXPECT_EQ(differ, 0) << "size " << c.size << " softness " << c.softness << " outline " << c.outline;
    }
}

// Pictures are cut to their texels that are not wholly transparent: every pixel comes out as it
// did from the whole quad, magnified, minified through the mip levels, mirrored or in part.
TEST_F(Overlay, TrimmedPicturesDrawTheSamePixels) {
    const int tw = 41, th = 23;   // odd sides: the mip levels fold a third texel in
    std::vector<uint8_t> rgba(size_t(tw) * th * 4, 0);
    for (int y = 5; y < 16; ++y)
        for (int x = 9; x < 28; ++x) {
            uint8_t* p = &rgba[(size_t(y) * tw + x) * 4];
            p[0] = uint8_t(x * 9), p[1] = uint8_t(y * 15), p[2] = 200, p[3] = uint8_t(80 + (x * 7 + y * 5) % 176);
        }
    auto tex = std::make_shared<Texture>(tw, th, Texture::Format::RGBA8, rgba);
    const struct {
        Rect2D r;
        glm::vec4 uv;
    } cases[] = {
        {{10.5f, 4.25f, 164, 92}, {0, 0, 1, 1}},      // magnified four times
        {{30, 20, 41, 23}, {0, 0, 1, 1}},             // texel for pixel
        {{60.3f, 40.6f, 14, 8}, {0, 0, 1, 1}},        // a third: mip level 2
        {{100, 30, 6, 3.5f}, {0, 0, 1, 1}},           // smaller still
        {{20, 10, 120, 60}, {1, 1, 0, 0}},            // mirrored both ways
        {{20, 10, 120, 60}, {0.3f, 0.1f, 0.6f, 0.5f}},  // part of it
        {{20, 10, 120, 60}, {0, 0.75f, 1, 1}},        // only transparent rows
    };
    tex->Bind();   // the ink is known from the upload on
    for (const auto& c : cases) {
        std::vector<uint8_t> whole;
        for (bool trim : {false, true}) {
            BeginBlackFrame();
            renderer.overlay().trimGlyphs = trim;
            int id = renderer.AddOverlayDrawer(0, [&](Batch2D& b) { b.Rect(c.r, {1, 1, 1, 0.9f}, tex.get(), c.uv); });
            Draw();
            renderer.RemoveOverlayDrawer(id);
            if (!trim) whole = pixels;
        }
        renderer.overlay().trimGlyphs = true;
        int differ = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differ += std::abs(int(pixels[i]) - int(whole[i])) > 1;
        EXPECT_EQ(differ, 0) << "rect " << c.r.x << "," << c.r.y << " " << c.r.width << "x" << c.r.height << " uv "
                             << c.uv.x << "," << c.uv.y << "," << c.uv.z << "," << c.uv.w;
    }
}

// A picture drawn far smaller than it is samples its mip levels: a fine black-and-white check
// reads as grey, not as black (a missing level) or as one of its squares.
TEST_F(Overlay, SmallDrawnPictureShowsItsMipLevels) {
    const int side = 64;
    std::vector<uint8_t> check(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* p = &check[(size_t(y) * side + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    Texture texture(side, side, Texture::Format::RGBA8, check);
    renderer.AddOverlayDrawer(0, [&](Batch2D& b) { b.Rect({20, 20, 8, 8}, {1, 1, 1, 1}, &texture); });
    Draw();
    for (glm::ivec2 at : {glm::ivec2(22, 22), glm::ivec2(25, 24)})
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(At(at.x, at.y)[c], 128, 12) << at.x << "," << at.y;
}

// A picture read from a file keeps no CPU copy once uploaded; a new context reads the file
// again, and a file gone by then is reported and draws nothing instead of crashing.
TEST_F(Overlay, FilePictureIsReadAgainForANewUpload) {
    const std::string path = (std::filesystem::temp_directory_path() / "portivo_reupload.png").string();
    const std::vector<uint8_t> red(4 * 4 * 4, 0);
    std::vector<uint8_t> px = red;
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 3] = 255;
    ASSERT_TRUE(WritePng(path, 4, 4, px));
    ReleaseSharedTextures();
    auto texture = LoadTexture(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->pixels().empty()) << "decoded when first drawn";
    renderer.AddOverlayDrawer(0, [&](Batch2D& b) { b.Rect({20, 20, 20, 20}, {1, 1, 1, 1}, texture.get()); });
    Draw();
    EXPECT_EQ(At(30, 30), glm::ivec3(255, 0, 0));
    EXPECT_TRUE(texture->pixels().empty());

    texture->ReleaseGL();   // as when the context goes
    Draw();
    EXPECT_EQ(At(30, 30), glm::ivec3(255, 0, 0));

    texture->ReleaseGL();
    std::filesystem::remove(path);
    LogCapture log;
    Draw();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "portivo_reupload.png")) << "the missing file is named";
    EXPECT_EQ(texture->glId(), 0u);
    ReleaseSharedTextures();
}

// A picture whose header reads but whose pixels are cut short is found out when first drawn:
// logged with its name and drawn plain, as a missing one is.
TEST_F(Overlay, PictureDamagedPastItsHeaderDrawsNothing) {
    const std::string path = (std::filesystem::temp_directory_path() / "portivo_cut_short.png").string();
    std::vector<uint8_t> px(32 * 32 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37);   // noise: no run compresses it away
    ASSERT_TRUE(WritePng(path, 32, 32, px));
    std::filesystem::resize_file(path, 100);
    ReleaseSharedTextures();
    auto texture = LoadTexture(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 32);
    renderer.AddOverlayDrawer(0, [&](Batch2D& b) { b.Rect({20, 20, 20, 20}, {1, 1, 1, 1}, texture.get()); });
    LogCapture log;
    Draw();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "portivo_cut_short.png"));
    EXPECT_EQ(texture->glId(), 0u);
    EXPECT_EQ(At(30, 30), glm::ivec3(255, 255, 255));
    std::filesystem::remove(path);
    ReleaseSharedTextures();
}

}  // namespace
}  // namespace engine
