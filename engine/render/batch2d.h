#pragma once
// The 2D layer under the UI canvas: screen-space quads batched into as few draws as the texture
// changes allow. Pixels, origin top-left, y down. Each quad carries its colour, a clip rectangle
// (so masks do not break batches) and a parameter vector that selects its fill:
//   params.x = 0  texture × colour
//   params.x = 1  signed-distance text from a font atlas (params.y: extra softness, 0 = crisp)
//   params.x = 2  radial fill over the quad's uv square: params.y = amount 0..1,
//                 params.z = start angle (radians, 0 = up), params.w = +1 clockwise / -1 counter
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
        glm::vec4 clip, params;
    };
    struct Command {
        Texture* texture;
        int firstQuad, quadCount;
    };
    std::vector<V> vertices;
    std::vector<Command> commands;
    unsigned program = 0, vao = 0, vbo = 0, ibo = 0;
    int uScreen = -1, uTex = -1;
    size_t vboCapacity = 0;
    bool glFailed = false;
};

}  // namespace engine
