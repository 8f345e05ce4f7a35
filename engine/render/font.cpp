#include "engine/render/font.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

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

uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> bytes, std::string& error) {
    auto font = std::shared_ptr<Font>(new Font());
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

    struct Baked {
        uint32_t cp;
        int w, h;
        unsigned char* px;
    };
    std::vector<Baked> baked;
    std::vector<stbrp_rect> rects;
    for (uint32_t cp : Charset()) {
        int index = stbtt_FindGlyphIndex(info.get(), int(cp));
        if (index == 0 && cp != 0xFFFD) continue;
        Glyph glyph;
        glyph.index = index;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info.get(), index, &adv, &lsb);
        glyph.advance = adv * scale;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* px = stbtt_GetGlyphSDF(info.get(), scale, index, SPREAD, 128, 128.0f / SPREAD, &w, &h, &xo, &yo);
        if (px) {
            glyph.offset = {float(xo), float(yo)};
            glyph.size = {float(w), float(h)};
            baked.push_back({cp, w, h, px});
            stbrp_rect r{};
            r.id = int(baked.size() - 1);
            r.w = w + 1;
            r.h = h + 1;
            rects.push_back(r);
        }
        font->glyphs[cp] = glyph;
    }
    int side = 256;
    std::vector<stbrp_node> nodes;
    for (;; side *= 2) {
        nodes.assign(size_t(side), stbrp_node{});
        stbrp_context ctx;
        stbrp_init_target(&ctx, side, side, nodes.data(), int(nodes.size()));
        for (auto& r : rects) r.was_packed = 0;
        if (stbrp_pack_rects(&ctx, rects.data(), int(rects.size())) || side >= 4096) break;
    }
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

std::shared_ptr<Font> Font::Load(const std::string& path) {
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
    it = glyphs.find('?');
    return it != glyphs.end() ? &it->second : nullptr;
}

float Font::Kern(int a, int b) const {
    auto* fi = static_cast<stbtt_fontinfo*>(info.get());
    return float(stbtt_GetGlyphKernAdvance(fi, a, b)) * stbtt_ScaleForMappingEmToPixels(fi, BAKE_SIZE);
}

float Font::Advance(uint32_t cp, float size) const {
    const Glyph* g = Find(cp);
    return g ? g->advance * size / BAKE_SIZE : 0.0f;
}

float Font::MeasureLine(std::string_view text, float size) const {
    return LayoutLine(text, glm::vec2(0.0f), size, [](const GlyphQuad&) {});
}

}  // namespace engine
