#include "engine/render/batch2d.h"

#include "engine/render/gl.h"
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Four vertices per quad make 16384 * 4 = 65536 vertices, so the highest index is 65535, the last
// value a uint16_t can hold.
constexpr int MAX_QUADS = 16384;   // 16-bit indices

const char* VS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aEdge;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vEdge;
void main() {
    vUV = aUV;
    vColor = aColor;
    vEdge = aEdge;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// No branch and no discard: a fully transparent pixel blends to nothing anyway. highp as the
// vertex stage's outputs: llvmpipe converts every value a mediump stage reads from highp.
const char* IMAGE_FS = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUV); }
)";

// Untextured quads (panels, bars, dimming) skip the fetch of the white texel: a fetch costs a
// software rasteriser more per pixel than the rest of the quad.
const char* FLAT_FS = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The distance field's edge ramp comes per vertex (see TextRamp): one multiply-add and a clamp
// per pixel instead of derivatives and a smoothstep.
const char* TEXT_FS = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
in vec2 vEdge;   // alpha = distance * x + y
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * clamp(texture(uTex, vUV).r * vEdge.x + vEdge.y, 0.0, 1.0)); }
)";

constexpr float TWO_PI = 6.2831853f;

// The ramp of a glyph quad drawn from corners C with atlas coordinates UV: the distance field
// falls by (128 / SPREAD) / 255 per atlas texel, so its step per screen pixel follows from the
// quad's size on screen against its size in the atlas. About one pixel of antialiasing at every
// scale, as a screen-space derivative would give; SOFTNESS widens it, SHIFT moves the edge out
// (an outline's).
glm::vec2 TextRamp(const glm::vec2 c[4], const glm::vec2 uv[4], const Texture* atlas, float softness, float shift) {
    const float texW = float(atlas ? atlas->width() : 1), texH = float(atlas ? atlas->height() : 1);
    const float px = glm::length(c[1] - c[0]), py = glm::length(c[3] - c[0]);
    const float tx = px > 1e-4f ? std::abs(uv[1].x - uv[0].x) * texW / px : 0.0f;
    const float ty = py > 1e-4f ? std::abs(uv[3].y - uv[0].y) * texH / py : 0.0f;
    const float perPixel = (128.0f / float(Font::SPREAD)) / 255.0f * 0.5f * (tx + ty);
    // The ramp's half width in distance units; 0.95 is a derivative's mean over edge directions.
    const float w = std::max(perPixel * 0.95f, 0.001f) + std::max(softness, 0.0f);
    const float a = 0.75f / w, e = 0.5f - shift;
    return {a, 0.5f - e * a};
}

// How far (atlas texels) a glyph quad's sides can move in without losing a pixel of ink: the
// quad is the glyph's ink box grown by SPREAD texels of falloff, and past the distance where the
// ramp RAMP (alpha = distance * x + y) reaches 0 every pixel is blank. 1.5 texels more for what
// bilinear filtering reads beside a sample. Blank texels still cost a fetch and a blend each.
float GlyphTrim(glm::vec2 ramp) {
    const float blankBelow = -ramp.y / ramp.x;   // alpha is 0 at or under this distance
    const float step = 128.0f / float(Font::SPREAD);   // distance field units (of 255) per texel
    const float reach = (128.0f - 255.0f * blankBelow) / step + 1.5f;   // texels out from the ink
    return std::max(float(Font::SPREAD) - reach, 0.0f);
}

