#pragma once
// TrueType fonts through stb_truetype, baked into a signed-distance atlas so the same glyphs
// stay sharp at every UI scale and on 3D text. Works headless (metrics and layout).
// Latin-1 is baked at load; any other character the face has (Cyrillic, Latin Extended-A ...)
// is baked the first time a text asks for it, so a language costs only the letters it shows.
// Load keeps the Latin-1 bake in a cache folder, so only the first start pays for it.

#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct GlyphQuad {
    glm::vec2 min, max;      // pixels, y down from the pen's line top (ascent at y = ascent)
    glm::vec2 uvMin, uvMax;
};

class Font {
public:
    ~Font();
    // Loads a .ttf (relative to the assets folder unless absolute), cached per path. Null with a
    // logged error when the file is missing or not a font. The bake goes through CacheFolder().
    static std::shared_ptr<Font> Load(const std::string& path);
    // assets/fonts/DejaVuSans-Bold.ttf: the game's default face.
    static std::shared_ptr<Font> Default();
    // Bakes from the bytes of a .ttf. With CACHE_FOLDER, reads the Latin-1 bake from the file
    // there that matches these bytes and the bake's parameters, or bakes and writes that file; a
    // damaged or foreign file is baked over. A folder that cannot be written only costs the time.
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> ttf, std::string& error,
                                            const std::string& cacheFolder = {});
    // Where Load keeps its bakes: Application::cachePath() + "fonts/" unless set; empty: no cache.
    static const std::string& CacheFolder();
    static void SetCacheFolder(std::string folder);
    // The cache file FromMemory uses for TTF in FOLDER.
    static std::string CacheFile(const std::vector<uint8_t>& ttf, const std::string& folder);
    // True when this font's Latin-1 glyphs came from a cache file rather than a bake.
    bool fromCache() const { return loadedFromCache; }
    // Letters baked since the cache file was read or written (another script's) are added to it,
    // so the next start reads them too. For every font Load made; the game calls it as it quits.
    static void WriteCaches();
    bool WriteCache() const;   // false when there was nothing to add or no file to add it to

    // Metrics at SIZE pixels (the em height).
    float Ascent(float size) const { return ascent * size / BAKE_SIZE; }
    float Descent(float size) const { return descent * size / BAKE_SIZE; }   // negative
    float LineHeight(float size) const { return (ascent - descent + lineGap) * size / BAKE_SIZE; }
    float Advance(uint32_t codepoint, float size) const;
    // Width of one line of UTF-8 text (newlines end the measure).
    float MeasureLine(std::string_view text, float size) const;

    // Lays out one line from PEN (top-left of the line box, y down) and calls OUT(quad) for each
    // visible glyph; returns the pen advance. Unknown characters are drawn as '?'.
    template <class F>
    float LayoutLine(std::string_view text, glm::vec2 pen, float size, F&& out) const;

    // The atlas: single channel, distance 0.5 on the glyph edge, SPREAD pixels of falloff.
    std::shared_ptr<Texture> atlas() const { return atlasTexture; }
    // Changes when the atlas grows and every glyph's texture coordinates move: laid-out glyph
    // quads of an older generation must be laid out again.
    uint32_t generation() const { return atlasGeneration; }
    // True when the face draws CP (not as '?').
    bool HasGlyph(uint32_t cp) const;
    // Glyphs in the atlas so far (baked, or read from the cache file and drawn).
    size_t BakedGlyphCount() const { return glyphs.size(); }
    static constexpr float BAKE_SIZE = 40.0f;
    static constexpr int SPREAD = 6;
    static constexpr int MAX_ATLAS = 4096;   // side in pixels
    float spreadAt(float size) const { return SPREAD * size / BAKE_SIZE; }
    // How far below 0.5 the edge of an outline EM_FRACTION of the em thick lies in the atlas's
    // distance values; thick outlines are capped by the falloff baked around each glyph.
    static float OutlineEdgeShift(float emFraction) {
        const float shift = emFraction * BAKE_SIZE * (128.0f / SPREAD) / 255.0f;
        return shift < 0.0f ? 0.0f : shift > 0.45f ? 0.45f : shift;
    }

    // Decodes one code point from UTF-8 at I (advancing it); U+FFFD for malformed bytes.
    static uint32_t NextCodepoint(std::string_view s, size_t& i);

private:
    struct Glyph {
        glm::vec2 offset{0.0f}, size{0.0f};   // quad in baked pixels relative to the pen on the baseline
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        float advance = 0.0f;
        int index = 0;                         // glyph index for kerning
    };
    struct Packer;
    struct Baked;
    void Assemble(const std::vector<Baked>& baked);
    const Glyph* Find(uint32_t cp) const;
    bool Bake(uint32_t cp) const;
    bool TakeSpare(uint32_t cp) const;
    bool Place(int w, int h, int& x, int& y) const;
    float Kern(int a, int b) const;

    std::vector<uint8_t> ttf;
    std::shared_ptr<void> info;   // stbtt_fontinfo
    // Grown on demand by const lookups (layout), hence mutable; the main thread only.
    mutable std::unordered_map<uint32_t, Glyph> glyphs;
    mutable std::unordered_map<uint32_t, bool> missing;   // characters the face lacks
    mutable std::unique_ptr<Packer> packer;
    mutable uint32_t atlasGeneration = 0;
    float ascent = 0, descent = 0, lineGap = 0;
    bool loadedFromCache = false;
    std::string cacheFile;
    uint64_t cacheKey = 0;
    mutable bool cacheBehind = false;   // glyphs baked that the cache file lacks
    mutable std::vector<Baked> spare;   // read from the cache file, not in the atlas yet; by code point
    std::shared_ptr<Texture> atlasTexture;
};

template <class F>
float Font::LayoutLine(std::string_view text, glm::vec2 pen, float size, F&& out) const {
    float k = size / BAKE_SIZE;
    float x = pen.x, baseline = pen.y + Ascent(size);
    int prev = -1;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') break;
        const Glyph* g = Find(cp);
        if (!g) continue;
        if (prev >= 0) x += Kern(prev, g->index) * k;
        if (g->size.x > 0) {
            glm::vec2 mn(x + g->offset.x * k, baseline + g->offset.y * k);
            out(GlyphQuad{mn, mn + g->size * k, g->uvMin, g->uvMax});
        }
        x += g->advance * k;
        prev = g->index;
    }
    return x - pen.x;
}

}  // namespace engine
