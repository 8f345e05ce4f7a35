// The shadow pass: one directional light's depth map fitted to the view, and the soft patches
// drawn under small moving things instead of putting them into the map.
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/pass_shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace shaders {

const char* const DEPTH_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

const char* const DEPTH_FS = R"(
precision mediump float;
void main() {}
)";

// A patch is a flat quad: iM0 and iM2 its half extents, iM3 its centre; iColor (opacity, box).
const char* const BLOB_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec2 vUV;
flat out vec2 vParams;
void main() {
    vec2 q = aPos.xy * 2.0;
    vUV = q;
    vParams = iColor.xy;
    gl_Position = uViewProj * vec4(iM3.xyz + iM0.xyz * q.x + iM2.xyz * q.y, 1.0);
}
)";

// The colour is multiplied by the light the pixel keeps (patches on one spot are merged
// before they come here, so little is darkened twice).
const char* const BLOB_FS = R"(
precision highp float;   // mediump arithmetic costs llvmpipe more, not less
uniform float uShadowStrength;   // the darkening of a full patch on level ground
in vec2 vUV;
flat in vec2 vParams;
out vec4 fragColor;
void main() {
    // 0 in the core, 1 on the rim: an ellipse, or a rectangle with round corners.
    float k = vParams.y * 0.55;
    float d = length(max(abs(vUV) - k, 0.0)) / (1.0 - k);
    float keep = 1.0 - uShadowStrength * vParams.x * (1.0 - smoothstep(0.5, 1.0, d));
    fragColor = vec4(keep);
}
)";

}  // namespace shaders

void Renderer::SubmitBlob(const glm::vec3& centre, const glm::vec3& axisX, const glm::vec3& axisZ, float opacity,
                          bool box, int layer) {
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (!(opacity > 0.0f) || !std::isfinite(centre.x + centre.y + centre.z)) return;
    glm::mat4 m(glm::vec4(axisX, 0.0f), glm::vec4(0, 1, 0, 0), glm::vec4(axisZ, 0.0f), glm::vec4(centre, 1.0f));
    blobs.push_back(Blob{m, glm::vec4(opacity, box ? 1.0f : 0.0f, 0, 0), 1u << (layer & 31)});
}