// A picture's quad cut to the texels that are not wholly transparent (a round button's corners,
// an icon's empty rows): those still cost a fetch and a blend per pixel. Only a parallelogram
// with uv along its sides, so what is left samples exactly as before. False: nothing shows.
bool CutToInk(const glm::vec2 c[4], const glm::vec2 uv[4], Texture* texture, Batch2D::Corner* k) {
    const int* ink = texture->inkBox();
    const float tw = float(texture->width()), th = float(texture->height());
    if (tw <= 0 || th <= 0 || (ink[0] <= 0 && ink[1] <= 0 && ink[2] >= int(tw) && ink[3] >= int(th))) return true;
    if (ink[2] <= ink[0] || ink[3] <= ink[1]) return false;   // all transparent
    const glm::vec2 skew = c[0] + c[2] - c[1] - c[3];
    if (std::abs(skew.x) + std::abs(skew.y) > 1e-3f || uv[1].y != uv[0].y || uv[3].x != uv[0].x ||
        uv[2] != glm::vec2(uv[1].x, uv[3].y))
        return true;
    const float du = (uv[1].x - uv[0].x) * tw, dv = (uv[3].y - uv[0].y) * th;   // texels along each side
    const float pu = glm::length(c[1] - c[0]), pv = glm::length(c[3] - c[0]);
    if (std::abs(du) < 1e-3f || std::abs(dv) < 1e-3f || pu < 1e-3f || pv < 1e-3f) return true;
    // Filtering reaches past the ink: a texel of the mip level in use and the one beside it,
    // each 2^level texels wide (an odd side's last texel one and a half).
    const float ratio = std::max(std::abs(du) / pu, std::abs(dv) / pv);
    const int level = texture->mipmapped() && ratio > 1.0f ? int(std::ceil(std::log2(ratio))) : 0;
    const float reach = float(2 << level) + 2.0f;
    auto range = [&](float from, float span, float lo, float hi, float& a, float& b) {
        float s0 = (lo - reach - from) / span, s1 = (hi + reach - from) / span;
        if (s0 > s1) std::swap(s0, s1);
        a = std::max(s0, 0.0f);
        b = std::min(s1, 1.0f);
        return a < b;
    };
    float s0, s1, t0, t1;
    if (!range(uv[0].x * tw, du, float(ink[0]), float(ink[2]), s0, s1) ||
        !range(uv[0].y * th, dv, float(ink[1]), float(ink[3]), t0, t1))
        return false;
    auto at = [&](float s, float t) {
        return Batch2D::Corner{c[0] + (c[1] - c[0]) * s + (c[3] - c[0]) * t, uv[0] + (uv[1] - uv[0]) * s + (uv[3] - uv[0]) * t};
    };
    k[0] = at(s0, t0);
    k[1] = at(s1, t0);
    k[2] = at(s1, t1);
    k[3] = at(s0, t1);
    return true;
}

}  // namespace

Batch2D::~Batch2D() { ReleaseGL(); }

void Batch2D::ReleaseGL() {
    for (Program* p : {&image, &text, &flat}) {
        if (p->id) glDeleteProgram(p->id);
        *p = Program{};
    }
    if (mipSampler) glDeleteSamplers(1, &mipSampler);
    mipSampler = 0;
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
    vboCapacity = 0;
}

void Batch2D::Emit(const Corner& a, const Corner& b, const Corner& c, const Corner& d, uint32_t color,
                   Texture* texture, bool isText, glm::vec2 edge) {
    int index = quadCount();
    if (commands.empty() || commands.back().texture != texture || commands.back().text != isText)
        commands.push_back({texture, isText, index, 0});
    commands.back().quadCount++;
    for (const Corner* k : {&a, &b, &c, &d}) vertices.push_back(V{k->pos, k->uv, color, edge});
}

void Batch2D::Polygon(const Corner* in, int count, const glm::vec4& color, Texture* texture, const Rect2D* clip,
                      const glm::vec4& params) {
    // Sutherland-Hodgman against the clip's four sides; uv follows the position linearly, which
    // is exact for the parallelograms the UI draws.
    Corner buffers[2][16];
    int n = std::min(count, 8);
    std::copy_n(in, n, buffers[0]);
    Corner* poly = buffers[0];
    if (clip) {
        const float lo[2] = {clip->x, clip->y}, hi[2] = {clip->x + clip->width, clip->y + clip->height};
        int which = 0;
        for (int side = 0; side < 4 && n > 0; ++side) {
            const int axis = side / 2;
            const bool low = side % 2 == 0;
            auto inside = [&](const Corner& k) { return low ? k.pos[axis] >= lo[axis] : k.pos[axis] <= hi[axis]; };
            const float bound = low ? lo[axis] : hi[axis];
            Corner* src = buffers[which];
            Corner* dst = buffers[1 - which];
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const Corner& p = src[i];
                const Corner& q = src[(i + 1) % n];
                const bool pin = inside(p), qin = inside(q);
                if (pin) dst[m++] = p;
                if (pin != qin) {
                    const float t = (bound - p.pos[axis]) / (q.pos[axis] - p.pos[axis]);
                    dst[m++] = Corner{glm::mix(p.pos, q.pos, t), glm::mix(p.uv, q.uv, t)};
                }
            }
            n = m;
            which = 1 - which;
        }
        poly = buffers[which];
    }
    if (n < 3) return;
    const bool isText = params.x > 0.5f && params.x < 1.5f;
    const glm::vec2 edge = isText ? glm::vec2(params.y, params.z) : glm::vec2(0.0f);   // the ramp, for text
    const uint32_t packed = PackColor(color);
    // A fan from the first corner, two triangles to a quad.
    for (int i = 1; i + 1 < n; i += 2)
        Emit(poly[0], poly[i], poly[i + 1], poly[std::min(i + 2, n - 1)], packed, texture, isText, edge);
}

