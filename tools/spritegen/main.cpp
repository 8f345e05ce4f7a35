// Draws the game's flat interface pictures as PNG files:
//   portivo-spritegen [ASSETS_DIR [ICONS_DIR]]   (default: assets, dist/linux/icons)
// Each picture is a pure function of its recipe (shapes with analytic anti-aliasing, glyphs
// from the shipped font), so running the tool again reproduces the committed files.

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

class Picture {
public:
    Picture(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h), Rgba{1, 1, 1, 0}) {}

    // Paints COLOUR over every pixel with COVERAGE(x, y) in [0, 1] (pixel centres).
    template <class Coverage>
    void Paint(Rgba colour, Coverage coverage) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float c = std::clamp(coverage(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
                if (c > 0.0f) Over(px[size_t(y) * size_t(width) + size_t(x)], colour, c);
            }
    }

    bool Write(const std::filesystem::path& path) const {
        std::vector<unsigned char> bytes(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            const Rgba& p = px[i];
            // Fully clear pixels keep white, so filtering at an edge never darkens it.
            bytes[i * 4 + 0] = Byte(p.a > 0 ? p.r : 1.0f);
            bytes[i * 4 + 1] = Byte(p.a > 0 ? p.g : 1.0f);
            bytes[i * 4 + 2] = Byte(p.a > 0 ? p.b : 1.0f);
            bytes[i * 4 + 3] = Byte(p.a);
        }
        return stbi_write_png(path.string().c_str(), width, height, 4, bytes.data(), width * 4) != 0;
    }

    const int width, height;

private:
    static unsigned char Byte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
    static void Over(Rgba& dst, Rgba src, float coverage) {
        const float a = src.a * coverage;
        const float outA = a + dst.a * (1.0f - a);
        if (outA <= 0.0f) return;
        dst.r = (src.r * a + dst.r * dst.a * (1.0f - a)) / outA;
        dst.g = (src.g * a + dst.g * dst.a * (1.0f - a)) / outA;
        dst.b = (src.b * a + dst.b * dst.a * (1.0f - a)) / outA;
        dst.a = outA;
    }

    std::vector<Rgba> px;
};

// Coverage of a signed distance D (negative inside) for a one-pixel soft edge.
float Edge(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float CircleDistance(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float RoundRectDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::abs(x - cx) - (halfW - radius);
    const float qy = std::abs(y - cy) - (halfH - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// White, so the interface tints it: the joystick's resting ring.
Picture JoystickRing() {
    Picture p(256, 256);
    const float c = 128, outer = 124, thickness = 12;
    p.Paint({1, 1, 1, 0.22f}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, outer - thickness)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        const float d = CircleDistance(x, y, c, c, outer);
        return std::min(Edge(d), Edge(-(d + thickness)));
    });
    return p;
}

// The knob under the finger: a disc with a faint rim so it reads on a light quay too.
Picture JoystickKnob() {
    Picture p(128, 128);
    const float c = 64;
    p.Paint({0.55f, 0.6f, 0.68f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 62)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 57)); });
    return p;
}

// A banknote with a dollar sign: the money panel's icon.
Picture MoneyIcon(const stbtt_fontinfo* font) {
    Picture p(128, 128);
    const float cx = 64, cy = 64;
    p.Paint({0.16f, 0.45f, 0.2f, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, cx, cy, 62, 40, 9)); });
    p.Paint({0.36f, 0.74f, 0.36f, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, cx, cy, 56, 34, 6)); });
    p.Paint({0.27f, 0.62f, 0.29f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, cx, cy, 25)); });
    for (float side : {-1.0f, 1.0f})
        p.Paint({0.27f, 0.62f, 0.29f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, cx + side * 41, cy, 6)); });
    if (font) {
        const float scale = stbtt_ScaleForPixelHeight(font, 46);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* glyph = stbtt_GetCodepointBitmap(font, scale, scale, '$', &w, &h, &xoff, &yoff);
        if (glyph) {
            const int left = int(cx) - w / 2, top = int(cy) - h / 2;
            p.Paint({1, 1, 0.9f, 1}, [&](float x, float y) {
                const int gx = int(x) - left, gy = int(y) - top;
                if (gx < 0 || gy < 0 || gx >= w || gy >= h) return 0.0f;
                return float(glyph[gy * w + gx]) / 255.0f;
            });
            stbtt_FreeBitmap(glyph, nullptr);
        }
    }
    return p;
}

// A price tag's border on the ground: a rounded square outline over a faint fill.
Picture ZoneFrame() {
    Picture p(256, 256);
    const float c = 128, half = 124, radius = 36, thickness = 14;
    p.Paint({1, 1, 1, 0.28f}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, c, c, half - thickness, half - thickness, radius - thickness)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        const float d = RoundRectDistance(x, y, c, c, half, half, radius);
        return std::min(Edge(d), Edge(-(d + thickness)));
    });
    return p;
}

