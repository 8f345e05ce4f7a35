// The water pass: animated surfaces drawn after the opaque things, before the blended ones.
#include "engine/render/renderer.h"

#include "engine/render/gl.h"
#include "engine/render/pass_shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace shaders {

// Everything but the ripples is worked out per vertex: the light, the fresnel tint and the fog
// are smooth over a cell, and the fragment stage (the cost that grows with the screen) is a few
// multiply-adds and one blend, with no texture read. Water takes no shadows: the sun's map stays
// on the ground.
const char* const WATER_VS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec4 uFogColor;
uniform vec2 uFog;   // start, 1 / (end - start)
uniform float uTime;
uniform vec4 uWave;   // height, wave number, angular speed, 0
uniform vec4 uShallow;
uniform vec4 uDeep;
uniform vec4 uFoam;
out vec3 vColor;
flat out vec3 vFoam;
out vec3 vRipple;
void main() {
    vec4 wp = uModel * vec4(aPos, 1.0);
    vec2 p = wp.xz;
    vec2 d1 = vec2(0.8, 0.6), d2 = vec2(-0.5, 0.866), d3 = vec2(0.2, -0.98);
    float a = uWave.x, k = uWave.y, w = uWave.z;
    float p1 = dot(d1, p) * k + uTime * w;
    float p2 = dot(d2, p) * k * 1.37 + uTime * w * 1.21;
    float p3 = dot(d3, p) * k * 2.1 + uTime * w * 1.6;
    wp.y += a * (0.5 * sin(p1) + 0.3 * sin(p2) + 0.2 * sin(p3));
    vec2 g = a * k * (0.5 * cos(p1) * d1 + 0.411 * cos(p2) * d2 + 0.42 * cos(p3) * d3);
    vec3 n = normalize(vec3(-g.x, 1.0, -g.y));
    vec3 v = normalize(uCameraPos - wp.xyz);
    float fres = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 base = mix(uShallow.rgb, uDeep.rgb, clamp(fres * 1.6, 0.0, 1.0));
    float ndl = max(dot(n, -uLightDir), 0.0);
    vec3 c = base * (uSky * 0.5 + uLightColor * (0.45 + 0.4 * ndl));
    // What a light spot adds: one value per triangle is enough (without the sun's glint it
    // changes slowly over a cell) and spares the fragment stage an interpolated colour.
    vFoam = (uFoam.rgb - c) * 0.22;
    vec3 h = normalize(v - uLightDir);
    c += uLightColor * pow(max(dot(n, h), 0.0), 90.0) * 0.5;
    float f = clamp((distance(wp.xyz, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
    vColor = mix(c, uFogColor.rgb, f);
    // Cartoon ripples: soft bright spots two to a tile of about 7 m, drifting and swaying slowly.
    // The drift is wrapped to one tile so the coordinates stay small however long the game runs.
    vec2 uv = vec2(p.x * 0.143, p.y * 0.127) + fract(uTime * vec2(0.095, -0.08)) +
              0.06 * sin(p.yx * vec2(0.11, 0.09) + uTime * vec2(0.45, 0.3));
    // The spots sit on the whole points of (u + v, u - v); z is their size, shrunk to nothing in
    // the fog and far off, before they are small enough to shimmer.
    float far = clamp((distance(wp.xyz, uCameraPos) - 90.0) / 90.0, 0.0, 1.0);
    vRipple = vec3(uv.x + uv.y, uv.x - uv.y, 2.33 - 2.6 * max(far, f));
    gl_Position = uViewProj * wp;
}
)";

// highp throughout: the spots' coordinates need it, and mixing precisions made llvmpipe convert
// every value (the pass took half as long again).
const char* const WATER_FS = R"(
precision highp float;
in vec3 vColor;
flat in vec3 vFoam;
in vec3 vRipple;
out vec4 fragColor;
// A texture read or a sine per pixel costs a software rasteriser far more than this: the
// distance to the nearest spot's centre, scaled to the spot's slanted oval, and a soft rim.
void main() {
    vec2 t = fract(vRipple.xy) * vec2(17.15, 8.49) - vec2(8.575, 4.245);
    float s = clamp(vRipple.z - dot(t, t), 0.0, 1.0);
    fragColor = vec4(vColor + vFoam * (s * s), 1.0);
}
)";

}  // namespace shaders

bool Renderer::WaterFillsView(const ViewParams& v, const glm::mat4& viewProj) {
    if (!waterMesh || !waterMesh->Upload()) return false;
    const glm::mat4 inv = glm::inverse(viewProj);
    for (const Water& w : waters) {
        if (!(w.layerBit & v.cullingMask)) continue;
        // A level surface only: its unit square's corners in the world, its height and its waves.
        const glm::vec3 up = glm::normalize(glm::vec3(w.model[1]));
        if (up.y < 0.999f || std::abs(w.model[0].y) > 1e-4f || std::abs(w.model[2].y) > 1e-4f) continue;
        const float height = w.model[3].y, wave = std::abs(w.params.waveHeight) + 0.01f;
        const glm::mat4 toLocal = glm::inverse(w.model);
        bool fills = true;
        // Every ray through the view's corners starts above the highest wave, ends (at the far
        // plane) below the lowest and crosses inside the square: the rays between them do too,
        // so every pixel either shows water or something drawn in front of it.
        for (int c = 0; c < 4 && fills; ++c) {
            const float x = c & 1 ? 1.0f : -1.0f, y = c & 2 ? 1.0f : -1.0f;
            glm::vec4 n = inv * glm::vec4(x, y, -1.0f, 1.0f), f = inv * glm::vec4(x, y, 1.0f, 1.0f);
            if (n.w <= 0.0f || f.w <= 0.0f) {
                fills = false;
                break;
            }
            const glm::vec3 pn = glm::vec3(n) / n.w, pf = glm::vec3(f) / f.w;
            if (!(pn.y > height + wave && pf.y < height - wave)) {
                fills = false;
                break;
            }
            for (float level : {height - wave, height + wave}) {
                const float t = (pn.y - level) / (pn.y - pf.y);
                const glm::vec3 hit = glm::vec3(toLocal * glm::vec4(glm::mix(pn, pf, t), 1.0f));
                if (std::abs(hit.x) > 0.499f || std::abs(hit.z) > 0.499f) fills = false;
            }
        }
        if (fills) return true;
    }
    return false;
}

void Renderer::DrawWater(const ViewParams& v) {
    for (const Water& w : waters) {
        if (!(w.layerBit & v.cullingMask) || !waterMesh->Upload()) continue;
        glUseProgram(water.id);
        glUniformMatrix4fv(water.model, 1, GL_FALSE, glm::value_ptr(w.model));
        glUniform4fv(water.shallow, 1, glm::value_ptr(w.params.shallowColor));
        glUniform4fv(water.deep, 1, glm::value_ptr(w.params.deepColor));
        glUniform4fv(water.foam, 1, glm::value_ptr(w.params.foamColor));
        float k = 6.2831853f / std::max(w.params.waveLength, 0.1f);
        glUniform4f(water.wave, w.params.waveHeight, k, w.params.waveSpeed * k, 0.0f);
        glBindVertexArray(waterMesh->vao());
        glDrawElements(GL_TRIANGLES, waterMesh->indexCount(), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        frameStats.drawCalls++;
    }
}

}  // namespace engine