void Batch2D::Quad(const glm::vec2 c[4], const glm::vec2 uv[4], const glm::vec4& color, Texture* texture,
                   const Rect2D* clip, const glm::vec4& params) {
    if (color.a <= 0.0f) return;
    if (!texture) texture = Texture::White().get();
    if (clip) {
        glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        if (lo.x >= clip->x && lo.y >= clip->y && hi.x <= clip->x + clip->width && hi.y <= clip->y + clip->height)
            clip = nullptr;   // wholly inside
    }
    const bool radial = params.x > 1.5f;
    if (!radial || params.y >= 1.0f) {
        Corner k[4] = {{c[0], uv[0]}, {c[1], uv[1]}, {c[2], uv[2]}, {c[3], uv[3]}};
        glm::vec4 p(radial ? 0.0f : params.x, params.y, params.z, params.w);
        if (p.x > 0.5f) {
            const glm::vec2 ramp = TextRamp(c, uv, texture, params.y, params.z);
            p.y = ramp.x;
            p.z = ramp.y;
            // Only a parallelogram: its two triangles map uv by one affine map, so the pixels
            // left keep exactly what they showed.
            const glm::vec2 skew = c[0] + c[2] - c[1] - c[3];
            if (trimGlyphs && texture && std::abs(skew.x) + std::abs(skew.y) < 1e-3f) {
                const float trim = GlyphTrim(ramp);
                const float spanU = std::abs(uv[1].x - uv[0].x) * float(texture->width());
                const float spanV = std::abs(uv[3].y - uv[0].y) * float(texture->height());
                if (trim > 0.0f && spanU > 0.0f && spanV > 0.0f) {
                    const float fu = std::min(trim / spanU, 0.5f), fv = std::min(trim / spanV, 0.5f);
                    auto at = [&](float s, float t) {
                        return Corner{c[0] + (c[1] - c[0]) * s + (c[3] - c[0]) * t,
                                      uv[0] + (uv[1] - uv[0]) * s + (uv[3] - uv[0]) * t};
                    };
                    k[0] = at(fu, fv);
                    k[1] = at(1.0f - fu, fv);
                    k[2] = at(1.0f - fu, 1.0f - fv);
                    k[3] = at(fu, 1.0f - fv);
                }
            }
        } else if (trimGlyphs && !radial && !CutToInk(c, uv, texture, k)) {
            return;   // nothing of the picture shows
        }
        Polygon(k, 4, color, texture, clip, p);
        return;
    }
    const float amount = params.y;
    if (!(amount > 0.0f)) return;
    // The sector as triangles from the centre of the uv square: where the sweep starts, every
    // corner it passes and where it ends. Angles from straight up, clockwise on screen; a
    // mirrored uv mirrors the sector as the texture is.
    const float sweep = amount * TWO_PI, start = params.z, dir = params.w < 0.0f ? -1.0f : 1.0f;
    const glm::vec2 mirror(uv[1].x >= uv[0].x ? 1.0f : -1.0f, uv[3].y >= uv[0].y ? 1.0f : -1.0f);
    auto at = [&](glm::vec2 st) {
        glm::vec2 top = glm::mix(c[0], c[1], st.x), bottom = glm::mix(c[3], c[2], st.x);
        glm::vec2 utop = glm::mix(uv[0], uv[1], st.x), ubottom = glm::mix(uv[3], uv[2], st.x);
        return Corner{glm::mix(top, bottom, st.y), glm::mix(utop, ubottom, st.y)};
    };
    auto rim = [&](float phi) {
        const float a = start + dir * phi;
        glm::vec2 d = glm::vec2(std::sin(a), -std::cos(a)) * mirror;
        return at(glm::vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y))));
    };
    float phis[6];
    int count = 0;
    phis[count++] = 0.0f;
    for (int k = 0; k < 4; ++k) {
        float phi = std::fmod((0.25f * 3.14159265f + float(k) * 0.5f * 3.14159265f - start) * dir, TWO_PI);
        if (phi < 0.0f) phi += TWO_PI;
        if (!(phi > 1e-5f && phi < sweep - 1e-5f)) continue;
        int slot = count++;
        for (; slot > 1 && phis[slot - 1] > phi; --slot) phis[slot] = phis[slot - 1];   // kept in order
        phis[slot] = phi;
    }
    phis[count++] = sweep;
    const Corner centre = at(glm::vec2(0.5f));
    const glm::vec4 plain(FILL_TEXTURE, 0, 0, 0);
    if (!clip) {
        // The sector is star-shaped about the centre: one fan.
        Corner fan[7];
        fan[0] = centre;
        for (int i = 0; i < count; ++i) fan[i + 1] = rim(phis[i]);
        Polygon(fan, count + 1, color, texture, nullptr, plain);
        return;
    }
    for (int i = 0; i + 1 < count; ++i) {
        const Corner tri[3] = {centre, rim(phis[i]), rim(phis[i + 1])};
        Polygon(tri, 3, color, texture, clip, plain);
    }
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

