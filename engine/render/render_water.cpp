// The water pass: animated surfaces drawn after the opaque things, before the blended ones.
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/pass_shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace engine {

namespace shaders {

const char* const WATER_VS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
uniform float uTime;
uniform vec4 uWave;   // height, wave number, angular speed, 0
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
out float vFogDist;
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
    vNormal = normalize(vec3(-g.x, 1.0, -g.y));
    vWorld = wp.xyz;
    vShadow = uLightViewProj * wp;
    vFogDist = distance(wp.xyz, uCameraPos);
    gl_Position = uViewProj * wp;
}
)";

const char* const WATER_FS = R"(
precision highp float;
precision highp sampler2DShadow;
uniform sampler2DShadow uShadowMap;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform float uShadowStrength;
uniform float uShadowOn;
uniform vec4 uFogColor;
uniform vec2 uFog;
uniform float uTime;
uniform vec4 uShallow;
uniform vec4 uDeep;
uniform vec4 uFoam;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
in float vFogDist;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    float fres = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 base = mix(uShallow.rgb, uDeep.rgb, clamp(fres * 1.6, 0.0, 1.0));
    float sh = 1.0;
    if (uShadowOn > 0.5) {
        vec3 sc = vShadow.xyz / vShadow.w * 0.5 + 0.5;
        if (sc.x > 0.0 && sc.x < 1.0 && sc.y > 0.0 && sc.y < 1.0 && sc.z < 1.0)
            sh = mix(1.0, texture(uShadowMap, sc), uShadowStrength);
    }
    float ndl = max(dot(n, -uLightDir), 0.0);
    vec3 c = base * (uSky * 0.5 + uLightColor * (0.45 + 0.4 * ndl) * sh);
    // Cartoon ripples: thin bright bands drifting over the surface.
    vec2 p = vWorld.xz;
    float r = sin(p.x * 0.9 + sin(p.y * 0.55 + uTime * 0.7) * 1.8 + uTime * 0.6) *
              sin(p.y * 0.8 - uTime * 0.5 + sin(p.x * 0.45 - uTime * 0.3) * 1.6);
    float foam = smoothstep(0.86, 0.95, r) * 0.22;
    c = mix(c, uFoam.rgb, foam * sh);
    vec3 h = normalize(v - uLightDir);
    c += uLightColor * pow(max(dot(n, h), 0.0), 90.0) * 0.5 * sh;
    float f = clamp((vFogDist - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor.rgb, f), 1.0);
}
)";

}  // namespace shaders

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
