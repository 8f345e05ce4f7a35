/*
 * Turns a TrueType font into signed-distance glyphs in one square atlas and looks up their metrics
 * for layout. FromMemory bakes a starting set; after that Find and HasGlyph bake other code points
 * on demand through Bake and Place, which may double the atlas. These const methods therefore
 * change the glyph table, packer and atlas, so calls on one Font must not overlap between threads.
 * Load shares fonts by path.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace engine {
namespace {

// Latin-1 plus the typographic marks game texts use.
std::vector<uint32_t> Charset() {
    std::vector<uint32_t> cs;
    for (uint32_t c = 32; c < 127; ++c) cs.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cs.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0xFFFDu})
        cs.push_back(c);
    return cs;
}

std::map<std::string, std::shared_ptr<Font>> sharedFonts;

}  // namespace

// Needs i < s.size() and moves i on by at least one byte, so a loop over the text ends. The bytes
// C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9.
uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call starts a new
        // character at it.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// The atlas's free space: a skyline packer over the current side, kept between bakes.
struct Font::Packer {
    int side = 0;
    stbrp_context ctx{};
    std::vector<stbrp_node> nodes;
    // One node per column lets the packer work with exact widths. ctx keeps pointers into nodes,
    // so the vector must not be resized without another Reset.
    void Reset(int newSide) {
        side = newSide;
        nodes.assign(size_t(side), stbrp_node{});
        stbrp_init_target(&ctx, side, side, nodes.data(), int(nodes.size()));
    }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> bytes, std::string& error) {
    auto font = std::shared_ptr<Font>(new Font());
    // stbtt_fontinfo points into these bytes rather than copying them, so they must stay unchanged
    // for the life of the font.
    font->ttf = std::move(bytes);
    auto info = std::make_shared<stbtt_fontinfo>();
    if (font->ttf.size() < 12 || stbtt_GetNumberOfFonts(font->ttf.data()) < 1 ||
        !stbtt_InitFont(info.get(), font->ttf.data(), stbtt_GetFontOffsetForIndex(font->ttf.data(), 0))) {
        error = "not a TrueType font";
        return nullptr;
    }
    font->info = info;
    float scale = stbtt_ScaleForMappingEmToPixels(info.get(), BAKE_SIZE);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(info.get(), &a, &d, &g);
    font->ascent = a * scale;
    font->descent = d * scale;
    font->lineGap = g * scale;

    // Latin-1 at once: its glyphs are packed together, in the smallest square that holds them
    // (1024 for DejaVu), which leaves room for the letters of other scripts baked later.
    struct Baked {
        uint32_t cp;
        int w, h;
        unsigned char* px;
    };
    std::vector<Baked> baked;
    std::vector<stbrp_rect> rects;
    for (uint32_t cp : Charset()) {
        int index = stbtt_FindGlyphIndex(info.get(), int(cp));
        // Index 0 is the font's missing-glyph shape; it is kept only for U+FFFD, so that code
        // point has an entry in each font.
        if (index == 0 && cp != 0xFFFD) continue;
        Glyph glyph;
        glyph.index = index;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info.get(), index, &adv, &lsb);
        glyph.advance = adv * scale;
        int w = 0, h = 0, xo = 0, yo = 0;
        // The outline gets the value 128, which the text shader reads as about 0.5, and the value
        // falls to 0 at SPREAD pixels outside. A null result means there is nothing to draw, as
        // for a space.
        unsigned char* px = stbtt_GetGlyphSDF(info.get(), scale, index, SPREAD, 128, 128.0f / SPREAD, &w, &h, &xo, &yo);
        if (px) {
            glyph.offset = {float(xo), float(yo)};
            glyph.size = {float(w), float(h)};
            baked.push_back({cp, w, h, px});
            stbrp_rect r{};
            r.id = int(baked.size() - 1);
            // The spare column and row keep texture filtering from picking up a neighbouring
            // glyph.
            r.w = w + 1;
            r.h = h + 1;
            rects.push_back(r);
        }
        font->glyphs[cp] = glyph;
    }
    font->packer = std::make_unique<Packer>();
    // Tries 256, 512 and so on until every box fits; at MAX_ATLAS it stops and accepts that some
    // are left unpacked.
    for (int side = 256;; side *= 2) {
        font->packer->Reset(side);
        for (auto& r : rects) r.was_packed = 0;
        if (stbrp_pack_rects(&font->packer->ctx, rects.data(), int(rects.size())) || side >= MAX_ATLAS) break;
    }
    const int side = font->packer->side;
    std::vector<uint8_t> atlas(size_t(side) * side, 0);
    for (const auto& r : rects) {
        const Baked& b = baked[size_t(r.id)];
        if (r.was_packed) {
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x) atlas[size_t(r.y + y) * side + size_t(r.x + x)] = b.px[y * b.w + x];
            Glyph& slot = font->glyphs[b.cp];
            slot.uvMin = {float(r.x) / side, float(r.y) / side};
            slot.uvMax = {float(r.x + b.w) / side, float(r.y + b.h) / side};
        } else {
            font->glyphs[b.cp].size = glm::vec2(0.0f);
        }
        stbtt_FreeSDF(b.px, nullptr);
    }
    font->atlasTexture = std::make_shared<Texture>(side, side, Texture::Format::R8, std::move(atlas));
    return font;
}

// Finds room for a W x H box, doubling the atlas when it is full: the old pixels keep their
// place in the top-left quarter, so only the texture coordinates scale (a new generation).
bool Font::Place(int w, int h, int& x, int& y) const {
    for (;;) {
        stbrp_rect r{};
        r.w = w;
        r.h = h;
        if (stbrp_pack_rects(&packer->ctx, &r, 1) && r.was_packed) {
            x = r.x;
            y = r.y;
            return true;
        }
        const int old = packer->side;
        if (old >= MAX_ATLAS) return false;
        const int side = old * 2;
        std::vector<uint8_t> grown(size_t(side) * side, 0);
        const auto& px = atlasTexture->pixels();
        for (int row = 0; row < old; ++row)
            std::copy_n(px.begin() + std::ptrdiff_t(row) * old, old, grown.begin() + std::ptrdiff_t(row) * side);
        atlasTexture->SetPixels(side, side, std::move(grown));
        packer->Reset(side);
        stbrp_rect used{};
        // The old square goes in first as one box, so new glyphs land beside or below it and not
        // on top of old pixels.
        used.w = old;
        used.h = old;
        stbrp_pack_rects(&packer->ctx, &used, 1);   // an empty skyline puts it at the origin
        // From 1024 to 2048, a glyph at pixel 512 goes from u 0.5 to 0.25. Coordinates copied out
        // earlier no longer match, which the raised atlasGeneration shows.
        for (auto& [cp, g] : glyphs) {
            g.uvMin *= 0.5f;
            g.uvMax *= 0.5f;
        }
        ++atlasGeneration;
    }
}

// Returns false only if the font lacks the code point, and records that in missing so that the
// lookup is not repeated.
bool Font::Bake(uint32_t cp) const {
    auto* fi = static_cast<stbtt_fontinfo*>(info.get());
    const int index = stbtt_FindGlyphIndex(fi, int(cp));
    if (index == 0) {
        missing[cp] = true;
        return false;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(fi, BAKE_SIZE);
    Glyph glyph;
    glyph.index = index;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(fi, index, &adv, &lsb);
    glyph.advance = adv * scale;
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* px = stbtt_GetGlyphSDF(fi, scale, index, SPREAD, 128, 128.0f / SPREAD, &w, &h, &xo, &yo);
    int x = 0, y = 0;
    if (px && Place(w + 1, h + 1, x, y)) {
        // Read after Place, which may have doubled the side.
        const int side = packer->side;
        std::vector<uint8_t>& atlas = atlasTexture->MutablePixels();
        for (int row = 0; row < h; ++row)
            std::copy_n(px + row * w, w, atlas.begin() + std::ptrdiff_t(y + row) * side + x);
        atlasTexture->PixelsChanged();
        glyph.offset = {float(xo), float(yo)};
        glyph.size = {float(w), float(h)};
        glyph.uvMin = {float(x) / side, float(y) / side};
        glyph.uvMax = {float(x + w) / side, float(y + h) / side};
    }
    if (px) stbtt_FreeSDF(px, nullptr);
    glyphs[cp] = glyph;   // a glyph without ink (a space) or without room still advances
    return true;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    // The key is the path as given. A font that failed to load is stored as null, so later calls
    // return null without reading or logging again.
    auto it = sharedFonts.find(path);
    if (it != sharedFonts.end()) return it->second;
    std::string full = !path.empty() && path[0] == '/' ? path : Application::assetsPath() + path;
    std::ifstream f(full, std::ios::binary);
    std::shared_ptr<Font> font;
    if (!f) {
        Log::ErrorF("[Renderer]: Cannot open font {}", path);
    } else {
        std::string error;
        font = FromMemory(std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), error);
        if (!font) Log::ErrorF("[Renderer]: Cannot read font {}: {}", path, error);
    }
    sharedFonts[path] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() { return Load("fonts/DejaVuSans-Bold.ttf"); }

const Font::Glyph* Font::Find(uint32_t cp) const {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return &it->second;
    if (cp < 32) return nullptr;   // control characters take no room
    if (!missing.count(cp) && packer && Bake(cp)) return &glyphs[cp];
    // Stands in for a code point the font lacks; the result is null if '?' is absent too.
    it = glyphs.find('?');
    return it != glyphs.end() ? &it->second : nullptr;
}

// Takes glyph indices, not code points, and returns pixels at BAKE_SIZE, so the caller has to
// scale the result by size / BAKE_SIZE.
float Font::Kern(int a, int b) const {
    auto* fi = static_cast<stbtt_fontinfo*>(info.get());
    return float(stbtt_GetGlyphKernAdvance(fi, a, b)) * stbtt_ScaleForMappingEmToPixels(fi, BAKE_SIZE);
}

// Unlike Find, this does not count the '?' fallback. Asking may bake the glyph, and one without
// ink counts as present.
bool Font::HasGlyph(uint32_t cp) const {
    return cp >= 32 && (glyphs.count(cp) > 0 || (!missing.count(cp) && packer && Bake(cp)));
}

float Font::Advance(uint32_t cp, float size) const {
    const Glyph* g = Find(cp);
    return g ? g->advance * size / BAKE_SIZE : 0.0f;
}

// Runs the real layout with a callback that drops the quads, so the width agrees with what
// Batch2D::Text returns.
float Font::MeasureLine(std::string_view text, float size) const {
    return LayoutLine(text, glm::vec2(0.0f), size, [](const GlyphQuad&) {});
}

}  // namespace engine
