/*
 * Draws queued 3D items, water and a 2D overlay through OpenGL ES, merging items that share a mesh
 * into instanced draws. BeginFrame empties the queues, the Submit calls fill them, RenderView
 * draws them once per camera, and RenderOverlay puts the 2D batch on the default framebuffer.
 * RenderView refreshes the shadow map first if light and view ask for it, then draws opaque items,
 * water and transparent items in that order. DrawRuns serves both shadow and colour passes and
 * refills the shared instance buffer on each call. Nothing is drawn until Init has succeeded.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

Renderer* instance = nullptr;

// BuildPrograms prepends defines that pick the parts of this source. Slots 4 to 8 must match
// BindInstances, and LIT, TEXT and PARTICLE must be defined in both stages or the varyings will
// not link. The squared column lengths are the squared scales: with x scaled by 2, a normal's x is
// divided by 4 and then multiplied by 2, so it is halved. Particles reuse the matrix slots and
// spread along the camera's right and up axes, which makes them face the viewer.
const char* MESH_VS = R"(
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
out vec3 vAmbient;
out vec3 vDirect;
out vec3 vShadow;
#endif
out vec2 vUV;
out vec4 vColor;
out float vFogDist;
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
    // fragment stage (the cost that grows with the screen) keeps only the shadow lookup.
    vAmbient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vDirect = uLightColor * max(dot(n, -uLightDir), 0.0);
    // The light's projection is orthographic: w is 1.
    vShadow = (uLightViewProj * vec4(wp.xyz + n * uNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
    vUV = aUV;
    vColor = aColor * iColor;
    vFogDist = distance(wp.xyz, uCameraPos);
    gl_Position = uViewProj * wp;
}
)";

// Shape 0 is a soft disc, shape 1 a disc with a narrow smoothed edge, shape 2 the full quad. Text
// samples a distance field with its outline at 0.5; a shift of 0.2 lowers the threshold to 0.3 and
// fattens the glyph. Points outside the shadow map's box keep sh at 1, fully lit, and shadow
// darkens the direct light but not the ambient part.
const char* MESH_FS = R"(
precision highp float;
precision highp sampler2DShadow;
uniform sampler2D uTex;
uniform vec4 uFogColor;
uniform vec2 uFog;   // start, 1 / (end - start)
#ifdef LIT
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowOn;
in vec3 vAmbient;
in vec3 vDirect;
in vec3 vShadow;
#endif
#ifdef PARTICLE
flat in float vShape;
#endif
in vec2 vUV;
in vec4 vColor;
in float vFogDist;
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
#elif defined(TEXTURED)
    vec4 c = vColor * texture(uTex, vUV);
#else
    vec4 c = vColor;
#endif
#ifdef BLENDED
    if (c.a < 0.01) discard;
#endif
#ifdef LIT
    float sh = 1.0;
    if (uShadowOn > 0.5 && all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0))))
        sh = mix(1.0, texture(uShadowMap, vShadow), uShadowStrength);
    c.rgb *= vAmbient + vDirect * sh;
#endif
    float f = clamp((vFogDist - uFog.x) * uFog.y, 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor.rgb, f);
    fragColor = c;
}
)";

const char* DEPTH_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

const char* DEPTH_FS = R"(
precision mediump float;
void main() {}
)";

// Takes its matrix from uModel because water is drawn one surface at a time, without instances.
// The three wave weights add up to 1, so the displacement stays within uWave.x. The vector g is
// the slope of that sum: 0.3 * 1.37 = 0.411 and 0.2 * 2.1 = 0.42, so a weight or frequency factor
// must be changed in both places.
const char* WATER_VS = R"(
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

// Looking along the normal gives fres 0 and the shallow colour; from fres 0.625 on the clamp
// yields the full deep colour. uLightDir points away from the light, hence the minus signs. Foam
// needs the product of two sines to pass 0.86, which keeps the bands thin.
const char* WATER_FS = R"(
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

std::string Source(const char* defines, const char* body) {
    return std::string("#version 300 es\n") + defines + body;
}

// The first three columns are the transformed axes, so the longest is the largest scale: scales of
// 1, 2 and 3 give 3.
float MaxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

// Reads the planes straight off the matrix: a point is inside when x, y and z lie between -w and w
// in clip space, so each plane is row 3 plus or minus another row. glm stores columns, hence the
// lambda. Dividing by the normal's length makes the plane equation a true distance, which
// Intersects compares with a radius.
Frustum::Frustum(const glm::mat4& m) {
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    glm::vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(glm::vec3(p[i]));
}

// Rejects a sphere only when it lies wholly behind one plane: distance -3 with radius 2 fails, -1
// passes. Near corners it may return true for a sphere that is just outside.
bool Frustum::Intersects(const glm::vec3& c, float r) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

Renderer::Renderer() = default;

Renderer::~Renderer() { Shutdown(); }

Renderer* Renderer::Instance() { return instance; }

// Needs a current GL context, and begins with Shutdown so that it can be called again. A failed
// program makes it return false, while a failed shadow target only turns shadows off.
bool Renderer::Init(int mapSize) {
    Shutdown();
    shadowSize = std::clamp(mapSize, 256, 4096);
    if (!BuildPrograms()) {
        Shutdown();
        return false;
    }
    glGenBuffers(1, &instanceBuffer);

    // Both targets come from this lambda and so share size and format, which the depth blit in
    // RenderShadowMap requires.
    auto depthTarget = [&](unsigned& tex, unsigned& fbo) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A sampler2DShadow lookup needs compare mode: it returns 1 where the reference depth
        // passes LEQUAL and 0 where it is shadowed. In ES 3.0, linear filtering of a depth texture
        // depends on it too.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    };
    if (!depthTarget(shadowTexture, shadowFbo) || !depthTarget(stillTexture, stillFbo)) {
        Log::Error("[Renderer]: The shadow map framebuffer is not usable; shadows are off");
        glDeleteFramebuffers(1, &shadowFbo);
        // RenderView tests for this zero before it calls RenderShadowMap.
        shadowFbo = 0;
    }

    // 64 × 64 cells: enough for smooth waves on a harbour-sized surface.
    particleQuad = std::make_shared<Mesh>(primitives::Quad());
    waterMesh = std::make_shared<Mesh>(primitives::Plane(64));
    MeshData d = waterMesh->data();
    for (Vertex& v : d.vertices) v.position *= 0.1f;   // the plane is 10 m; water wants the unit square
    waterMesh->SetData(std::move(d));

    glFrontFace(GL_CW);   // left-handed: clockwise seen from the front
    gl::CheckError("renderer init");
    ready = true;
    // The new still map holds nothing yet, so the next shadow pass must draw it whatever the old
    // hash says.
    shadowCacheValid = false;
    instance = this;
    Log::InfoF("[Renderer]: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Also cleans up after an Init that failed halfway. Handles are zeroed, so a repeated call returns
// early. The context must still be current when there is something to delete.
void Renderer::Shutdown() {
    if (instance == this) instance = nullptr;
    // BuildPrograms makes lit first, so without its id no other program exists and there is
    // nothing to release.
    if (!ready && !lit.id) return;
    for (Program* p : {&lit, &litTextured, &unlit, &unlitTextured, &sprite, &text, &particle, &depth, &water}) {
        if (p->id) glDeleteProgram(p->id);
        *p = Program{};
    }
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (stillTexture) glDeleteTextures(1, &stillTexture);
    if (stillFbo) glDeleteFramebuffers(1, &stillFbo);
    instanceBuffer = shadowTexture = shadowFbo = stillTexture = stillFbo = sampledShadow = 0;
    instanceCapacity = 0;
    waterMesh.reset();
    particleQuad.reset();
    batch2d.ReleaseGL();
    // Everything uploaded belongs to this context: forget it so a later context re-uploads.
    Mesh::ReleaseAllGL();
    Texture::ReleaseAllGL();
    RenderTexture::ReleaseAllGL();
    ready = false;
}

// Stops at the first program that fails and leaves the earlier ones for Shutdown to delete.
bool Renderer::BuildPrograms() {
    struct Variant {
        Program* p;
        const char* name;
        std::string vs, fs;
    };
    Variant variants[] = {
        {&lit, "lit", Source("#define LIT 1\n", MESH_VS), Source("#define LIT 1\n", MESH_FS)},
        {&litTextured, "lit textured", Source("#define LIT 1\n", MESH_VS), Source("#define LIT 1\n#define TEXTURED 1\n", MESH_FS)},
        {&unlit, "unlit", Source("", MESH_VS), Source("", MESH_FS)},
        {&unlitTextured, "unlit textured", Source("", MESH_VS), Source("#define TEXTURED 1\n", MESH_FS)},
        {&sprite, "sprite", Source("", MESH_VS), Source("#define BLENDED 1\n#define TEXTURED 1\n", MESH_FS)},
        {&text, "text", Source("#define TEXT 1\n", MESH_VS), Source("#define BLENDED 1\n#define TEXT 1\n", MESH_FS)},
        {&particle, "particle", Source("#define PARTICLE 1\n", MESH_VS), Source("#define BLENDED 1\n#define PARTICLE 1\n", MESH_FS)},
        {&depth, "shadow", Source("", DEPTH_VS), Source("", DEPTH_FS)},
        {&water, "water", Source("", WATER_VS), Source("", WATER_FS)},
    };
    for (Variant& s : variants) {
        s.p->id = gl::BuildProgram(s.name, s.vs.c_str(), s.fs.c_str());
        if (!s.p->id) return false;
        LocateUniforms(*s.p);
    }
    return true;
}

void Renderer::LocateUniforms(Program& p) {
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = u("uViewProj");
    p.lightViewProj = u("uLightViewProj");
    p.cameraPos = u("uCameraPos");
    p.lightDir = u("uLightDir");
    p.lightColor = u("uLightColor");
    p.sky = u("uSky");
    p.ground = u("uGround");
    p.shadowStrength = u("uShadowStrength");
    p.shadowOn = u("uShadowOn");
    p.fogColor = u("uFogColor");
    p.fog = u("uFog");
    p.tex = u("uTex");
    p.shadowMap = u("uShadowMap");
    p.normalOffset = u("uNormalOffset");
    p.time = u("uTime");
    p.shallow = u("uShallow");
    p.deep = u("uDeep");
    p.foam = u("uFoam");
    p.wave = u("uWave");
    p.model = u("uModel");
    p.camRight = u("uCamRight");
    p.camUp = u("uCamUp");
    // glUniform acts on the program in use, so it is bound first. The sampler units are fixed here
    // once: 0 for the colour texture, 1 for the shadow map, where RenderView binds it.
    glUseProgram(p.id);
    if (p.tex >= 0) glUniform1i(p.tex, 0);
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 1);
}

// Must come before the frame's Submit calls, since it drops what was queued. Statistics then add
// up over the frame's views. The cached still shadow map survives; RenderShadowMap decides by hash
// whether to reuse it.
void Renderer::BeginFrame(int w, int h, float time) {
    screenW = w;
    screenH = h;
    timeNow = time;
    items.clear();
    waters.clear();
    frameStats = RenderStats{};
    shadowValid = false;
}

void Renderer::Submit(Mesh* mesh, const Material& m, const glm::mat4& model, int layer, bool castShadows, bool moving) {
    Submit(mesh, m.texture.get(), m.shading, m.transparent, model, m.color, layer, castShadows, moving);
}

// Queues raw pointers, so mesh and texture must outlive the last RenderView that draws this queue.
// Culling waits until RenderView because each camera sees a different part.
void Renderer::Submit(Mesh* mesh, Texture* texture, ShadingMode shading, bool transparent, const glm::mat4& model,
                      const glm::vec4& color, int layer, bool castShadows, bool moving) {
    if (!mesh || mesh->indexCount() == 0) return;
    if (uint8_t(shading) > uint8_t(ShadingMode::ParticleAdditive)) shading = ShadingMode::Lit;   // bad data
    // Sprites, text and particles have soft or cut-out edges, so they go to the blended pass even
    // with an opaque colour.
    if (shading != ShadingMode::Lit && shading != ShadingMode::Unlit) {
        transparent = true;
        castShadows = false;
    }
    // The bounding sphere follows the matrix, its radius grown by the largest scale: radius 2
    // under scales 1, 1 and 3 becomes 6.
    glm::vec3 centre = glm::vec3(model * glm::vec4(mesh->boundsCenter(), 1.0f));
    float radius = mesh->boundsRadius() * MaxScale(model);
    // The mask keeps the shift within 32 bits, so layer 33 lands on bit 1. An alpha below 0.999
    // makes the item transparent, and RenderShadowMap then skips it as a caster.
    items.push_back(Item{mesh, texture, model, color, glm::vec4(centre, radius), 1u << (layer & 31), shading,
                         transparent || color.a < 0.999f, castShadows, moving});
}

void Renderer::SubmitParticle(const glm::vec3& position, float size, float rotationDegrees, const glm::vec4& color,
                              int shape, bool additive, int layer) {
    if (size <= 0.0f || color.a <= 0.0f) return;
    // This matrix is not a transform: column 0 carries size, radians and shape and column 3 the
    // position, as the PARTICLE branch of the shader expects.
    glm::mat4 m(0.0f);
    m[0] = glm::vec4(size, glm::radians(rotationDegrees), float(std::clamp(shape, 0, 2)), 0.0f);
    m[3] = glm::vec4(position, 1.0f);
    // A square's half diagonal is about 0.707 of its side, so 0.71 encloses the particle at any
    // rotation: size 2 gives radius 1.42.
    items.push_back(Item{particleQuad.get(), nullptr, m, color, glm::vec4(position, size * 0.71f), 1u << (layer & 31),
                         additive ? ShadingMode::ParticleAdditive : ShadingMode::Particle, true, false, false});
}

void Renderer::SubmitWater(const glm::mat4& model, const WaterParams& params, int layer) {
    waters.push_back(Water{model, params, 1u << (layer & 31)});
}

// Capacity grows to half more than needed, with a floor of 64 KiB: 100000 bytes reserve 150000,
// and 1000 bytes reserve 65536.
void Renderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    size_t bytes = instanceData.size() * sizeof(InstanceRecord);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes * 3 / 2, size_t(64 * 1024));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last pass's draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instanceData.data());
}

// The pointer offset stands in for a base instance, which ES 3.0 draw calls lack: a run that
// starts at instance 10 points 10 records into the buffer. Divisor 1 advances these attributes per
// instance instead of per vertex. The settings live in the mesh's vertex array, so they are
// written again for each run.
void Renderer::BindInstances(Mesh* mesh, size_t first) {
    glBindVertexArray(mesh->vao());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei s = sizeof(InstanceRecord);
    size_t base = first * sizeof(InstanceRecord);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(GLuint(4 + c));
        glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, s, (void*)(base + sizeof(glm::vec4) * size_t(c)));
        glVertexAttribDivisor(GLuint(4 + c), 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, s, (void*)(base + offsetof(InstanceRecord, color)));
    glVertexAttribDivisor(8, 1);
}

// Only neighbours in order are merged, so the caller must sort first: meshes A A B A make three
// runs. instanceData follows the same sequence as order, so run.start is both an index into order
// and the first instance. Sorting the runs later does not disturb this, because each run carries
// its own range.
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
            // The depth program reads neither texture nor shading, so differently textured copies
            // of a mesh share one shadow draw.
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
            return x.maxRadius != y.maxRadius ? x.maxRadius < y.maxRadius : x.start < y.start;
        });
    unsigned currentProgram = 0;
    for (const Run& run : runs) {
        const Item& a = items[order[run.start]];
        // Upload must come before BindInstances, which needs the vertex array. A mesh that fails
        // here loses its whole run, while the others still draw.
        if (!a.mesh->Upload()) continue;
        const Program* p = &depth;
        if (!depthOnly) {
            switch (a.shading) {
                case ShadingMode::Lit: p = a.texture ? &litTextured : &lit; break;
                case ShadingMode::Unlit: p = a.texture ? &unlitTextured : &unlit; break;
                case ShadingMode::Sprite: p = &sprite; break;
                case ShadingMode::Text: p = &text; break;
                case ShadingMode::Particle:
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
            glBindTexture(GL_TEXTURE_2D, id ? id : Texture::White()->Bind());
        }
        if (pass == Pass::Transparent) {
            // Additive particles add to the scene colour; the rest blend over it. The ZERO, ONE
            // pair leaves the target's alpha untouched in both cases.
            if (a.shading == ShadingMode::ParticleAdditive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        }
        BindInstances(a.mesh, run.start);
        glDrawElementsInstanced(GL_TRIANGLES, a.mesh->indexCount(), GL_UNSIGNED_INT, nullptr, GLsizei(run.end - run.start));
        if (depthOnly) frameStats.shadowDrawCalls++;
        else frameStats.drawCalls++;
    }
    glBindVertexArray(0);
}

// Fits an orthographic light box round the view within the shadow distance and redraws only what
// the hashes show to have changed. stillTexture holds the still casters; when something moves,
// shadowTexture holds a copy of it with the moving casters drawn on top. sampledShadow names the
// map RenderView binds. Views share this one cache, so views with different fits make each other
// redraw.
void Renderer::RenderShadowMap(const ViewParams& v) {
    float dist = std::min(lightParams.shadowDistance, v.farClip);
    glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, std::max(dist, v.nearClip + 0.1f));
    glm::mat4 inv = glm::inverse(proj * v.view);
    glm::vec3 corners[8];
    glm::vec3 centre(0.0f);
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 gives x = 1, y = -1, z = 1. The inverse projection
        // leaves a w that has to be divided out.
        glm::vec4 c = inv * glm::vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
        corners[i] = glm::vec3(c) / c.w;
        centre += corners[i] / 8.0f;
    }
    // A sphere round the corners keeps its radius when the camera turns, so turning does not
    // resize the map.
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // A steady size and a centre that moves in coarse steps: the still casters' map stays valid
    // while the camera slides a little, and edges do not shimmer. The 10% margin covers a step.
    radius = std::ceil(radius * 4.0f) / 4.0f * 1.1f;
    float texel = 2.0f * radius / float(shadowSize);
    // A whole number of texels, so a shifted map lines up with the old one. Radius 20.1 rounds to
    // 20.25 and grows to 22.275; with 2048 texels, one is about 0.0218 and the step is 51 texels,
    // about 1.11, well within the margin of 2.025.
    float step = texel * float(shadowSize / 40);

    glm::vec3 dir = glm::normalize(lightParams.direction);
    // A nearly vertical light is parallel to the y axis, which would leave lookAt without a
    // sideways direction, so z serves as up.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // With the eye at the origin, the snapping grid below depends on the light's direction alone
    // and not on the camera.
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, up);
    glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1.0f));
    c.x = std::floor(c.x / step) * step;
    c.y = std::floor(c.y / step) * step;
    c.z = std::floor(c.z / step) * step;
    const float behind = 120.0f;   // casters between the sun and the slice
    // Snapping lowers c.z by up to one step, and the far plane gets that step back. The near side
    // reaches further towards the light to catch casters outside the view whose shadows fall into
    // it.
    glm::mat4 lightProj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - behind,
                                          c.z + radius + step);
    lightViewProj = lightProj * lightView;

    Frustum f(lightViewProj);
    casterOrder.clear();
    movingOrder.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        // Tested against the light's box and not the camera's, since an item off screen can still
        // throw a shadow into view.
        if (it.caster && !it.transparent && (it.layerBit & v.cullingMask) && f.Intersects(glm::vec3(it.sphere), it.sphere.w))
            (it.moving ? movingOrder : casterOrder).push_back(i);
    }
    // The index breaks ties so the sequence stays steady; the hash below depends on order.
    auto byMesh = [&](uint32_t a, uint32_t b) { return items[a].mesh != items[b].mesh ? items[a].mesh < items[b].mesh : a < b; };
    std::sort(casterOrder.begin(), casterOrder.end(), byMesh);
    std::sort(movingOrder.begin(), movingOrder.end(), byMesh);
    frameStats.shadowCasters += int(casterOrder.size() + movingOrder.size());
    frameStats.movingCasters += int(movingOrder.size());

    // Covers what shapes a caster's depth: mesh identity, mesh version and the matrix bits, two
    // floats at a time. Colour and texture are left out, so changing them does not force a redraw.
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

    // Depth writes are switched on before the clear, because glClear obeys the mask. The polygon
    // offset pushes caster depth away from the light so that a surface does not shadow itself.
    // Moving casters pass clear as false to keep the copied still map beneath them.
    auto begin = [&](unsigned fbo, bool clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDepthMask(GL_TRUE);
        if (clear) glClear(GL_DEPTH_BUFFER_BIT);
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
        // With nothing moving, the still map is sampled directly. shadowTexture may then fall
        // behind, which the next moving caster notices through sampledShadow and answers with a
        // whole copy.
        sampledShadow = stillTexture;
    } else {
        // Where the moving casters land in the map (texels): only that, and where they were last
        // frame, is copied back from the still map, so a walking player costs a small patch.
        glm::ivec4 rect(shadowSize, shadowSize, 0, 0);
        // Sphere centres go from clip space to texels: p.x = 0.5 on a 2048 map is texel 1536.
        // Dividing the radius by texel converts it too, with 2 texels to spare. The rectangle
        // starts inverted so that the first caster sets all four sides.
        for (uint32_t i : movingOrder) {
            glm::vec4 p = lightViewProj * glm::vec4(glm::vec3(items[i].sphere), 1.0f);
            float cx = (p.x * 0.5f + 0.5f) * float(shadowSize), cy = (p.y * 0.5f + 0.5f) * float(shadowSize);
            float r = items[i].sphere.w / texel + 2.0f;
            rect = glm::ivec4(std::min(rect.x, int(std::floor(cx - r))), std::min(rect.y, int(std::floor(cy - r))),
                              std::max(rect.z, int(std::ceil(cx + r))), std::max(rect.w, int(std::ceil(cy + r))));
        }
        rect = glm::clamp(rect, glm::ivec4(0), glm::ivec4(shadowSize));
        bool whole = stillChanged || sampledShadow != shadowTexture;
        if (whole || moveHash != movingHash) {
            // The old rectangle is included to wipe casters from where they stood: old x range 100
            // to 200 and new range 150 to 260 copy 100 to 260.
            glm::ivec4 copy = whole ? glm::ivec4(0, 0, shadowSize, shadowSize)
                                    : glm::ivec4(glm::min(glm::ivec2(rect), glm::ivec2(movingRect)),
                                                 glm::max(glm::ivec2(rect.z, rect.w), glm::ivec2(movingRect.z, movingRect.w)));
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
    // The offset is global GL state and would shift the depth of the colour passes if left on.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::SetCommonUniforms(const Program& p, const ViewParams& v, const glm::mat4& viewProj) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, glm::value_ptr(v.position));
    if (p.fogColor >= 0) glUniform4fv(p.fogColor, 1, glm::value_ptr(v.fogColor));
    if (p.fog >= 0) {
        // The shader computes (distance - start) * scale: fog from 50 to 150 gives 0.01, so
        // distance 100 is half fogged. A scale of 0 turns fog off, and the minimum span prevents a
        // division by zero.
        float span = std::max(v.fogEnd - v.fogStart, 0.01f);
        if (v.fog) glUniform2f(p.fog, v.fogStart, 1.0f / span);
        else glUniform2f(p.fog, 1e30f, 0.0f);
    }
    bool shadowsOn = shadowValid && v.shadows;
    if (p.lightViewProj >= 0) glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    // The shadow lookup point moves along the normal by one and a half texels in world units, so
    // the shift grows with the area the map covers.
    if (p.normalOffset >= 0) glUniform1f(p.normalOffset, lightTexel * 1.5f);
    if (p.shadowOn >= 0) glUniform1f(p.shadowOn, shadowsOn ? 1.0f : 0.0f);
    if (p.shadowStrength >= 0) glUniform1f(p.shadowStrength, lightParams.shadowStrength);
    // Without a light, the default parameters supply the direction and ambient colours, and
    // intensity 0 removes the direct part.
    LightParams l = hasLight ? lightParams : LightParams{};
    if (!hasLight) l.intensity = 0.0f;
    glm::vec3 dir = glm::normalize(l.direction);
    if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, glm::value_ptr(dir));
    glm::vec3 lc = l.color * l.intensity;
    if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, glm::value_ptr(lc));
    if (p.sky >= 0) glUniform3fv(p.sky, 1, glm::value_ptr(l.ambientSky));
    if (p.ground >= 0) glUniform3fv(p.ground, 1, glm::value_ptr(l.ambientGround));
    if (p.time >= 0) glUniform1f(p.time, timeNow);
    // The rows of the view matrix are the camera's axes in world space, and glm indexes the column
    // first.
    if (p.camRight >= 0) glUniform3f(p.camRight, v.view[0][0], v.view[1][0], v.view[2][0]);
    if (p.camUp >= 0) glUniform3f(p.camUp, v.view[0][1], v.view[1][1], v.view[2][1]);
}

// Leaves the queues intact, so it can run for several cameras in a frame. The shadow pass must
// come first: it binds other framebuffers, changes the viewport and sets the values
// SetCommonUniforms reads.
void Renderer::RenderView(const ViewParams& v) {
    if (!ready) return;
    int vx = 0, vy = 0, vw = screenW, vh = screenH;
    unsigned fbo = 0;
    if (v.target) {
        if (!v.target->Prepare()) return;
        fbo = v.target->framebuffer();
        vw = v.target->width();
        vh = v.target->height();
    }
    // The rect holds fractions of the target: x = 0.5 and z = 0.5 on a width of 1280 give offset
    // 640 and width 640. Both offsets are taken before vw and vh are overwritten.
    vx = int(std::lround(v.rect.x * vw));
    vy = int(std::lround(v.rect.y * vh));
    vw = std::max(1, int(std::lround(v.rect.z * vw)));
    vh = std::max(1, int(std::lround(v.rect.w * vh)));

    shadowValid = false;
    if (v.shadows && hasLight && lightParams.shadows && shadowFbo && lightParams.intensity > 0.0f) RenderShadowMap(v);

    glm::mat4 viewProj = v.projection * v.view;
    Frustum frustum(viewProj);
    opaqueOrder.clear();
    transparentOrder.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (!(it.layerBit & v.cullingMask)) continue;
        if (!frustum.Intersects(glm::vec3(it.sphere), it.sphere.w)) {
            frameStats.culled++;
            continue;
        }
        (it.transparent ? transparentOrder : opaqueOrder).push_back(i);
    }
    // Indexed by item number, like the order lists, so entries of culled items go unread.
    sortDepth.resize(items.size());
    for (uint32_t i : opaqueOrder) sortDepth[i] = glm::distance(glm::vec3(items[i].sphere), v.position);
    for (uint32_t i : transparentOrder) sortDepth[i] = glm::distance(glm::vec3(items[i].sphere), v.position);
    // Runs of one mesh, texture and shading; inside a run near to far so the depth test rejects
    // hidden pixels before they are shaded.
    std::sort(opaqueOrder.begin(), opaqueOrder.end(), [&](uint32_t a, uint32_t b) {
        const Item &x = items[a], &y = items[b];
        if (x.shading != y.shading) return x.shading < y.shading;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.texture != y.texture) return x.texture < y.texture;
        return sortDepth[a] < sortDepth[b];
    });
    // Back to front; equal depths keep submission order.
    std::sort(transparentOrder.begin(), transparentOrder.end(), [&](uint32_t a, uint32_t b) {
        return sortDepth[a] != sortDepth[b] ? sortDepth[a] > sortDepth[b] : a < b;
    });
    frameStats.instances += int(opaqueOrder.size() + transparentOrder.size());

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vx, vy, vw, vh);
    GLbitfield clear = 0;
    if (v.clearColorBuffer) {
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.clearColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (v.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
    if (clear) {
        bool partial = vx != 0 || vy != 0 || (v.target ? vw != v.target->width() : vw != screenW);
        if (partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
        }
        glDepthMask(GL_TRUE);
        glClear(clear);
        glDisable(GL_SCISSOR_TEST);
    }
    for (Program* p : {&lit, &litTextured, &unlit, &unlitTextured, &sprite, &text, &particle, &water})
        SetCommonUniforms(*p, v, viewProj);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowValid ? sampledShadow : stillTexture);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawRuns(opaqueOrder, Pass::Opaque);

    // Water is drawn unblended and writes depth, so the transparent items that follow are hidden
    // where they lie behind it. It has no frustum test, only the layer mask.
    for (const Water& w : waters) {
        if (!(w.layerBit & v.cullingMask) || !waterMesh->Upload()) continue;
        glUseProgram(water.id);
        glUniformMatrix4fv(water.model, 1, GL_FALSE, glm::value_ptr(w.model));
        glUniform4fv(water.shallow, 1, glm::value_ptr(w.params.shallowColor));
        glUniform4fv(water.deep, 1, glm::value_ptr(w.params.deepColor));
        glUniform4fv(water.foam, 1, glm::value_ptr(w.params.foamColor));
        // A wave length of 10 gives k = 0.628. Multiplying the speed by k turns distance over time
        // into phase over time, and the floor of 0.1 prevents a division by zero.
        float k = 6.2831853f / std::max(w.params.waveLength, 0.1f);
        glUniform4f(water.wave, w.params.waveHeight, k, w.params.waveSpeed * k, 0.0f);
        glBindVertexArray(waterMesh->vao());
        glDrawElements(GL_TRIANGLES, waterMesh->indexCount(), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        frameStats.drawCalls++;
    }

    if (!transparentOrder.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Transparent items test depth but do not write it, so a near one cannot cut holes in
        // another drawn after it.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);   // sprites and text read from both sides
        DrawRuns(transparentOrder, Pass::Transparent);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// upper_bound inserts after entries of equal order, so those run in the sequence they were added:
// into 0, 5, 10 a new 5 goes third. Keep the returned id, as RemoveOverlayDrawer takes it.
int Renderer::AddOverlayDrawer(int order, std::function<void(Batch2D&)> draw) {
    int id = nextDrawerId++;
    Drawer d{id, order, std::move(draw)};
    auto at = std::upper_bound(drawers.begin(), drawers.end(), order, [](int o, const Drawer& x) { return o < x.order; });
    drawers.insert(at, std::move(d));
    return id;
}

void Renderer::RemoveOverlayDrawer(int id) {
    drawers.erase(std::remove_if(drawers.begin(), drawers.end(), [id](const Drawer& d) { return d.id == id; }),
                  drawers.end());
}

// Drawers receive one shared batch, lowest order first, and it is flushed to the default
// framebuffer instead of a view's render target.
void Renderer::RenderOverlay() {
    if (!ready) return;
    for (size_t i = 0; i < drawers.size(); ++i) drawers[i].draw(batch2d);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frameStats.drawCalls += batch2d.drawCount();
    batch2d.Flush(screenW, screenH);
}

// On failure rgba keeps its old contents, though w and h may already be written.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!ready || screenW <= 0 || screenH <= 0) return false;
    w = screenW;
    h = screenH;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (!gl::CheckError("read pixels")) return false;
    rgba.resize(raw.size());
    size_t row = size_t(w) * 4;
    // GL returns the bottom row first while the picture starts at the top: with h = 3, output row
    // 0 comes from raw row 2.
    for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // Alpha is forced to opaque whatever the passes left in the framebuffer.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
        Log::ErrorF("[Renderer]: No picture to save to {}", path);
        return false;
    }
    if (!WritePng(path, w, h, px)) return false;
    Log::InfoF("[Renderer]: Screenshot {}x{} saved to {}", w, h, path);
    return true;
}

}  // namespace engine