// The coffee point's button: a cup on an orange disc, with a play badge for the video.
Picture CoffeeButton() {
    Picture p(192, 192);
    const float c = 96;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 92)); });
    p.Paint({0.96f, 0.56f, 0.18f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 84)); });
    const Rgba white{1, 1, 1, 1};
    const Rgba brown{0.45f, 0.26f, 0.14f, 1};
    // Saucer, cup, handle, coffee.
    p.Paint(white, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 90, 132, 46, 7, 7)); });
    p.Paint(white, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 86, 104, 32, 26, 10)); });
    p.Paint(white, [&](float x, float y) {
        const float d = CircleDistance(x, y, 121, 102, 14);
        return std::min(Edge(d), Edge(-(d + 7)));
    });
    p.Paint(brown, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 86, 84, 27, 5, 4)); });
    // Steam.
    for (float sx : {72.0f, 86.0f, 100.0f})
        p.Paint({1, 1, 1, 0.85f}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, sx, 56, 3.5f, 11, 3.5f)); });
    // Play badge.
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, 148, 150, 26)); });
    p.Paint({0.2f, 0.68f, 0.32f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, 148, 150, 21)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        // A right-pointing triangle, 4 x 4 samples a pixel.
        int inside = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float px = x - 0.5f + (float(i) + 0.5f) / 4.0f, py = y - 0.5f + (float(j) + 0.5f) / 4.0f;
                const float u = px - 141.0f, v = py - 150.0f;
                if (u >= 0.0f && u <= 16.0f && std::abs(v) <= 10.0f * (1.0f - u / 16.0f)) ++inside;
            }
        return float(inside) / 16.0f;
    });
    return p;
}

// White, so pages tint them: a 4:1 rounded button and a rounded panel (drawn stretched).
Picture ButtonPill() {
    Picture p(512, 128);
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 256, 64, 254, 62, 40)); });
    return p;
}

Picture PanelRound() {
    Picture p(512, 512);
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 256, 256, 254, 254, 44)); });
    return p;
}

// A gold coin: the reward that flies into the coin label.
Picture Coin() {
    Picture p(128, 128);
    const float c = 64;
    p.Paint({0.72f, 0.45f, 0.05f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 62)); });
    p.Paint({1.0f, 0.78f, 0.18f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c - 3, 56)); });
    p.Paint({0.93f, 0.64f, 0.1f, 1}, [&](float x, float y) {
        const float d = CircleDistance(x, y, c, c - 3, 42);
        return std::min(Edge(d), Edge(-(d + 6)));
    });
    // A five-pointed star in the middle, 4 x 4 samples a pixel.
    p.Paint({1.0f, 0.93f, 0.6f, 1}, [&](float x, float y) {
        int inside = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float px = x - 0.5f + (float(i) + 0.5f) / 4.0f - c, py = y - 0.5f + (float(j) + 0.5f) / 4.0f - (c - 3);
                const float r = std::hypot(px, py);
                const float a = std::atan2(px, -py);
                const float sector = 2.0f * 3.14159265f / 5.0f;
                const float t = std::abs(std::fmod(a + 10.0f * sector, sector) - sector * 0.5f) / (sector * 0.5f);
                if (r <= 12.0f + 16.0f * t) ++inside;
            }
        return float(inside) / 16.0f;
    });
    return p;
}

// The main menu's store button: a sailor's cap on a purple disc.
Picture StoreButton() {
    Picture p(192, 192);
    const float c = 96;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 92)); });
    p.Paint({0.49f, 0.33f, 0.85f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 84)); });
    const Rgba white{1, 1, 1, 1};
    // Crown, band and peak of the cap.
    p.Paint(white, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 96, 82, 52, 26, 24)); });
    p.Paint({0.13f, 0.2f, 0.33f, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 96, 108, 46, 9, 4)); });
    p.Paint({0.13f, 0.2f, 0.33f, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 104, 124, 36, 7, 7)); });
    p.Paint({1.0f, 0.78f, 0.18f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, 96, 80, 9)); });
    return p;
}

// The glow behind a revealed reward: soft golden rays around a bright centre.
Picture RewardShine() {
    Picture p(512, 512);
    const float c = 256;
    constexpr float PI = 3.14159265f;
    const int rays = 14;
    p.Paint({1.0f, 0.86f, 0.35f, 0.55f}, [&](float x, float y) {
        const float dx = x - c, dy = y - c, r = std::hypot(dx, dy);
        if (r > 250.0f) return 0.0f;
        const float a = std::atan2(dy, dx);
        // Each ray a wedge of a quarter of its period, fading out towards the rim.
        const float phase = std::fmod(a / (2.0f * PI) * float(rays) + 8.0f, 1.0f);
        const float wedge = std::abs(phase - 0.5f) * 2.0f;   // 0 at the ray's middle, 1 between
        const float edge = std::clamp((0.55f - wedge) * r * 0.05f + 0.5f, 0.0f, 1.0f);
        return edge * std::clamp(1.0f - r / 250.0f, 0.0f, 1.0f) * 1.4f;
    });
    p.Paint({1.0f, 0.95f, 0.7f, 0.8f}, [&](float x, float y) {
        const float r = std::hypot(x - c, y - c);
        return std::clamp(1.0f - r / 130.0f, 0.0f, 1.0f);
    });
    return p;
}

