/*
 * Records coloured, textured quads on the CPU and later draws them in the order recorded. Rect and
 * Text both end in Quad, which appends four vertices and extends the last command or opens a new
 * one. Flush builds the GL objects on first need, uploads the vertices, issues the commands and
 * empties the batch. Commands hold raw texture pointers, so a texture must stay alive until Flush
 * or Clear.
 */
#include "engine/render/batch2d.h"

#include "engine/render/gl.h"
#include "engine/render/mesh.h"

namespace engine {
namespace {

// Four vertices per quad make 16384 * 4 = 65536 vertices, so the highest index is 65535, the last
// value a uint16_t can hold.
constexpr int MAX_QUADS = 16384;   // 16-bit indices

// The clip rectangle is flipped because gl_FragCoord counts y from the bottom: with a height of
// 600, a clip from y 10 to 50 becomes 550 to 590. This holds only while uScreen equals the
// viewport size and the viewport starts at (0, 0).
const char* VS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
layout(location = 4) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vClip;
out vec4 vParams;
void main() {
    vUV = aUV;
    vColor = aColor;
    // Clip rectangle to window coordinates (origin bottom-left) for gl_FragCoord.
    vClip = vec4(aClip.x, uScreen.y - aClip.w, aClip.z, uScreen.y - aClip.y);
    vParams = aParams;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Text takes only its alpha from the atlas, with the glyph's edge at 0.5. A radial fill measures
// the angle from the start angle and wraps it into 0 to 2 pi: with params (2, 0.25, 0, 1), uv
// (0.75, 0.25) gives pi / 4, below the limit of pi / 2, so the pixel is kept.
const char* FS = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
in vec4 vClip;
in vec4 vParams;
out vec4 fragColor;
void main() {
    if (gl_FragCoord.x < vClip.x || gl_FragCoord.x > vClip.z || gl_FragCoord.y < vClip.y || gl_FragCoord.y > vClip.w)
        discard;
    vec4 c = vColor;
    if (vParams.x > 0.5 && vParams.x < 1.5) {
        float d = texture(uTex, vUV).r;
        float w = max(fwidth(d) * 0.75, 0.001) + vParams.y;
        float e = 0.5 - vParams.z;   // z: an outline's edge below the glyph's
        c.a *= smoothstep(e - w, e + w, d);
    } else {
        c *= texture(uTex, vUV);
        if (vParams.x > 1.5) {
            vec2 p = vUV - 0.5;
            // Angle from straight up, growing clockwise on screen (v grows downward).
            float a = atan(p.x, -p.y) - vParams.z;
            a = vParams.w < 0.0 ? -a : a;
            a = mod(a, 6.2831853);
            if (a > vParams.y * 6.2831853 || vParams.y <= 0.0) discard;
        }
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace

Batch2D::~Batch2D() { ReleaseGL(); }

// Needs the GL context current if anything was built. Zeroing the names makes a second call do
// nothing and lets Flush rebuild; vboCapacity must go to 0 too, or Flush would write into a new
// buffer without storage.
void Batch2D::ReleaseGL() {
    if (program) glDeleteProgram(program);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    program = vao = vbo = ibo = 0;
    vboCapacity = 0;
}

void Batch2D::Quad(const glm::vec2 c[4], const glm::vec2 uv[4], const glm::vec4& color, Texture* texture,
                   const Rect2D* clip, const glm::vec4& params) {
    if (color.a <= 0.0f) return;
    if (!texture) texture = Texture::White().get();
    int index = quadCount();
    // Only neighbours with the same texture share a command, because later quads must cover
    // earlier ones: textures A, A, B, A give the commands (A, 0, 2), (B, 2, 1) and (A, 3, 1).
    if (commands.empty() || commands.back().texture != texture) commands.push_back({texture, index, 0});
    commands.back().quadCount++;
    glm::vec4 cl = clip ? glm::vec4(clip->x, clip->y, clip->x + clip->width, clip->y + clip->height)
                        : glm::vec4(-1e9f, -1e9f, 1e9f, 1e9f);
    uint32_t packed = PackColor(color);
    for (int k = 0; k < 4; ++k) vertices.push_back(V{c[k], uv[k], packed, cl, params});
}

void Batch2D::Rect(const Rect2D& r, const glm::vec4& color, Texture* texture, const glm::vec4& uv,
                   const Rect2D* clip, const glm::vec4& params) {
    // Corners run clockwise from the top-left, as the index pattern in Flush expects; uv.z and
    // uv.w are the far corner, not a size.
    const glm::vec2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const glm::vec2 t[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    Quad(c, t, color, texture, clip, params);
}

float Batch2D::Text(const Font& font, std::string_view text, glm::vec2 pos, float size, const glm::vec4& color,
                    const Rect2D* clip, float softness) {
    // Growing the atlas during layout refills the same Texture object, so this pointer stays valid
    // for the whole line.
    Texture* atlas = font.atlas().get();
    glm::vec4 params(FILL_TEXT, softness, 0, 0);
    return font.LayoutLine(text, pos, size, [&](const GlyphQuad& g) {
        Rect(Rect2D{g.min.x, g.min.y, g.max.x - g.min.x, g.max.y - g.min.y}, color, atlas,
             glm::vec4(g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y), clip, params);
    });
}

void Batch2D::Clear() {
    vertices.clear();
    commands.clear();
}

void Batch2D::Flush(int width, int height) {
    if (vertices.empty() || width <= 0 || height <= 0 || glFailed) {
        Clear();
        return;
    }
    if (!program) {
        // A failed build is remembered in glFailed, so later calls drop their quads at the top
        // instead of compiling again.
        program = gl::BuildProgram("2D", VS, FS);
        if (!program) {
            glFailed = true;
            Clear();
            return;
        }
        uScreen = glGetUniformLocation(program, "uScreen");
        uTex = glGetUniformLocation(program, "uTex");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // The VAO is bound first because it records the index buffer and the attribute pointers
        // below; each pointer refers to the vbo bound when it is set.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        std::vector<uint16_t> idx;
        idx.reserve(MAX_QUADS * 6);
        // Quad q uses vertices 4q to 4q + 3 as two triangles: q = 1 gives 4, 5, 6 and 4, 6, 7.
        for (int q = 0; q < MAX_QUADS; ++q) {
            uint16_t b = uint16_t(q * 4);
            idx.insert(idx.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        const GLsizei s = sizeof(V);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, pos));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, (void*)offsetof(V, color));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, clip));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, params));
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    size_t bytes = vertices.size() * sizeof(V);
    if (bytes > vboCapacity) {
        vboCapacity = bytes * 3 / 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends over; the framebuffer's alpha stays opaque for screenshots.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(program);
    glUniform2f(uScreen, float(width), float(height));
    glUniform1i(uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    for (const Command& c : commands) {
        glBindTexture(GL_TEXTURE_2D, c.texture->Bind());
        for (int done = 0; done < c.quadCount;) {
            int first = c.firstQuad + done;
            // A draw stops at the end of its 16384-quad block, since the indices cannot reach
            // further: a command of 20000 quads from quad 10000 draws 6384 quads, then 13616 from
            // quad 16384.
            int n = std::min(c.quadCount - done, MAX_QUADS - first % MAX_QUADS);
            // Base vertex is not in GLES 3.0: re-point the attributes at each 16k-quad block.
            if (first / MAX_QUADS != 0 || done != 0) {
                size_t base = size_t(first / MAX_QUADS) * MAX_QUADS * 4 * sizeof(V);
                const GLsizei s = sizeof(V);
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, s, (void*)(base + offsetof(V, pos)));
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, (void*)(base + offsetof(V, uv)));
                glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, (void*)(base + offsetof(V, color)));
                glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, s, (void*)(base + offsetof(V, clip)));
                glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, s, (void*)(base + offsetof(V, params)));
            }
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, (void*)(size_t(first % MAX_QUADS) * 6 * 2));
            done += n;
        }
    }
    // Back to block 0 for the next frame.
    const GLsizei s = sizeof(V);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, pos));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, uv));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, (void*)offsetof(V, color));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, clip));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, s, (void*)offsetof(V, params));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth writes must be back on, because glClear leaves the depth buffer alone while the mask
    // is off. The depth test and culling stay disabled.
    glDepthMask(GL_TRUE);
    Clear();
}

}  // namespace engine
