// The opaque and blended mesh passes: items drawn instanced, one draw per run of one mesh,
// texture and shading.
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/pass_shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace engine {

namespace shaders {

// One source serves every mesh program: the defines PARTICLE, LIT, TEXT and FOG_AT_VERTEX pick its
// inputs and outputs. Locations 4 to 8 advance per instance and must agree with BindInstances, and
// each output needs its twin in MESH_FS under the same condition, or the program does not link or
// reads undefined values.
const char* const MESH_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
#ifdef PARTICLE
uniform vec3 uCamRight;
uniform vec3 uCamUp;
flat out float vShape;
#endif
#ifdef LIT
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowStrength;
#ifdef FOG_AT_VERTEX
uniform vec4 uFogColor;
uniform vec2 uFog;   // start, 1 / (end - start)
#endif
out vec4 vLit;     // colour fully lit, alpha
out vec3 vShade;   // what a full shadow takes away from it
out vec3 vShadow;
#else
out vec4 vColor;
#endif
out vec2 vUV;
#ifndef FOG_AT_VERTEX
out float vFogDist;
#endif
#ifdef TEXT
out float vEdgeShift;   // outline glyphs carry it in the normal's x
#endif
void main() {
#ifdef TEXT
    vEdgeShift = aNormal.x;
#endif
#ifdef PARTICLE
    // Instance: iM0 = (size, rotation radians, shape), iM3 = world position.
    float cs = cos(iM0.y), sn = sin(iM0.y);
    vec2 r = vec2(aPos.x * cs - aPos.y * sn, aPos.x * sn + aPos.y * cs) * iM0.x;
    vec4 wp = vec4(iM3.xyz + uCamRight * r.x + uCamUp * r.y, 1.0);
    vShape = iM0.z;
#else
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 wp = m * vec4(aPos, 1.0);
#endif
#ifdef LIT
    // Inverse transpose of a rotation-scale matrix without the inverse: M * S^-2.
    vec3 s = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
    vec3 n = normalize(mat3(m) * (aNormal / max(s, vec3(1e-8))));
    // Lighting per vertex: faces are flat, so a directional light is exact there and the
    // fragment stage (the cost that grows with the screen) keeps only the shadow lookup. The
    // colour is folded in here too: fewer varyings to interpolate per pixel.
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 direct = uLightColor * max(dot(n, -uLightDir), 0.0);
    vec4 col = aColor * iColor;
    vLit = vec4(col.rgb * (ambient + direct), col.a);
    vShade = col.rgb * direct * uShadowStrength;
#ifdef FOG_AT_VERTEX
    // Fog folded in too: shadow only darkens what the fog lets through. It differs from fog per
    // pixel only on triangles that cross the fog's start or end, and saves a varying and a mix.
    float fog = clamp((distance(wp.xyz, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
    vLit.rgb = mix(vLit.rgb, uFogColor.rgb, fog);
    vShade *= 1.0 - fog;
#endif
    // The light's projection is orthographic: w is 1.
    vShadow = (uLightViewProj * vec4(wp.xyz + n * uNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#else
    vColor = aColor * iColor;
#endif
    vUV = aUV;
#ifndef FOG_AT_VERTEX
    vFogDist = distance(wp.xyz, uCameraPos);
#endif
    gl_Position = uViewProj * wp;
}
)";

const char* const MESH_FS = R"(
precision highp float;
precision highp sampler2DShadow;
uniform sampler2D uTex;
#ifndef FOG_AT_VERTEX
uniform vec4 uFogColor;
uniform vec2 uFog;   // start, 1 / (end - start)
in float vFogDist;
#endif
#ifdef LIT
uniform sampler2DShadow uShadowMap;
in vec4 vLit;
in vec3 vShade;
in vec3 vShadow;
#else
in vec4 vColor;
#endif
#ifdef PARTICLE
flat in float vShape;
#endif
in vec2 vUV;
#ifdef TEXT
in float vEdgeShift;
#endif
out vec4 fragColor;
void main() {
#if defined(PARTICLE)
    float d = length(vUV * 2.0 - 1.0);
    float a = vShape < 0.5 ? 1.0 - smoothstep(0.0, 1.0, d)
            : vShape < 1.5 ? 1.0 - smoothstep(1.0 - max(fwidth(d) * 1.5, 0.01), 1.0, d) : 1.0;
    vec4 c = vec4(vColor.rgb, vColor.a * a);
#elif defined(TEXT)
    float d = texture(uTex, vUV).r;
    float w = max(fwidth(d) * 0.75, 0.001);
    float e = 0.5 - vEdgeShift;
    vec4 c = vec4(vColor.rgb, vColor.a * smoothstep(e - w, e + w, d));
#elif defined(LIT) && defined(TEXTURED)
    vec4 c = texture(uTex, vUV);
#elif defined(LIT)
    vec4 c = vec4(1.0);
#elif defined(TEXTURED)
    vec4 c = vColor * texture(uTex, vUV);
#else
    vec4 c = vColor;
#endif
#ifdef BLENDED
    if (c.a < 0.01) discard;
#endif
#ifdef LIT
    // One compared texel, no branch: outside the map the lit border (or, without shadows, a lit
    // 1x1 map) answers; past the far side the depth is clamped to it.
    float unlit = 1.0 - texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));   // 1 in full shadow
    c *= vec4(vLit.rgb - vShade * unlit, vLit.a);
#endif
#ifndef FOG_AT_VERTEX
    float f = clamp((vFogDist - uFog.x) * uFog.y, 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor.rgb, f);
#endif
    fragColor = c;
}
)";

}  // namespace shaders

// Replaces the whole content of instanceBuffer with instanceData, so draws that need the previous
// content must already have been issued.
void Renderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    size_t bytes = instanceData.size() * sizeof(InstanceRecord);
    if (bytes > instanceCapacity) {
        // Growing by half again, with a floor of 64 KiB, keeps a slowly rising item count from
        // enlarging the buffer every frame: 100,000 bytes reserve 150,000, while 10,000 reserve
        // 65,536.
        instanceCapacity = std::max(bytes * 3 / 2, size_t(64 * 1024));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last pass's draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instanceData.data());
}

// Moves the attribute pointers to record `first` instead of passing a base instance to the draw
// call. The pointers are stored in the mesh's vertex array, so they must be set again for each
// run, after that array and the instance buffer are bound. The vertex array stays bound for the
// caller's draw.
void Renderer::BindInstances(Mesh* mesh, size_t first) {
    glBindVertexArray(mesh->vao());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei s = sizeof(InstanceRecord);
    size_t base = first * sizeof(InstanceRecord);
    // A mat4 attribute takes four vec4 locations, one per column. The columns are read from the
    // record's start, so the matrix must stay the first member of InstanceRecord.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(GLuint(4 + c));
        glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, s, (void*)(base + sizeof(glm::vec4) * size_t(c)));
        glVertexAttribDivisor(GLuint(4 + c), 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, s, (void*)(base + offsetof(InstanceRecord, color)));
    glVertexAttribDivisor(8, 1);
}

// ORDER holds indices into items, and the instance records are written in the same sequence, so a
// run's start is both its place in ORDER and its first record. Only neighbours are merged, so
// equal items must be adjacent to share a draw. Blending, depth and culling state are the caller's
// to set.
void Renderer::DrawRuns(std::vector<uint32_t>& order, Pass pass) {
    instanceData.clear();
    for (uint32_t i : order) instanceData.push_back(InstanceRecord{items[i].model, items[i].color});
    if (instanceData.empty()) return;
    UploadInstances();
    const bool depthOnly = pass == Pass::Depth;
    runs.clear();
    for (size_t start = 0; start < order.size();) {
        const Item& a = items[order[start]];
        size_t end = start + 1;
        float radius = a.sphere.w;
        while (end < order.size()) {
            const Item& b = items[order[end]];
            // Depth needs only the shape, so texture and shading do not split its runs. For items
            // A1 A1 A2 B1 (mesh, texture) with equal shading, the opaque pass gets runs 0-2, 2-3
            // and 3-4, and the depth pass 0-3 and 3-4; the end is exclusive.
            if (b.mesh != a.mesh || (!depthOnly && (b.texture != a.texture || b.shading != a.shading))) break;
            radius = std::max(radius, b.sphere.w);
            ++end;
        }
        runs.push_back(Run{uint32_t(start), uint32_t(end), radius});
        start = end;
    }
    // Big things (ground, quays) last: the depth test then rejects what small things cover before
    // it is shaded, which is most of the cost on a software rasteriser.
    if (pass == Pass::Opaque)
        std::sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) {
            // Ties fall back to start, which is unique, so the order is fully determined although
            // std::sort is not stable. Only the runs move, not their records. Transparent runs are
            // not sorted here because blending depends on their order.
            return x.maxRadius != y.maxRadius ? x.maxRadius < y.maxRadius : x.start < y.start;
        });
    unsigned currentProgram = 0;
    for (const Run& run : runs) {
        const Item& a = items[order[run.start]];
        // A failed upload drops this run alone; the others still draw from their own offsets.
        if (!a.mesh->Upload()) continue;
        const Program* p = &depth;
        if (!depthOnly) {
            switch (a.shading) {
                case ShadingMode::Lit: p = a.texture ? &litTextured : &lit; break;
                case ShadingMode::Unlit: p = a.texture ? &unlitTextured : &unlit; break;
                case ShadingMode::Sprite: p = &sprite; break;
                case ShadingMode::Text: p = &text; break;
                case ShadingMode::Particle:
                // Both particle modes share a program and differ only in the blend function set
                // below.
                case ShadingMode::ParticleAdditive: p = &particle; break;
            }
        }
        if (p->id != currentProgram) {
            glUseProgram(p->id);
            currentProgram = p->id;
        }
        if (!depthOnly) {
            glActiveTexture(GL_TEXTURE0);
            Texture* t = a.texture ? a.texture : Texture::White().get();
            unsigned id = t->Bind();
            // White leaves the tint unchanged when multiplied, so an item whose texture gives no
            // id still shows in its own colour.
            glBindTexture(GL_TEXTURE_2D, id ? id : Texture::White()->Bind());
        }
        if (pass == Pass::Transparent) {
            // Additive leaves the destination at full strength: 0.8 at alpha 0.5 over 0.4 gives
            // 0.8, where normal blending gives 0.6. Both keep the target's alpha as it was.
            if (a.shading == ShadingMode::ParticleAdditive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        }
        BindInstances(a.mesh, run.start);
        glDrawElementsInstanced(GL_TRIANGLES, a.mesh->indexCount(), GL_UNSIGNED_INT, nullptr, GLsizei(run.end - run.start));
        if (depthOnly) frameStats.shadowDrawCalls++;
        else frameStats.drawCalls++;
    }
    // Unbinding keeps later index buffer bindings from being recorded in the last mesh's vertex
    // array.
    glBindVertexArray(0);
}

void Renderer::DrawOpaque() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawRuns(opaqueOrder, Pass::Opaque);
}

// Blended items are still tested against the opaque depth but do not write their own, so one
// cannot cut out another drawn after it. The depth test itself is not enabled here and must
// already be on. Culling stays off on return; DrawOpaque turns it on for itself.
void Renderer::DrawTransparent() {
    if (!transparentOrder.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);   // sprites and text read from both sides
        DrawRuns(transparentOrder, Pass::Transparent);
        // Depth clears obey this mask too, so it must be on again before the next one.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

}  // namespace engine