// White, so the chest tints it: the glowing ring on the deck around a chest that can be opened.
Picture ChestRing() {
    Picture p(256, 256);
    const float c = 128;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        const float r = std::hypot(x - c, y - c);
        // A bright band at r = 104 with a soft glow inwards.
        const float band = Edge(std::abs(r - 104.0f) - 9.0f);
        const float glow = r < 104.0f ? 0.35f * std::clamp((r - 40.0f) / 64.0f, 0.0f, 1.0f) : 0.0f;
        return std::max(band, glow);
    });
    return p;
}

// The closed chest of the treasure offer: a wooden chest with gold bands and a lock.
Picture ChestIcon() {
    Picture p(256, 256);
    const Rgba outline{0.29f, 0.16f, 0.07f, 1}, wood{0.66f, 0.39f, 0.17f, 1}, lid{0.56f, 0.31f, 0.13f, 1};
    const Rgba gold{1.0f, 0.78f, 0.2f, 1}, shade{0.0f, 0.0f, 0.0f, 0.18f};
    // Shadow, then the body and the lid, each with a dark outline.
    p.Paint({0, 0, 0, 0.22f}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 226, 100, 10, 10)); });
    p.Paint(outline, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 160, 106, 62, 14)); });
    p.Paint(wood, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 160, 98, 54, 10)); });
    p.Paint(outline, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 84, 106, 44, 36)); });
    p.Paint(lid, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 86, 98, 36, 30)); });
    // Planks.
    for (float py : {140.0f, 180.0f})
        p.Paint(shade, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, py, 96, 2.5f, 1)); });
    // Gold bands over lid and body, and the lock.
    for (float bx : {64.0f, 192.0f}) {
        p.Paint(gold, [&](float x, float y) { return Edge(RoundRectDistance(x, y, bx, 84, 12, 40, 6)); });
        p.Paint(gold, [&](float x, float y) { return Edge(RoundRectDistance(x, y, bx, 160, 12, 58, 4)); });
    }
    p.Paint(gold, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 122, 104, 8, 4)); });
    p.Paint(outline, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 136, 24, 28, 8)); });
    p.Paint(gold, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 128, 136, 19, 23, 6)); });
    p.Paint(outline, [&](float x, float y) {
        return std::max(Edge(CircleDistance(x, y, 128, 131, 6)), Edge(RoundRectDistance(x, y, 128, 143, 3, 9, 2)));
    });
    // A glint on the lid.
    p.Paint({1, 1, 1, 0.35f}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 110, 64, 46, 6, 6)); });
    return p;
}

// White, so the button tints it: the play mark of a button that shows a video.
Picture PlayIcon() {
    Picture p(96, 96);
    const float c = 48;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        const float d = CircleDistance(x, y, c, c, 44);
        return std::min(Edge(d), Edge(-(d + 6)));
    });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        // A right-pointing triangle, 4 x 4 samples a pixel.
        int inside = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float px = x - 0.5f + (float(i) + 0.5f) / 4.0f, py = y - 0.5f + (float(j) + 0.5f) / 4.0f;
                const float u = px - 36.0f, v = py - 48.0f;
                if (u >= 0.0f && u <= 32.0f && std::abs(v) <= 19.0f * (1.0f - u / 32.0f)) ++inside;
            }
        return float(inside) / 16.0f;
    });
    return p;
}

// A round close button: a white cross on a dark disc.
Picture CloseCross() {
    Picture p(128, 128);
    const float c = 64;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 60)); });
    p.Paint({0.2f, 0.24f, 0.32f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 54)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        // Two bars at 45 degrees, 9 px thick, 56 px long.
        const float u = (x - c + y - c) * 0.70710678f, v = (x - c - (y - c)) * 0.70710678f;
        const float a = std::max(std::abs(u) - 28.0f, std::abs(v) - 4.5f);
        const float b = std::max(std::abs(v) - 28.0f, std::abs(u) - 4.5f);
        return Edge(std::min(a, b));
    });
    return p;
}

// The store's cell: a white rounded square the page tints (outline and face are two of these).
Picture StoreCell() {
    Picture p(128, 128);
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 64, 64, 62, 62, 22)); });
    return p;
}

// A padlock on a dark disc: a locked cell's badge.
Picture StoreLock() {
    Picture p(96, 96);
    p.Paint({0.13f, 0.18f, 0.3f, 0.92f}, [&](float x, float y) { return Edge(CircleDistance(x, y, 48, 48, 46)); });
    const Rgba gold{1.0f, 0.8f, 0.25f, 1};
    p.Paint(gold, [&](float x, float y) {
        const float d = CircleDistance(x, y, 48, 40, 14);
        return y < 44 ? std::min(Edge(d), Edge(-(d + 6))) : 0.0f;
    });
    p.Paint(gold, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 48, 58, 22, 17, 5)); });
    p.Paint({0.13f, 0.18f, 0.3f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, 48, 55, 4.5f)); });
    p.Paint({0.13f, 0.18f, 0.3f, 1}, [&](float x, float y) { return Edge(RoundRectDistance(x, y, 48, 62, 2.5f, 7, 2)); });
    return p;
}