void Renderer::DrawBlobs(const ViewParams& v) {
    if (blobs.empty() || !v.shadows || !hasLight || !lightParams.shadows || lightParams.intensity <= 0.0f) return;
    instanceData.clear();
    Frustum f(v.projection * v.view);
    for (const Blob& b : blobs) {
        float r = std::max(glm::length(glm::vec3(b.model[0])), glm::length(glm::vec3(b.model[2])));
        if ((b.layerBit & v.cullingMask) && f.Intersects(glm::vec3(b.model[3]), r * 1.42f))
            instanceData.push_back(InstanceRecord{b.model, b.params});
    }
    if (instanceData.empty() || !particleQuad->Upload()) return;
    UploadInstances();
    // As dark as the sun's shadow on level ground: there the light kept is
    // (ambient + direct * (1 - strength)) / (ambient + direct).
    glm::vec3 dir = glm::normalize(lightParams.direction);
    glm::vec3 direct = lightParams.color * lightParams.intensity * std::max(-dir.y, 0.0f);
    float amb = glm::dot(lightParams.ambientSky, glm::vec3(1.0f / 3.0f));
    float dl = glm::dot(direct, glm::vec3(1.0f / 3.0f));
    float dark = amb + dl > 0.0f ? dl * lightParams.shadowStrength / (amb + dl) : 0.0f;

    glUseProgram(blob.id);
    glUniform1f(blob.shadowStrength, dark);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glEnable(GL_BLEND);
    BindInstances(particleQuad.get(), 0);
    const GLsizei count = GLsizei(instanceData.size());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDrawElementsInstanced(GL_TRIANGLES, particleQuad->indexCount(), GL_UNSIGNED_INT, nullptr, count);
    frameStats.drawCalls++;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    frameStats.blobs += int(count);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::RenderShadowMap(const ViewParams& v) {
    // The map covers what the view sees of the ground and of things up to a storey high,
    // within the shadow distance: the view's frustum cut to that slab, seen from the sun.
    const float dist = std::max(std::min(lightParams.shadowDistance, v.farClip), v.nearClip + 0.1f);
    glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, dist);
    glm::mat4 inv = glm::inverse(proj * v.view);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c = inv * glm::vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
        corners[i] = glm::vec3(c) / c.w;
    }
    glm::vec3 dir = glm::normalize(lightParams.direction);
    // The map's rows run across the view: the seen ground (wide far off, narrow near) then fills
    // it with the least waste, whatever the sun's bearing.
    glm::vec3 up(v.view[0][2], 0.0f, v.view[2][2]);   // the camera's forward, level
    if (glm::length(up) < 1e-3f || std::abs(glm::dot(glm::normalize(up), dir)) > 0.99f)
        up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, glm::normalize(up));
    const float low = shadowGround - 1.0f, high = shadowGround + SHADOW_SLAB_HEIGHT;
    glm::vec3 lo(1e30f), hi(-1e30f);
    int kept = 0;
    auto keep = [&](const glm::vec3& p) {
        glm::vec3 l = glm::vec3(lightView * glm::vec4(p, 1.0f));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
        ++kept;
    };
    // The twelve edges of the frustum, each clipped to the slab: their ends bound the cut.
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        glm::vec3 a = corners[e[0]], b = corners[e[1]];
        float t0 = 0.0f, t1 = 1.0f, dy = b.y - a.y;
        if (std::abs(dy) < 1e-6f) {
            if (a.y < low || a.y > high) continue;
        } else {
            float ta = (low - a.y) / dy, tb = (high - a.y) / dy;
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
            if (t0 > t1) continue;
        }
        keep(a + (b - a) * t0);
        keep(a + (b - a) * t1);
    }
    if (kept == 0) return;   // the view sees nothing near the ground: no shadows this frame
    // Steady sizes (whole metres) and a centre that moves in steps of a whole number of texels,
    // a sixteenth of the size: the still casters' map stays valid while the camera slides, and
    // edges do not shimmer. A step's margin covers the slide, so the centre stays where it is
    // until the seen ground would leave the map: a player walking to and fro across a step's
    // boundary does not redraw the still map each time.
    glm::vec2 half = glm::ceil((glm::vec2(hi) - glm::vec2(lo)) * 0.5f + 0.5f) * (8.0f / 7.0f);
    glm::vec2 step = 2.0f * half / float(shadowSize) * float(shadowSize / 16);
    glm::vec2 centre = glm::floor((glm::vec2(lo) + glm::vec2(hi)) * 0.5f / step + 0.5f) * step;
    const glm::vec2 inside = half * (1.0f - 4.0f / float(shadowSize));   // the lit border stays out
    if (half == fitHalf && glm::all(glm::lessThanEqual(fitCentre - inside, glm::vec2(lo))) &&
        glm::all(glm::greaterThanEqual(fitCentre + inside, glm::vec2(hi))))
        centre = fitCentre;
    fitCentre = centre;
    fitHalf = half;
    const float zStep = 4.0f;
    const float zFar = std::ceil(hi.z / zStep) * zStep + zStep;
    const float zNear = std::floor(lo.z / zStep) * zStep - SHADOW_BEHIND;   // casters between the sun and the cut
    glm::mat4 lightProj = glm::orthoLH_NO(centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y, zNear, zFar);
    lightViewProj = lightProj * lightView;
    const float texel = 2.0f * std::max(half.x, half.y) / float(shadowSize);
    const float fineTexel = 2.0f * std::min(half.x, half.y) / float(shadowSize);

    Frustum f(lightViewProj);
    casterOrder.clear();
    movingOrder.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.caster && !it.transparent && (it.layerBit & v.cullingMask) && f.Intersects(glm::vec3(it.sphere), it.sphere.w))
            (it.moving ? movingOrder : casterOrder).push_back(i);
    }
    auto byMesh = [&](uint32_t a, uint32_t b) { return items[a].mesh != items[b].mesh ? items[a].mesh < items[b].mesh : a < b; };
    std::sort(casterOrder.begin(), casterOrder.end(), byMesh);
    std::sort(movingOrder.begin(), movingOrder.end(), byMesh);
    frameStats.shadowCasters += int(casterOrder.size() + movingOrder.size());
    frameStats.movingCasters += int(movingOrder.size());

    auto hashOf = [&](const std::vector<uint32_t>& list, uint64_t h) {
        auto mix = [&h](uint64_t x) { h = (h ^ x) * 0x100000001b3ull; h ^= h >> 29; };
        for (uint32_t i : list) {
            mix(reinterpret_cast<uintptr_t>(items[i].mesh));
            mix(items[i].mesh->version());
            const uint32_t* w = reinterpret_cast<const uint32_t*>(&items[i].model);
            for (int k = 0; k < 16; k += 2) mix(uint64_t(w[k]) | (uint64_t(w[k + 1]) << 32));
        }
        return h;
    };
    uint64_t fit = 1469598103934665603ull;
    const uint32_t* lw = reinterpret_cast<const uint32_t*>(&lightViewProj);
    for (int k = 0; k < 16; ++k) fit = (fit ^ lw[k]) * 0x100000001b3ull;
    uint64_t stillHash = hashOf(casterOrder, fit);
    uint64_t moveHash = hashOf(movingOrder, stillHash);
    shadowValid = true;
    lightTexel = texel;

    auto begin = [&](unsigned fbo, bool clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        if (clear) glClear(GL_DEPTH_BUFFER_BIT);
        // The outermost texels stay cleared: receivers outside the map read them and are lit.
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, shadowSize - 2, shadowSize - 2);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depth.id);
        glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    };
    bool stillChanged = !shadowCacheValid || stillHash != shadowHash;
    if (stillChanged) {
        begin(stillFbo, true);
        DrawRuns(casterOrder, Pass::Depth);
        shadowHash = stillHash;
        shadowCacheValid = true;
    } else {
        frameStats.shadowCached = true;
    }
    if (movingOrder.empty()) {
        sampledShadow = stillTexture;
    } else {
        // Where the moving casters land in the map (texels): only that, and where they were last
        // frame, is copied back from the still map, so a walking player costs a small patch.
        glm::ivec4 rect(shadowSize, shadowSize, 0, 0);
        for (uint32_t i : movingOrder) {
            glm::vec4 p = lightViewProj * glm::vec4(glm::vec3(items[i].sphere), 1.0f);
            float cx = (p.x * 0.5f + 0.5f) * float(shadowSize), cy = (p.y * 0.5f + 0.5f) * float(shadowSize);
            float r = items[i].sphere.w / fineTexel + 2.0f;
            rect = glm::ivec4(std::min(rect.x, int(std::floor(cx - r))), std::min(rect.y, int(std::floor(cy - r))),
                              std::max(rect.z, int(std::ceil(cx + r))), std::max(rect.w, int(std::ceil(cy + r))));
        }
        rect = glm::clamp(rect, glm::ivec4(0), glm::ivec4(shadowSize));
        bool whole = stillChanged || sampledShadow != shadowTexture;
        if (whole || moveHash != movingHash) {
            glm::ivec4 copy = whole ? glm::ivec4(0, 0, shadowSize, shadowSize)
                                    : glm::ivec4(glm::min(glm::ivec2(rect), glm::ivec2(movingRect)),
                                                 glm::max(glm::ivec2(rect.z, rect.w), glm::ivec2(movingRect.z, movingRect.w)));
            glDisable(GL_SCISSOR_TEST);   // the lit border too
            glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
            if (copy.z > copy.x && copy.w > copy.y)
                glBlitFramebuffer(copy.x, copy.y, copy.z, copy.w, copy.x, copy.y, copy.z, copy.w, GL_DEPTH_BUFFER_BIT,
                                  GL_NEAREST);
            begin(shadowFbo, false);
            DrawRuns(movingOrder, Pass::Depth);
            frameStats.shadowCopiedTexels = (copy.z - copy.x) * (copy.w - copy.y);
        }
        movingRect = rect;
        sampledShadow = shadowTexture;
    }
    movingHash = moveHash;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
