// The font's bake kept on disk: a second load reads what the first baked, and a cache file that
// is damaged, foreign or cannot be written costs only a fresh bake.
#include "engine/render/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
}

// What a player sees of a font: the atlas and where a line's glyphs land in it.
struct Picture {
    std::vector<uint8_t> atlas;
    std::vector<float> quads;
    bool operator==(const Picture&) const = default;
};

Picture Look(const Font& font) {
    Picture p;
    p.atlas = font.atlas()->pixels();
    font.LayoutLine("Hafen Öl — 1,5 €?", glm::vec2(3.0f, 4.0f), 22.0f, [&](const GlyphQuad& q) {
        p.quads.insert(p.quads.end(), {q.min.x, q.min.y, q.max.x, q.max.y, q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y});
    });
    return p;
}

class FontCache : public ::testing::Test {
protected:
    void SetUp() override {
        folder = (fs::temp_directory_path() / ("portivo_font_cache_" + std::to_string(::getpid()))).string() + "/";
        fs::remove_all(folder);
        face = ReadBytes(std::string(PORTIVO_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf");
        ASSERT_FALSE(face.empty());
        std::string error;
        auto baked = Font::FromMemory(face, error);
        ASSERT_NE(baked, nullptr) << error;
        plain = Look(*baked);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::shared_ptr<Font> LoadCached() {
        std::string error;
        auto font = Font::FromMemory(face, error, folder);
        EXPECT_NE(font, nullptr) << error;
        return font;
    }

    std::string folder;
    std::vector<uint8_t> face;
    Picture plain;   // the bake without a cache
};

TEST_F(FontCache, SecondLoadReadsTheFirstBakeAndDrawsTheSame) {
    auto first = LoadCached();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->fromCache());
    EXPECT_TRUE(fs::exists(Font::CacheFile(face, folder)));
    auto second = LoadCached();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(Look(*second), plain);
    EXPECT_EQ(second->BakedGlyphCount(), first->BakedGlyphCount());
    // Letters beyond Latin-1 are still baked on first use, into the room the cache left.
    EXPECT_TRUE(second->HasGlyph(0x416));
    EXPECT_TRUE(first->HasGlyph(0x416));
    EXPECT_EQ(Look(*second), Look(*first));
}

// Letters of another script baked during a run join the file, and the next load draws them
// without baking: the same quads, the same distance field under each. Until drawn they wait
// beside the atlas, which keeps Latin-1's size, and a later write keeps them in the file.
TEST_F(FontCache, LettersBakedLaterAreKeptForTheNextLoad) {
    const std::string text = "Жёлтый причал";
    auto first = LoadCached();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->WriteCache()) << "nothing new to add";
    const int latinSide = first->atlas()->width();
    const size_t latinGlyphs = first->BakedGlyphCount();
    std::vector<float> quads;
    std::vector<uint8_t> ink;
    auto look = [&](const Font& f, std::vector<float>& q, std::vector<uint8_t>& px) {
        const int side = f.atlas()->width();
        f.LayoutLine(text, glm::vec2(0.0f), 40.0f, [&](const GlyphQuad& g) {
            q.insert(q.end(), {g.min.x, g.min.y, g.max.x, g.max.y});
            const int x = int(std::lround(g.uvMin.x * side)), y = int(std::lround(g.uvMin.y * side));
            const int w = int(std::lround((g.uvMax.x - g.uvMin.x) * side)), h = int(std::lround((g.uvMax.y - g.uvMin.y) * side));
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) px.push_back(f.atlas()->pixels()[size_t(y + row) * side + size_t(x + col)]);
        });
    };
    look(*first, quads, ink);
    const size_t baked = first->BakedGlyphCount();
    EXPECT_TRUE(first->WriteCache());
    EXPECT_FALSE(first->WriteCache()) << "written once";

    auto second = LoadCached();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(second->BakedGlyphCount(), latinGlyphs) << "the Cyrillic letters wait until drawn";
    EXPECT_EQ(second->atlas()->width(), latinSide);
    std::vector<float> quads2;
    std::vector<uint8_t> ink2;
    look(*second, quads2, ink2);
    EXPECT_EQ(quads2, quads);
    EXPECT_EQ(ink2, ink);
    EXPECT_EQ(second->BakedGlyphCount(), baked) << "and nothing was baked to draw them";
    EXPECT_FALSE(second->WriteCache());
    EXPECT_EQ(Look(*second).quads.size(), plain.quads.size());

    // A run that draws only a Greek letter writes the file again; the Cyrillic ones stay in it.
    auto third = LoadCached();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->HasGlyph(0x3A9));
    EXPECT_TRUE(third->WriteCache());
    auto fourth = LoadCached();
    ASSERT_NE(fourth, nullptr);
    std::vector<float> quads4;
    std::vector<uint8_t> ink4;
    look(*fourth, quads4, ink4);
    EXPECT_EQ(quads4, quads);
    EXPECT_EQ(ink4, ink);
    EXPECT_TRUE(fourth->HasGlyph(0x3A9));
    EXPECT_FALSE(fourth->WriteCache()) << "every letter came from the file";
}

TEST_F(FontCache, DamagedOrForeignFileIsBakedOver) {
    ASSERT_NE(LoadCached(), nullptr);
    const std::string file = Font::CacheFile(face, folder);
    const std::vector<uint8_t> good = ReadBytes(file);
    ASSERT_GT(good.size(), 1000u);
    // Another face's cache under this face's name.
    std::vector<uint8_t> otherFace = ReadBytes(std::string(PORTIVO_ASSETS_DIR) + "/fonts/DejaVuSans.ttf");
    std::string error;
    ASSERT_NE(Font::FromMemory(otherFace, error, folder), nullptr);
    const std::vector<uint8_t> foreign = ReadBytes(Font::CacheFile(otherFace, folder));

    auto flipped = [&](size_t at) {
        std::vector<uint8_t> b = good;
        b[at] ^= 0x5a;
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 16)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 100)},
        {"longer", [&] { auto b = good; b.push_back(0); return b; }()},
        {"a record changed", flipped(40)},
        {"a pixel changed", flipped(good.size() - 7)},
        {"another face's", foreign},
        {"not a cache", std::vector<uint8_t>(5000, 0xff)},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.bytes);
        auto font = LoadCached();
        ASSERT_NE(font, nullptr) << c.what;
        EXPECT_FALSE(font->fromCache()) << c.what;
        EXPECT_EQ(Look(*font), plain) << c.what;
        EXPECT_EQ(ReadBytes(file), good) << c.what << ": the bake is written back";
    }
}

TEST_F(FontCache, FolderThatCannotBeWrittenOnlyCostsTheBake) {
    fs::create_directories(folder);
    const std::string blocked = folder + "plain-file";
    std::ofstream(blocked) << "a file where the folder should be";
    std::string error;
    auto font = Font::FromMemory(face, error, blocked + "/fonts/");
    ASSERT_NE(font, nullptr) << error;
    EXPECT_FALSE(font->fromCache());
    EXPECT_EQ(Look(*font), plain);
}

}  // namespace
}  // namespace engine