// A cross on a red disc: the store's close button.
Picture StoreClose() {
    Picture p(96, 96);
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, 48, 48, 46)); });
    p.Paint({0.88f, 0.3f, 0.28f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, 48, 48, 40)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        const float u = (x - 48) * 0.7071f, v = (y - 48) * 0.7071f;
        const float a = RoundRectDistance(u + v, u - v, 0, 0, 22, 5, 5);
        const float b = RoundRectDistance(u - v, u + v, 0, 0, 22, 5, 5);
        return Edge(std::min(a, b));
    });
    return p;
}

// The edge-of-screen pointer: a white arrowhead pointing right on an orange disc (the world
// arrow's colour) with a white rim; the game turns it toward what it points at.
Picture EdgePointer() {
    Picture p(128, 128);
    const float c = 64;
    p.Paint({0.1f, 0.12f, 0.2f, 0.35f}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c + 3, 60)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 58)); });
    p.Paint({1.0f, 0.55f, 0.1f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 51)); });
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        // A chevron-backed triangle, 4 x 4 samples a pixel.
        int inside = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float px = x - 0.5f + (float(i) + 0.5f) / 4.0f, py = y - 0.5f + (float(j) + 0.5f) / 4.0f;
                const float u = px - 30.0f, v = py - c;
                const bool head = u >= 0.0f && u <= 66.0f && std::abs(v) <= 34.0f * (1.0f - u / 66.0f);
                const bool notch = u >= 0.0f && u <= 18.0f && std::abs(v) <= 34.0f * (1.0f - u / 18.0f) * 0.9f;
                if (head && !notch) ++inside;
            }
        return float(inside) / 16.0f;
    });
    return p;
}

// ---- price-tag icons: what the next stage of an upgrade brings, drawn side-on from the
// shapes and colours of the game's own models, each shape with a dark ink rim so it reads on
// the pale price tag ----

constexpr Rgba INK{0.1f, 0.13f, 0.2f, 1};
constexpr float RIM = 3.5f;

// A shape by its signed distance: the ink rim first, then the fill.
template <class Distance>
void Shape(Picture& p, Rgba fill, Distance d) {
    p.Paint(INK, [&](float x, float y) { return Edge(d(x, y) - RIM); });
    p.Paint(fill, [&](float x, float y) { return Edge(d(x, y)); });
}

// Distance to a convex polygon (corners in either order): the largest signed distance to its
// edges, exact near the outline, which is all the soft edge needs.
float PolygonDistance(float x, float y, std::initializer_list<std::pair<float, float>> points) {
    const std::vector<std::pair<float, float>> v(points);
    float area = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
        area += v[i].first * v[(i + 1) % v.size()].second - v[(i + 1) % v.size()].first * v[i].second;
    const float outward = area < 0.0f ? -1.0f : 1.0f;
    float d = -1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto [ax, ay] = v[i];
        const auto [bx, by] = v[(i + 1) % v.size()];
        const float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
        d = std::max(d, outward * ((x - ax) * ey - (y - ay) * ex) / len);
    }
    return d;
}

float Box(float x, float y, float cx, float cy, float halfW, float halfH, float radius = 2.0f) {
    return RoundRectDistance(x, y, cx, cy, halfW, halfH, std::min({radius, halfW, halfH}));
}

// A green disc in the corner: "more of it" (an up arrow), "one more" (a plus) or "onwards".
enum class Badge { Up, Plus, Next };
void CornerBadge(Picture& p, Badge kind) {
    const float cx = 152, cy = 40, r = 30;
    p.Paint(INK, [&](float x, float y) { return Edge(CircleDistance(x, y, cx, cy, r + RIM)); });
    p.Paint({0.2f, 0.68f, 0.32f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, cx, cy, r)); });
    const Rgba white{1, 1, 1, 1};
    if (kind == Badge::Plus) {
        p.Paint(white, [&](float x, float y) { return Edge(std::min(Box(x, y, cx, cy, 17, 5, 2), Box(x, y, cx, cy, 5, 17, 2))); });
    } else if (kind == Badge::Up) {
        p.Paint(white, [&](float x, float y) {
            return Edge(std::min(PolygonDistance(x, y, {{cx, cy - 20}, {cx - 17, cy - 1}, {cx + 17, cy - 1}}), Box(x, y, cx, cy + 7, 6, 12, 1)));
        });
    } else {
        p.Paint(white, [&](float x, float y) {
            return Edge(std::min(PolygonDistance(x, y, {{cx + 20, cy}, {cx + 1, cy + 17}, {cx + 1, cy - 17}}), Box(x, y, cx - 7, cy, 12, 6, 1)));
        });
    }
}

