#pragma once
// The 2D layer under the UI canvas: screen-space quads batched into as few draws as the texture
// and fill changes allow. Pixels, origin top-left, y down. Each quad carries its colour, a clip
// rectangle (so masks do not break batches) and a parameter vector that selects its fill:
//   params.x = 0  texture × colour
//   params.x = 1  signed-distance text: a glyph's whole box in a font atlas (params.y: extra softness, 0 = crisp;
//                 params.z: how far below the glyph's edge an outline's edge lies)
//   params.x = 2  radial fill over the quad's uv square: params.y = amount 0..1,
//                 params.z = start angle (radians, 0 = up), params.w = +1 clockwise / -1 counter
// Clipping and the radial fill are cut on the CPU into plain triangles: on a software
// rasteriser a per-pixel test or discard costs more than the whole rest of the interface.
// Works without GL (headless): quads are recorded and dropped by Clear().
// Sizes are drawable pixels (Screen::width × Screen::height; multiply layout by Screen::uiScale).
// Camera screen points have their origin at the bottom-left: y here = Screen::height - y there.
// Usage: Renderer::AddOverlayDrawer(order, fn) — fn(batch) runs inside each frame's
// RenderOverlay, after every camera, lowest order first; a RawImage passes
// RenderTexture::colorTexture().get() as the texture (its v runs bottom-up: uv (0,1,1,0)).

#include "engine/render/font.h"
#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct Rect2D {
    float x = 0, y = 0, width = 0, height = 0;
};

class Batch2D {
public:
    static constexpr float FILL_TEXTURE = 0, FILL_TEXT = 1, FILL_RADIAL = 2;

    Batch2D() = default;
    ~Batch2D();
    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    // Corners in order top-left, top-right, bottom-right, bottom-left (pixels); uvs likewise.
    void Quad(const glm::vec2 corners[4], const glm::vec2 uvs[4], const glm::vec4& color, Texture* texture = nullptr,
              const Rect2D* clip = nullptr, const glm::vec4& params = glm::vec4(0.0f));
    // An axis-aligned rectangle; UV is (u0, v0, u1, v1) with v0 at the top.
    void Rect(const Rect2D& r, const glm::vec4& color, Texture* texture = nullptr,
              const glm::vec4& uv = glm::vec4(0, 0, 1, 1), const Rect2D* clip = nullptr,
              const glm::vec4& params = glm::vec4(0.0f));
    // One line of text with its line box's top-left at POS; returns its width.
    float Text(const Font& font, std::string_view text, glm::vec2 pos, float size, const glm::vec4& color,
               const Rect2D* clip = nullptr, float softness = 0.0f);

    // Glyph and picture quads are cut to their ink (and a glyph's soft edge): what is left draws
    // the same pixels. Off: drawn whole, to compare against.
    bool trimGlyphs = true;

    int quadCount() const { return int(vertices.size() / 4); }
    int drawCount() const { return int(commands.size()); }

    // Draws everything recorded to the bound framebuffer of WIDTH × HEIGHT pixels and clears.
    void Flush(int width, int height);
    void Clear();
    void ReleaseGL();

private:
    struct V {
        glm::vec2 pos, uv;
        uint32_t color;
        glm::vec2 edge;   // text: the edge ramp (alpha = distance * x + y)
    };
    struct Command {
        Texture* texture;
        bool text;
        int firstQuad, quadCount;
    };
public:
    // A convex polygon's corner, to be cut by the clip and emitted as a fan of quads.
    struct Corner {
        glm::vec2 pos, uv;
    };

private:
    void Polygon(const Corner* corners, int count, const glm::vec4& color, Texture* texture, const Rect2D* clip,
                 const glm::vec4& params);
    void Emit(const Corner& a, const Corner& b, const Corner& c, const Corner& d, uint32_t color, Texture* texture,
              bool text, glm::vec2 edge);
    struct Program {
        unsigned id = 0;
        int screen = -1, tex = -1;
    };
    bool Setup();
    std::vector<V> vertices;
    std::vector<Command> commands;
    Program image, text, flat;
    unsigned vao = 0, vbo = 0, ibo = 0, mipSampler = 0;
    size_t vboCapacity = 0;
    bool glFailed = false;
};

}  // namespace engine