bool Batch2D::Setup() {
    image.id = gl::BuildProgram("2D image", VS, IMAGE_FS);
    text.id = image.id ? gl::BuildProgram("2D text", VS, TEXT_FS) : 0;
    flat.id = text.id ? gl::BuildProgram("2D flat", VS, FLAT_FS) : 0;
    if (!image.id || !text.id || !flat.id) return false;
    for (Program* p : {&image, &text, &flat}) {
        p->screen = glGetUniformLocation(p->id, "uScreen");
        p->tex = glGetUniformLocation(p->id, "uTex");
    }
    // Pictures with mip levels read one level per pixel: two bilinear reads less than trilinear,
    // and the interface is drawn at one size, so no level boundary moves across it.
    glGenSamplers(1, &mipSampler);
    glSamplerParameteri(mipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(mipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(mipSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mipSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    std::vector<uint16_t> idx;
    idx.reserve(MAX_QUADS * 6);
    for (int q = 0; q < MAX_QUADS; ++q) {
        uint16_t b = uint16_t(q * 4);
        idx.insert(idx.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    return true;
}

namespace {

// Base vertex is not in GLES 3.0: the attributes point at the 16k-quad block in use.
void PointAttributes(size_t base, GLsizei stride, size_t uv, size_t color, size_t edge) {
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)base);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)(base + uv));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)(base + color));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)(base + edge));
}

}  // namespace

void Batch2D::Flush(int width, int height) {
    if (vertices.empty() || width <= 0 || height <= 0 || glFailed) {
        Clear();
        return;
    }
    if (!vao && !Setup()) {
        glFailed = true;
        ReleaseGL();
        Clear();
        return;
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
    for (const Program* p : {&image, &text, &flat}) {
        glUseProgram(p->id);
        glUniform2f(p->screen, float(width), float(height));
        if (p->tex >= 0) glUniform1i(p->tex, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    const GLsizei s = sizeof(V);
    auto point = [&](size_t base) { PointAttributes(base, s, offsetof(V, uv), offsetof(V, color), offsetof(V, edge)); };
    point(0);
    size_t block = 0;
    unsigned current = 0, sampler = 0;
    Texture* const white = Texture::White().get();
    for (const Command& c : commands) {
        const unsigned id = c.texture->Bind();   // 0: its file could not be read; drawn plain
        const bool plain = !c.text && (id == 0 || c.texture == white);
        const unsigned program = c.text ? text.id : plain ? flat.id : image.id;
        if (program != current) glUseProgram(current = program);
        if (!plain) {
            glBindTexture(GL_TEXTURE_2D, id ? id : white->Bind());
            const unsigned wanted = c.texture->mipmapped() ? mipSampler : 0;
            if (wanted != sampler) glBindSampler(0, sampler = wanted);
        }
        for (int done = 0; done < c.quadCount;) {
            int first = c.firstQuad + done;
            int n = std::min(c.quadCount - done, MAX_QUADS - first % MAX_QUADS);
            if (size_t(first / MAX_QUADS) != block) {
                block = size_t(first / MAX_QUADS);
                point(block * MAX_QUADS * 4 * sizeof(V));
            }
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, (void*)(size_t(first % MAX_QUADS) * 6 * 2));
            done += n;
        }
    }
    if (sampler) glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    Clear();
}

}  // namespace engine