Picture WorkerIcon() {
    Picture p(192, 192);
    const Rgba skin{0.84f, 0.62f, 0.46f, 1}, blue{0.16f, 0.36f, 0.72f, 1}, navy{0.11f, 0.26f, 0.56f, 1};
    // Legs, arms, body in overalls, then the head under a white hard hat with its orange band.
    Shape(p, {0.95f, 0.95f, 0.92f, 1}, [](float x, float y) { return std::min(Box(x, y, 80, 160, 11, 22, 8), Box(x, y, 112, 160, 11, 22, 8)); });
    Shape(p, blue, [](float x, float y) { return std::min(Box(x, y, 56, 118, 11, 30, 10), Box(x, y, 136, 118, 11, 30, 10)); });
    Shape(p, skin, [](float x, float y) { return std::min(CircleDistance(x, y, 56, 148, 10), CircleDistance(x, y, 136, 148, 10)); });
    Shape(p, blue, [](float x, float y) { return Box(x, y, 96, 122, 36, 38, 24); });
    p.Paint(navy, [](float x, float y) { return Edge(Box(x, y, 96, 120, 22, 18, 4)); });
    p.Paint({0.95f, 0.95f, 0.92f, 1}, [](float x, float y) { return Edge(Box(x, y, 96, 86, 18, 5, 5)); });
    Shape(p, skin, [](float x, float y) { return CircleDistance(x, y, 96, 60, 28); });
    p.Paint({0.36f, 0.23f, 0.13f, 1}, [](float x, float y) { return Edge(Box(x, y, 96, 72, 12, 3.5f, 3)); });
    p.Paint(INK, [](float x, float y) { return Edge(std::min(CircleDistance(x, y, 85, 58, 3.5f), CircleDistance(x, y, 107, 58, 3.5f))); });
    Shape(p, {0.97f, 0.97f, 0.95f, 1}, [](float x, float y) {
        return std::min(std::max(CircleDistance(x, y, 96, 46, 30), y - 44.0f), Box(x, y, 96, 44, 38, 4, 4));
    });
    p.Paint({1.0f, 0.5f, 0.08f, 1}, [](float x, float y) { return Edge(std::max(Box(x, y, 96, 36, 30, 3, 1), CircleDistance(x, y, 96, 46, 30))); });
    return p;
}

Picture TrolleyIcon() {
    Picture p(192, 192);
    const Rgba steel{0.6f, 0.62f, 0.65f, 1}, rubber{0.14f, 0.14f, 0.16f, 1}, frame{0.86f, 0.27f, 0.14f, 1};
    // The handle, the flat deck on its red frame with a crate on it, and two wheels.
    Shape(p, steel, [](float x, float y) { return Box(x, y, 40, 100, 6, 46, 3); });
    Shape(p, rubber, [](float x, float y) { return Box(x, y, 40, 50, 14, 7, 4); });
    Shape(p, {0.85f, 0.65f, 0.4f, 1}, [](float x, float y) { return Box(x, y, 104, 104, 40, 30, 3); });
    p.Paint({0.7f, 0.5f, 0.28f, 1}, [](float x, float y) { return Edge(std::min(Box(x, y, 104, 104, 40, 3, 1), Box(x, y, 104, 104, 3, 30, 1))); });
    Shape(p, frame, [](float x, float y) { return Box(x, y, 100, 140, 66, 6, 3); });
    Shape(p, {0.72f, 0.53f, 0.32f, 1}, [](float x, float y) { return Box(x, y, 100, 131, 62, 4, 2); });
    for (float wx : {56.0f, 146.0f}) {
        Shape(p, rubber, [wx](float x, float y) { return CircleDistance(x, y, wx, 160, 16); });
        p.Paint(steel, [wx](float x, float y) { return Edge(CircleDistance(x, y, wx, 160, 6)); });
    }
    return p;
}

Picture ForkliftIcon() {
    Picture p(192, 192);
    const Rgba yellow{1.0f, 0.77f, 0.08f, 1}, grey{0.28f, 0.28f, 0.31f, 1}, rubber{0.14f, 0.14f, 0.16f, 1};
    // Mast and forks in front (right), the yellow body with its counterweight, roof and wheels.
    Shape(p, grey, [](float x, float y) { return std::min(Box(x, y, 146, 104, 6, 66, 2), Box(x, y, 166, 162, 22, 4, 2)); });
    Shape(p, grey, [](float x, float y) { return std::min({Box(x, y, 62, 78, 4, 40, 1), Box(x, y, 126, 78, 4, 40, 1), Box(x, y, 94, 40, 38, 5, 3)}); });
    Shape(p, grey, [](float x, float y) { return Box(x, y, 40, 126, 16, 26, 5); });
    Shape(p, yellow, [](float x, float y) { return std::min(Box(x, y, 92, 134, 46, 22, 6), Box(x, y, 118, 106, 16, 10, 4)); });
    Shape(p, rubber, [](float x, float y) { return std::min(Box(x, y, 80, 104, 12, 4, 2), Box(x, y, 70, 96, 4, 14, 2)); });
    for (const auto& [wx, r] : {std::pair{64.0f, 18.0f}, std::pair{122.0f, 15.0f}}) {
        Shape(p, rubber, [wx, r](float x, float y) { return CircleDistance(x, y, wx, 160, r); });
        p.Paint({0.6f, 0.62f, 0.65f, 1}, [wx](float x, float y) { return Edge(CircleDistance(x, y, wx, 160, 6)); });
    }
    return p;
}

