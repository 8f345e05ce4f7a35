/*
 * Turns a TrueType face into a one-channel distance-field atlas and answers glyph lookups from it.
 * FromMemory takes the starting character set from the cache file or bakes it, and Assemble packs
 * it into the first atlas. Later lookups enter through Find or HasGlyph: an unknown code point
 * goes to Bake, which tries the spare glyphs of the cache, then the face itself, and asks Place
 * for room. These lookups are const yet change the glyph table, packer and texture, so texture
 * coordinates taken earlier are stale once atlasGeneration moves. WriteCache copies the glyphs
 * back out of the atlas for the next start.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/cache_file.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace engine {
namespace {

// Latin-1 plus the typographic marks game texts use.
std::vector<uint32_t> Charset() {
    // Must stay in ascending order, because FromMemory searches it with binary_search. The list is
    // also hashed into the cache key, so changing it gives each face a new cache file.
    std::vector<uint32_t> cs;
    for (uint32_t c = 32; c < 127; ++c) cs.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cs.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0xFFFDu})
        cs.push_back(c);
    return cs;
}

// Keyed by the path as passed to Load. A font that failed to load is kept as null.
std::map<std::string, std::shared_ptr<Font>> sharedFonts;

}  // namespace

uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes on it: C3 followed by 'A' gives
        // 0xFFFD and then 'A'.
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
    void Reset(int newSide) {
        side = newSide;
        // The context points into this array, so the nodes are sized before stbrp_init_target and
        // left alone until the next Reset. One node per pixel column lets the packer place boxes
        // at single-pixel steps.
        nodes.assign(size_t(side), stbrp_node{});
        stbrp_init_target(&ctx, side, side, nodes.data(), int(nodes.size()));
    }
};

// One glyph's distance field as baked (or read back from the cache): what the atlas is built from.
struct Font::Baked {
    uint32_t cp = 0;
    int32_t index = 0;
    float advance = 0.0f;
    int32_t xo = 0, yo = 0, w = 0, h = 0;   // no ink when w or h is 0
    std::vector<uint8_t> px;
};

// Defined here, where Packer and Baked are complete types, which destroying the members that hold
// them requires.
Font::~Font() = default;

namespace {

// The cache file: a header, one record per glyph, then the glyphs' pixels in record order.
constexpr uint32_t CACHE_MAGIC = 0x44535650;   // "PVSD"
// Goes into both the header and the key. Raise it when the layout of the header or records, or the
// way glyphs are baked, changes; older files are then ignored.
constexpr uint32_t CACHE_VERSION = 1;
constexpr int32_t MAX_GLYPH_SIDE = 1024;
// Written as raw memory, so field order and types are the file format. payloadHash covers
// everything after the header, records and pixels alike.
struct CacheHeader {
    uint32_t magic, version;
    uint64_t key, payloadHash;
    uint32_t glyphCount, pixelBytes;
};
struct CacheRecord {
    uint32_t cp;
    int32_t index;
    float advance;
    int32_t xo, yo, w, h;
};

// Chains the hash over the font's bytes, the bake settings and the character set. A change in one
// of them leads to another file name, so an old bake is not picked up for new settings.
uint64_t CacheKey(const std::vector<uint8_t>& ttf) {
    uint64_t h = cache::Hash(ttf.data(), ttf.size());
    const float params[] = {Font::BAKE_SIZE, float(Font::SPREAD), float(CACHE_VERSION)};
    h = cache::Hash(reinterpret_cast<const uint8_t*>(params), sizeof params, h);
    const std::vector<uint32_t> cs = Charset();
    return cache::Hash(reinterpret_cast<const uint8_t*>(cs.data()), cs.size() * sizeof(uint32_t), h);
}

std::string& CacheFolderSetting() {
    // A function-local static, so the cache path is asked for at first use and not during static
    // initialisation.
    static std::string folder = Application::cachePath() + "fonts/";
    return folder;
}

// Reads the bake of the face with KEY from FILE; false (BAKED untouched) when it is missing,
// damaged or another face's.
template <class Baked>
bool ReadCache(const std::string& file, uint64_t key, int glyphsInFace, std::vector<Baked>& baked) {
    std::vector<uint8_t> bytes;
    if (!cache::Read(file, bytes)) return false;
    CacheHeader h{};
    if (bytes.size() < sizeof h) return false;
    std::memcpy(&h, bytes.data(), sizeof h);
    // The size has to match exactly before the contents are hashed: with a 32-byte header and
    // 28-byte records, 2 glyphs and 500 pixel bytes make 32 + 56 + 500 = 588. The cap on
    // glyphCount also bounds the allocation below.
    if (h.magic != CACHE_MAGIC || h.version != CACHE_VERSION || h.key != key || h.glyphCount > 65536 ||
        bytes.size() != sizeof h + size_t(h.glyphCount) * sizeof(CacheRecord) + h.pixelBytes ||
        cache::Hash(bytes.data() + sizeof h, bytes.size() - sizeof h) != h.payloadHash)
        return false;
    std::vector<Baked> out(h.glyphCount);
    const uint8_t* rec = bytes.data() + sizeof h;
    const uint8_t* px = rec + size_t(h.glyphCount) * sizeof(CacheRecord);
    size_t pixelsLeft = h.pixelBytes;
    for (Baked& b : out) {
        CacheRecord r;
        std::memcpy(&r, rec, sizeof r);
        rec += sizeof r;
        // The advance test is written as a negated range so that NaN fails it too. The index must
        // exist in this face because it is later handed to stb_truetype for kerning.
        if (r.index < 0 || r.index >= glyphsInFace || r.w < 0 || r.h < 0 || r.w > MAX_GLYPH_SIDE || r.h > MAX_GLYPH_SIDE ||
            !(r.advance >= 0.0f && r.advance < 1e4f) || std::abs(r.xo) > MAX_GLYPH_SIDE || std::abs(r.yo) > MAX_GLYPH_SIDE)
            return false;
        const size_t n = size_t(r.w) * size_t(r.h);
        // Keeps a record from claiming pixels beyond the end of the buffer.
        if (n > pixelsLeft) return false;
        b.cp = r.cp;
        b.index = r.index;
        b.advance = r.advance;
        b.xo = r.xo;
        b.yo = r.yo;
        b.w = r.w;
        b.h = r.h;
        b.px.assign(px, px + n);
        px += n;
        pixelsLeft -= n;
    }
    // Leftover pixels mean the records and the pixel block do not belong together. BAKED is
    // assigned only after this last test, which is what leaves it untouched on failure.
    if (pixelsLeft != 0) return false;
    baked = std::move(out);
    return true;
}

template <class Baked>
void WriteCacheFile(const std::string& file, uint64_t key, const std::vector<Baked>& baked) {
    size_t pixelBytes = 0;
    for (const Baked& b : baked) pixelBytes += b.px.size();
    // Leaves room for the header, which is filled in last because its hash needs the finished
    // records and pixels.
    std::vector<uint8_t> bytes(sizeof(CacheHeader));
    bytes.reserve(sizeof(CacheHeader) + baked.size() * sizeof(CacheRecord) + pixelBytes);
    for (const Baked& b : baked) {
        const CacheRecord r{b.cp, b.index, b.advance, b.xo, b.yo, b.w, b.h};
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    for (const Baked& b : baked) bytes.insert(bytes.end(), b.px.begin(), b.px.end());
    const CacheHeader h{CACHE_MAGIC, CACHE_VERSION, key,
                        cache::Hash(bytes.data() + sizeof(CacheHeader), bytes.size() - sizeof(CacheHeader)),
                        uint32_t(baked.size()), uint32_t(pixelBytes)};
    std::memcpy(bytes.data(), &h, sizeof h);
    cache::Write(file, bytes, "font");
}

}  // namespace

const std::string& Font::CacheFolder() { return CacheFolderSetting(); }

// An empty folder is kept empty, and fonts loaded afterwards then neither read nor write a cache
// file.
void Font::SetCacheFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    CacheFolderSetting() = std::move(folder);
}

// The name comes from the font's contents, not its path, so copies of one face share a cache file.
std::string Font::CacheFile(const std::vector<uint8_t>& ttf, const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir + cache::Hex(CacheKey(ttf)) + ".sdf";
}

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> bytes, std::string& error, const std::string& cacheFolder) {
    auto font = std::shared_ptr<Font>(new Font());
    // stb_truetype keeps a pointer into these bytes rather than a copy. They must be in their
    // final place before stbtt_InitFont and stay unchanged for the font's life.
    font->ttf = std::move(bytes);
    auto info = std::make_shared<stbtt_fontinfo>();
    // The length is tested first because stb_truetype reads the header without knowing how many
    // bytes there are.
    if (font->ttf.size() < 12 || stbtt_GetNumberOfFonts(font->ttf.data()) < 1 ||
        !stbtt_InitFont(info.get(), font->ttf.data(), stbtt_GetFontOffsetForIndex(font->ttf.data(), 0))) {
        error = "not a TrueType font";
        return nullptr;
    }
    font->info = info;
    // Converts font units to pixels at BAKE_SIZE. All stored metrics are in that unit, and callers
    // scale them by size / BAKE_SIZE.
    float scale = stbtt_ScaleForMappingEmToPixels(info.get(), BAKE_SIZE);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(info.get(), &a, &d, &g);
    font->ascent = a * scale;
    font->descent = d * scale;
    font->lineGap = g * scale;

    std::vector<Baked> baked;
    const uint64_t key = cacheFolder.empty() ? 0 : CacheKey(font->ttf);
    const std::string file = cacheFolder.empty() ? std::string() : CacheFile(font->ttf, cacheFolder);
    font->cacheFile = file;
    font->cacheKey = key;
    if (!file.empty() && ReadCache(file, key, info->numGlyphs, baked)) {
        font->loadedFromCache = true;
        // Letters of other scripts a run added wait beside the atlas until drawn: a game in
        // one language keeps the atlas at Latin-1's size.
        const std::vector<uint32_t> base = Charset();
        std::vector<Baked> latin;
        for (Baked& b : baked) (std::binary_search(base.begin(), base.end(), b.cp) ? latin : font->spare).push_back(std::move(b));
        baked = std::move(latin);
        // TakeSpare looks letters up with lower_bound, which needs this order.
        std::sort(font->spare.begin(), font->spare.end(), [](const Baked& l, const Baked& r) { return l.cp < r.cp; });
    } else {
        for (uint32_t cp : Charset()) {
            const int index = stbtt_FindGlyphIndex(info.get(), int(cp));
            // Index 0 is the face's own "missing" shape. Characters the face lacks are left out,
            // except 0xFFFD, which may use that shape.
            if (index == 0 && cp != 0xFFFD) continue;
            Baked b;
            b.cp = cp;
            b.index = index;
            int adv = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(info.get(), index, &adv, &lsb);
            b.advance = adv * scale;
            int w = 0, h = 0, xo = 0, yo = 0;
            // The outline is stored as 128 and the value falls by 128 / SPREAD per pixel outwards:
            // 64 at half of SPREAD, 0 at SPREAD. The result is null for a glyph without ink, such
            // as a space, which then keeps only its advance.
            unsigned char* px = stbtt_GetGlyphSDF(info.get(), scale, index, SPREAD, 128, 128.0f / SPREAD, &w, &h, &xo, &yo);
            if (px) {
                b.xo = xo;
                b.yo = yo;
                b.w = w;
                b.h = h;
                b.px.assign(px, px + size_t(w) * size_t(h));
                stbtt_FreeSDF(px, nullptr);
            }
            baked.push_back(std::move(b));
        }
        if (!file.empty()) WriteCacheFile(file, key, baked);
    }
    font->Assemble(baked);
    return font;
}

// Latin-1's glyphs are packed together, in the smallest square that holds them (1024 for
// DejaVu), which leaves room for the letters of other scripts baked later.
void Font::Assemble(const std::vector<Baked>& baked) {
    std::vector<stbrp_rect> rects;
    for (size_t i = 0; i < baked.size(); ++i) {
        const Baked& b = baked[i];
        Glyph glyph;
        glyph.index = b.index;
        glyph.advance = b.advance;
        if (b.w > 0 && b.h > 0) {
            glyph.offset = {float(b.xo), float(b.yo)};
            glyph.size = {float(b.w), float(b.h)};
            stbrp_rect r{};
            r.id = int(i);
            // One spare column and row stay zero between neighbours, so filtered sampling at a
            // glyph's edge does not pick up the next one. The texture coordinates leave this
            // margin out.
            r.w = b.w + 1;
            r.h = b.h + 1;
            rects.push_back(r);
        }
        glyphs[b.cp] = glyph;
    }
    packer = std::make_unique<Packer>();
    // Tries 256, 512 and so on until everything fits or MAX_ATLAS is reached. Each try starts from
    // an empty packer, since a failed one has already used up part of the space.
    for (int side = 256;; side *= 2) {
        packer->Reset(side);
        for (auto& r : rects) r.was_packed = 0;
        if (stbrp_pack_rects(&packer->ctx, rects.data(), int(rects.size())) || side >= MAX_ATLAS) break;
    }
    const int side = packer->side;
    std::vector<uint8_t> atlas(size_t(side) * side, 0);
    for (const auto& r : rects) {
        const Baked& b = baked[size_t(r.id)];
        Glyph& slot = glyphs[b.cp];
        // No room even at the largest side: with a zero size the glyph draws nothing but still
        // advances the pen.
        if (!r.was_packed) {
            slot.size = glm::vec2(0.0f);
            continue;
        }
        for (int y = 0; y < b.h; ++y)
            std::copy_n(b.px.begin() + std::ptrdiff_t(y) * b.w, b.w, atlas.begin() + std::ptrdiff_t(r.y + y) * side + r.x);
        slot.uvMin = {float(r.x) / side, float(r.y) / side};
        slot.uvMax = {float(r.x + b.w) / side, float(r.y + b.h) / side};
    }
    atlasTexture = std::make_shared<Texture>(side, side, Texture::Format::R8, std::move(atlas));
}

// Finds room for a W x H box, doubling the atlas when it is full: the old pixels keep their
// place in the top-left quarter, so only the texture coordinates scale (a new generation).
bool Font::Place(int w, int h, int& x, int& y) const {
    // Each round either places the box, doubles the side or gives up at MAX_ATLAS, so the loop
    // ends. X and Y are set only on success.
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
        // The packer cannot be enlarged in place, so it starts anew and the old square is reserved
        // as one box. Gaps inside that square are given up; new glyphs go to the right of it and
        // below.
        packer->Reset(side);
        stbrp_rect used{};
        used.w = old;
        used.h = old;
        stbrp_pack_rects(&packer->ctx, &used, 1);   // an empty skyline puts it at the origin
        // A glyph at pixel 100 of 1024 had u = 100 / 1024; in 2048 the same pixel is 100 / 2048,
        // exactly half.
        for (auto& [cp, g] : glyphs) {
            g.uvMin *= 0.5f;
            g.uvMax *= 0.5f;
        }
        ++atlasGeneration;
    }
}

// Moves a glyph read from the cache file into the atlas without rasterising it. False means the
// letter was not among the spares, and Bake goes on to the face.
bool Font::TakeSpare(uint32_t cp) const {
    auto it = std::lower_bound(spare.begin(), spare.end(), cp, [](const Baked& b, uint32_t c) { return b.cp < c; });
    if (it == spare.end() || it->cp != cp) return false;
    Glyph glyph;
    glyph.index = it->index;
    glyph.advance = it->advance;
    int x = 0, y = 0;
    if (it->w > 0 && it->h > 0 && Place(it->w + 1, it->h + 1, x, y)) {
        // Side and pixels are fetched after Place, which may have doubled the atlas and replaced
        // its pixels.
        const int side = packer->side;
        std::vector<uint8_t>& atlas = atlasTexture->MutablePixels();
        for (int row = 0; row < it->h; ++row)
            std::copy_n(it->px.begin() + std::ptrdiff_t(row) * it->w, it->w, atlas.begin() + std::ptrdiff_t(y + row) * side + x);
        atlasTexture->PixelsChanged();
        glyph.offset = {float(it->xo), float(it->yo)};
        glyph.size = {float(it->w), float(it->h)};
        glyph.uvMin = {float(x) / side, float(y) / side};
        glyph.uvMax = {float(x + it->w) / side, float(y + it->h) / side};
    }
    glyphs[cp] = glyph;   // already in the cache file: nothing to write back
    spare.erase(it);
    return true;
}

// Makes the glyph for CP and enters it in the table; false only when the face has no such
// character.
bool Font::Bake(uint32_t cp) const {
    if (TakeSpare(cp)) return true;
    auto* fi = static_cast<stbtt_fontinfo*>(info.get());
    const int index = stbtt_FindGlyphIndex(fi, int(cp));
    if (index == 0) {
        // Remembered so that Find and HasGlyph do not search the face again each time the
        // character turns up.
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
    // Place is asked only when there is ink, so blank glyphs take no atlas space.
    if (px && Place(w + 1, h + 1, x, y)) {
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
    // Set only for freshly rasterised letters; a spare is in the file already and gives no reason
    // to write it again.
    cacheBehind = true;
    return true;
}

// Rewrites the whole cache file once letters have been added. False also covers the ordinary case
// of nothing new to save, or a font without a cache file.
bool Font::WriteCache() const {
    if (!cacheBehind || cacheFile.empty() || !atlasTexture) return false;
    // Every glyph as it sits in the atlas, in code point order.
    const int side = atlasTexture->width();
    const std::vector<uint8_t>& atlas = atlasTexture->pixels();
    if (atlas.size() != size_t(side) * size_t(side)) return false;
    std::vector<std::pair<uint32_t, const Glyph*>> order;
    for (const auto& [cp, g] : glyphs) order.emplace_back(cp, &g);
    // Code points are unique here, so the pointers in the pairs never decide the order.
    std::sort(order.begin(), order.end());
    std::vector<Baked> baked;
    baked.reserve(order.size());
    for (const auto& [cp, g] : order) {
        Baked b;
        b.cp = cp;
        b.index = g->index;
        b.advance = g->advance;
        if (g->size.x > 0 && g->size.y > 0) {
            b.xo = int32_t(g->offset.x);
            b.yo = int32_t(g->offset.y);
            b.w = int32_t(g->size.x);
            b.h = int32_t(g->size.y);
            // Undoes the division by the side: pixel 37 of 1024 is stored as 37 / 1024 and comes
            // back as 37. Sides are powers of two, so the halving in Place loses no precision.
            const int x = int(std::lround(g->uvMin.x * float(side))), y = int(std::lround(g->uvMin.y * float(side)));
            if (x < 0 || y < 0 || x + b.w > side || y + b.h > side) return false;
            b.px.resize(size_t(b.w) * size_t(b.h));
            for (int row = 0; row < b.h; ++row)
                std::copy_n(atlas.begin() + std::ptrdiff_t(y + row) * side + x, b.w, b.px.begin() + std::ptrdiff_t(row) * b.w);
        }
        baked.push_back(std::move(b));
    }
    // The letters read from the file and not drawn this run stay in it.
    baked.insert(baked.end(), spare.begin(), spare.end());
    std::sort(baked.begin(), baked.end(), [](const Baked& a, const Baked& b) { return a.cp < b.cp; });
    WriteCacheFile(cacheFile, cacheKey, baked);
    cacheBehind = false;
    return true;
}

// Covers the fonts obtained through Load; one made directly with FromMemory needs its own
// WriteCache call. Failed loads sit in the map as null and are skipped.
void Font::WriteCaches() {
    for (const auto& [path, font] : sharedFonts)
        if (font) font->WriteCache();
}

// A path starting with '/' is used as it is, others are taken from the assets folder. The cache
// folder in force at the first load of a path is the one its font keeps.
std::shared_ptr<Font> Font::Load(const std::string& path) {
    auto it = sharedFonts.find(path);
    if (it != sharedFonts.end()) return it->second;
    std::string full = !path.empty() && path[0] == '/' ? path : Application::assetsPath() + path;
    std::shared_ptr<Font> font;
    // Read at its exact size: the face stays in memory for the letters baked later.
    std::vector<uint8_t> bytes;
    if (!cache::Read(full, bytes)) {
        Log::ErrorF("[Renderer]: Cannot open font {}", path);
    } else {
        std::string error;
        font = FromMemory(std::move(bytes), error, CacheFolder());
        if (!font) Log::ErrorF("[Renderer]: Cannot read font {}: {}", path, error);
    }
    // Stored even when null, so a missing font is read and reported once, not at each request.
    sharedFonts[path] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() { return Load("fonts/DejaVuSans-Bold.ttf"); }

// Looks in the table, then tries to bake, then falls back to '?'. A character the face lacks is
// searched for on the first call only; later calls go straight to '?'. The result is null for
// unbaked control characters, or when there is no '?' either.
const Font::Glyph* Font::Find(uint32_t cp) const {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return &it->second;
    if (cp < 32) return nullptr;   // control characters take no room
    if (!missing.count(cp) && packer && Bake(cp)) return &glyphs[cp];
    it = glyphs.find('?');
    return it != glyphs.end() ? &it->second : nullptr;
}

// A and B are glyph indices (Glyph::index), not code points. The result is in pixels at BAKE_SIZE,
// so the caller scales it to the text size.
float Font::Kern(int a, int b) const {
    auto* fi = static_cast<stbtt_fontinfo*>(info.get());
    return float(stbtt_GetGlyphKernAdvance(fi, a, b)) * stbtt_ScaleForMappingEmToPixels(fi, BAKE_SIZE);
}

// May bake the glyph as a side effect, growing the atlas. Unlike Find, it does not count the '?'
// fallback as having the character.
bool Font::HasGlyph(uint32_t cp) const {
    return cp >= 32 && (glyphs.count(cp) > 0 || (!missing.count(cp) && packer && Bake(cp)));
}

float Font::Advance(uint32_t cp, float size) const {
    const Glyph* g = Find(cp);
    // An advance of 24 at BAKE_SIZE becomes 12 at half that size. A character shown as '?' gets
    // the width of '?'.
    return g ? g->advance * size / BAKE_SIZE : 0.0f;
}

float Font::MeasureLine(std::string_view text, float size) const {
    // Runs the layout with a callback that drops the quads, so measuring follows the same rules as
    // placing. It can bake letters not seen before.
    return LayoutLine(text, glm::vec2(0.0f), size, [](const GlyphQuad&) {});
}

}  // namespace engine