Picture DroneIcon() {
    Picture p(192, 192);
    const Rgba slate{0.22f, 0.26f, 0.32f, 1}, orange{0.98f, 0.5f, 0.15f, 1}, blade{0.85f, 0.88f, 0.92f, 1};
    // Arms with spinning rotors, the body with its canopy and eye, the basket hanging below.
    Shape(p, slate, [](float x, float y) { return Box(x, y, 96, 78, 76, 5, 3); });
    for (float rx : {26.0f, 166.0f}) {
        Shape(p, slate, [rx](float x, float y) { return Box(x, y, rx, 66, 6, 12, 2); });
        Shape(p, blade, [rx](float x, float y) { return Box(x, y, rx, 52, 26, 4, 4); });
    }
    Shape(p, slate, [](float x, float y) { return std::min(Box(x, y, 70, 124, 4, 20, 1), Box(x, y, 122, 124, 4, 20, 1)); });
    Shape(p, orange, [](float x, float y) { return Box(x, y, 96, 146, 48, 6, 3); });
    Shape(p, {0.72f, 0.5f, 0.3f, 1}, [](float x, float y) { return Box(x, y, 96, 126, 22, 14, 2); });
    Shape(p, slate, [](float x, float y) { return Box(x, y, 96, 98, 40, 18, 8); });
    Shape(p, orange, [](float x, float y) { return std::max(CircleDistance(x, y, 96, 84, 26), y - 82.0f); });
    p.Paint({0.3f, 0.85f, 1.0f, 1}, [](float x, float y) { return Edge(Box(x, y, 96, 100, 20, 5, 4)); });
    return p;
}

Picture ShipIcon() {
    Picture p(192, 192);
    const Rgba hull{0.18f, 0.52f, 0.93f, 1};
    // Containers on deck, the cabin with its windows and funnel at the stern, the hull with its
    // white stripe and a raked bow, over a line of sea.
    const Rgba crates[] = {{0.95f, 0.3f, 0.3f, 1}, {1.0f, 0.85f, 0.25f, 1}, {0.35f, 0.75f, 0.4f, 1}};
    for (int i = 0; i < 3; ++i)
        Shape(p, crates[i], [i](float x, float y) { return Box(x, y, 92.0f + 28.0f * float(i), 104, 12, 14, 2); });
    Shape(p, {1.0f, 0.8f, 0.15f, 1}, [](float x, float y) { return Box(x, y, 38, 62, 8, 16, 2); });
    Shape(p, {1.0f, 0.95f, 0.85f, 1}, [](float x, float y) { return Box(x, y, 44, 98, 22, 22, 3); });
    p.Paint({0.35f, 0.75f, 1.0f, 1}, [](float x, float y) { return Edge(Box(x, y, 48, 92, 14, 5, 2)); });
    Shape(p, hull, [](float x, float y) { return PolygonDistance(x, y, {{12, 120}, {12, 152}, {150, 152}, {182, 120}}); });
    p.Paint({1, 1, 1, 1}, [](float x, float y) { return Edge(std::max(PolygonDistance(x, y, {{12, 120}, {12, 152}, {150, 152}, {182, 120}}), Box(x, y, 96, 131, 96, 4, 0))); });
    p.Paint({0.3f, 0.7f, 0.95f, 0.9f}, [](float x, float y) { return Edge(Box(x, y, 96, 170, 88, 5, 5)); });
    CornerBadge(p, Badge::Up);
    return p;
}

Picture TruckIcon() {
    Picture p(192, 192);
    const Rgba paint{0.95f, 0.35f, 0.55f, 1}, rubber{0.15f, 0.15f, 0.18f, 1};
    // The open load bed with cargo, the cab with its windscreen in front (right), two wheels.
    Shape(p, {0.85f, 0.65f, 0.4f, 1}, [](float x, float y) { return std::min(Box(x, y, 52, 104, 16, 14, 2), Box(x, y, 88, 108, 16, 10, 2)); });
    Shape(p, paint, [](float x, float y) { return Box(x, y, 70, 130, 58, 14, 3); });
    Shape(p, paint, [](float x, float y) { return Box(x, y, 150, 116, 26, 32, 6); });
    p.Paint({0.55f, 0.85f, 1.0f, 1}, [](float x, float y) { return Edge(Box(x, y, 160, 104, 12, 12, 3)); });
    Shape(p, {0.3f, 0.3f, 0.35f, 1}, [](float x, float y) { return Box(x, y, 100, 150, 84, 5, 2); });
    for (float wx : {48.0f, 150.0f}) {
        Shape(p, rubber, [wx](float x, float y) { return CircleDistance(x, y, wx, 160, 17); });
        p.Paint({0.6f, 0.62f, 0.65f, 1}, [wx](float x, float y) { return Edge(CircleDistance(x, y, wx, 160, 6)); });
    }
    CornerBadge(p, Badge::Up);
    return p;
}

Picture PierIcon() {
    Picture p(192, 192);
    const Rgba wood{0.92f, 0.78f, 0.55f, 1}, post{0.55f, 0.36f, 0.2f, 1};
    // A wooden deck on posts standing in the sea, a bollard on it.
    p.Paint({0.3f, 0.7f, 0.95f, 0.9f}, [](float x, float y) { return Edge(Box(x, y, 96, 156, 88, 18, 9)); });
    for (float px : {40.0f, 96.0f, 152.0f}) Shape(p, post, [px](float x, float y) { return Box(x, y, px, 134, 8, 30, 2); });
    Shape(p, wood, [](float x, float y) { return Box(x, y, 96, 100, 82, 12, 3); });
    p.Paint({0.75f, 0.6f, 0.38f, 1}, [](float x, float y) {
        float d = 1e9f;
        for (float px : {48.0f, 80.0f, 112.0f, 144.0f}) d = std::min(d, Box(x, y, px, 100, 1.5f, 10, 0));
        return Edge(d);
    });
    Shape(p, {0.28f, 0.28f, 0.31f, 1}, [](float x, float y) { return std::min(Box(x, y, 60, 78, 9, 10, 3), Box(x, y, 60, 70, 14, 4, 3)); });
    CornerBadge(p, Badge::Plus);
    return p;
}

Picture HarbourIcon() {
    Picture p(192, 192);
    const Rgba red{0.92f, 0.25f, 0.22f, 1}, white{0.98f, 0.97f, 0.94f, 1};
    // A lighthouse on its rock with a beam: the next harbour along the coast.
    p.Paint({1.0f, 0.9f, 0.4f, 0.55f}, [](float x, float y) { return Edge(PolygonDistance(x, y, {{96, 40}, {186, 14}, {186, 66}})); });
    p.Paint({0.3f, 0.7f, 0.95f, 0.9f}, [](float x, float y) { return Edge(Box(x, y, 96, 172, 88, 10, 8)); });
    Shape(p, {0.45f, 0.45f, 0.5f, 1}, [](float x, float y) { return Box(x, y, 96, 158, 52, 12, 10); });
    Shape(p, red, [](float x, float y) { return PolygonDistance(x, y, {{78, 60}, {66, 148}, {126, 148}, {114, 60}}); });
    p.Paint(white, [](float x, float y) {
        const float body = PolygonDistance(x, y, {{78, 60}, {66, 148}, {126, 148}, {114, 60}});
        return Edge(std::max(body, std::min(Box(x, y, 96, 86, 40, 9, 0), Box(x, y, 96, 122, 40, 9, 0))));
    });
    Shape(p, {1.0f, 0.85f, 0.3f, 1}, [](float x, float y) { return Box(x, y, 96, 46, 16, 14, 3); });
    Shape(p, red, [](float x, float y) { return std::min(PolygonDistance(x, y, {{96, 12}, {74, 32}, {118, 32}}), Box(x, y, 96, 60, 24, 4, 2)); });
    CornerBadge(p, Badge::Next);
    return p;
}

// The settings button: a white gear on a navy disc with a white rim.
Picture SettingsButton() {
    Picture p(192, 192);
    const float c = 96;
    constexpr float PI = 3.14159265f;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 92)); });
    p.Paint({0.13f, 0.2f, 0.33f, 1}, [&](float x, float y) { return Edge(CircleDistance(x, y, c, c, 84)); });
    const int teeth = 8;
    p.Paint({1, 1, 1, 1}, [&](float x, float y) {
        const float dx = x - c, dy = y - c, r = std::hypot(dx, dy);
        // A tooth is a band of the angle, with the rim between teeth at 44 and their tips at 58.
        const float phase = std::fmod(std::atan2(dy, dx) / (2.0f * PI) * float(teeth) + 8.25f, 1.0f);
        const float halfWidth = 0.2f * 2.0f * PI * r / float(teeth);   // pixels each side of the tooth's middle
        const float across = std::abs(phase - 0.5f) * 2.0f * PI * r / float(teeth);
        const float tooth = std::max(r - 58.0f, across - halfWidth);
        const float body = r - 44.0f;
        const float outer = std::min(tooth, body);
        return std::min(Edge(outer), Edge(-(r - 20.0f)));
    });
    return p;
}

// The game's icon (window, desktop menu): a cargo ship with its containers on the harbour's sea,
// on a rounded tile. Drawn on a 128-unit grid scaled to SIZE pixels, so every size is drawn
// sharp rather than resampled.
Picture WindowIcon(int size) {
    Picture p(size, size);
    const float k = float(size) / 128.0f;
    // Paints COLOUR where the design-space distance(s) are inside (the intersection of all).
    auto paint = [&](Rgba colour, auto... distances) {
        p.Paint(colour, [&](float x, float y) { return std::min({Edge(distances(x / k, y / k) * k)...}); });
    };
    auto tile = [](float x, float y) { return RoundRectDistance(x, y, 64, 64, 62, 62, 22); };
    const Rgba sky{0.55f, 0.83f, 0.98f, 1}, sea{0.09f, 0.47f, 0.78f, 1}, hull{0.86f, 0.22f, 0.2f, 1};
    const Rgba outline{0.1f, 0.16f, 0.27f, 1}, white{1, 1, 1, 1};
    paint(sky, tile);
    paint(sea, tile, [](float, float y) { return 86.0f - y; });
    // The hull: a trapezoid narrowing to the keel, 4 x 4 samples a pixel.
    auto hullShape = [&](float inset) {
        return [&, inset](float x, float y) {
            int inside = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const float px = (x - 0.5f + (float(i) + 0.5f) / 4.0f) / k, py = (y - 0.5f + (float(j) + 0.5f) / 4.0f) / k;
                    const float t = (py - 74.0f) / 24.0f;   // 0 at the deck, 1 at the keel
                    const float left = 14.0f + 12.0f * t + inset, right = 114.0f - 6.0f * t - inset;
                    if (t >= inset / 24.0f && t <= 1.0f - inset / 24.0f && px >= left && px <= right) ++inside;
                }
            return float(inside) / 16.0f;
        };
    };
    p.Paint(outline, hullShape(0.0f));
    p.Paint(hull, hullShape(3.0f));
    paint(white, [](float x, float y) { return RoundRectDistance(x, y, 64, 84, 44, 2, 1); });
    // Containers: a row of three on deck and one on top, and the bridge at the stern.
    struct Crate {
        float cx, cy;
        Rgba colour;
    };
    const Crate crates[] = {{30, 64, {1.0f, 0.78f, 0.2f, 1}},
                         {52, 64, {0.22f, 0.7f, 0.36f, 1}},
                         {74, 64, {0.97f, 0.52f, 0.2f, 1}},
                         {41, 46, {0.33f, 0.62f, 0.95f, 1}}};
    for (const Crate& b : crates) {
        paint(outline, [&](float x, float y) { return RoundRectDistance(x, y, b.cx, b.cy, 11, 10, 2); });
        paint(b.colour, [&](float x, float y) { return RoundRectDistance(x, y, b.cx, b.cy, 8.5f, 7.5f, 1.5f); });
    }
    paint(outline, [](float x, float y) { return RoundRectDistance(x, y, 99, 58, 11, 17, 3); });
    paint(white, [](float x, float y) { return RoundRectDistance(x, y, 99, 58, 8.5f, 14.5f, 2); });
    paint(sea, [](float x, float y) { return RoundRectDistance(x, y, 99, 50, 5.5f, 3, 1); });
    // Two crests of foam under the bow and the stern.
    for (float wx : {24.0f, 96.0f})
        paint({1, 1, 1, 0.85f}, tile, [wx](float x, float y) { return RoundRectDistance(x, y, wx, 108, 14, 2.5f, 2.5f); });
    return p;
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? argv[1] : "assets";
    const std::filesystem::path icons = argc > 2 ? std::filesystem::path(argv[2]) : assets / ".." / "dist" / "linux" / "icons";
    const std::filesystem::path out = assets / "sprites";
    std::error_code ec;
    std::filesystem::create_directories(out / "upgrades", ec);

    const std::vector<unsigned char> fontBytes = ReadAll(assets / "fonts" / "DejaVuSans-Bold.ttf");
    stbtt_fontinfo font{};
    const bool haveFont = !fontBytes.empty() && stbtt_InitFont(&font, fontBytes.data(), 0) != 0;
    if (!haveFont) std::fprintf(stderr, "portivo-spritegen: no font under %s/fonts; the money icon has no sign\n", assets.string().c_str());

    struct Item {
        const char* name;
        Picture picture;
    };
    const Item items[] = {
        {"joystick_ring.png", JoystickRing()},
        {"joystick_knob.png", JoystickKnob()},
        {"money_icon.png", MoneyIcon(haveFont ? &font : nullptr)},
        {"zone_frame.png", ZoneFrame()},
        {"coffee_button.png", CoffeeButton()},
        {"button_pill.png", ButtonPill()},
        {"panel_round.png", PanelRound()},
        {"coin.png", Coin()},
        {"store_button.png", StoreButton()},
        {"store_cell.png", StoreCell()},
        {"store_lock.png", StoreLock()},
        {"store_close.png", StoreClose()},
        {"reward_shine.png", RewardShine()},
        {"close_cross.png", CloseCross()},
        {"chest_ring.png", ChestRing()},
        {"chest_icon.png", ChestIcon()},
        {"play_icon.png", PlayIcon()},
        {"settings_button.png", SettingsButton()},
        {"edge_pointer.png", EdgePointer()},
        {"upgrades/worker.png", WorkerIcon()},
        {"upgrades/trolley.png", TrolleyIcon()},
        {"upgrades/forklift.png", ForkliftIcon()},
        {"upgrades/drone.png", DroneIcon()},
        {"upgrades/ship.png", ShipIcon()},
        {"upgrades/truck.png", TruckIcon()},
        {"upgrades/pier.png", PierIcon()},
        {"upgrades/harbour.png", HarbourIcon()},
        {"window_icon.png", WindowIcon(128)},
    };
    int failures = 0;
    for (const Item& item : items) {
        const std::filesystem::path path = out / item.name;
        if (item.picture.Write(path)) {
            std::printf("wrote %s\n", path.string().c_str());
        } else {
            std::fprintf(stderr, "portivo-spritegen: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    // The desktop's icon theme sizes, for the menu entry (installed under share/icons/hicolor).
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = icons / dim / "apps";
        std::filesystem::create_directories(dir, ec);
        const std::filesystem::path path = dir / "io.github.portivo.Portivo.png";
        if (WindowIcon(size).Write(path)) {
            std::printf("wrote %s\n", path.string().c_str());
        } else {
            std::fprintf(stderr, "portivo-spritegen: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
