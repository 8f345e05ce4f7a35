/*
 * Sets up the GL side of a renderer and turns a frame's submissions into pictures. Init builds the
 * programs, shadow targets and shared meshes; BeginFrame then empties the lists, the Submit calls
 * fill them, and RenderView can run several times over the same lists, once per view. Each
 * RenderView refits the shadow state, culls and sorts item indices into an opaque and a
 * transparent order, sets the uniforms and runs the draw passes, which read those orders and the
 * member state. Shutdown undoes Init and leaves the object ready for another one.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/pass_shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Not owned: Init points it at the renderer that last succeeded, and that renderer's Shutdown sets
// it back to null.
Renderer* instance = nullptr;

// GLSL wants the #version line before anything else, so the defines that pick a variant go between
// it and the shared body.
std::string Source(const char* defines, const char* body) {
    return std::string("#version 300 es\n") + defines + body;
}

// The longest of the three axis columns. For a rotation with scale (1, 2, 3) this gives 3, so a
// bounding sphere grown by it still covers the stretched mesh.
float MaxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

// Takes the planes straight from the matrix rows: a point is inside the left plane when clip x >=
// -w, which is dot(r3 + r0, point) >= 0, and the other five follow the same pattern. Near is r3 +
// r2 because GL clip depth runs from -w to w. The normals point inwards.
Frustum::Frustum(const glm::mat4& m) {
    // glm stores columns, so m[column][row] has to be gathered across the four columns to get a
    // row.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    glm::vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // With unit normals the plane equation gives a distance in world units, which Intersects
    // compares directly with a radius.
    for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(glm::vec3(p[i]));
}

// Rejects a sphere that lies wholly behind one plane: with radius 2, a centre 3 behind is out and
// one 1 behind is kept. Near the frustum's corners a sphere outside can still pass, which costs a
// needless draw but loses nothing visible.
bool Frustum::Intersects(const glm::vec3& c, float r) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

Renderer::Renderer() = default;

// Shutdown deletes GL objects, so a renderer that is still initialised must be destroyed while its
// context is current.
Renderer::~Renderer() { Shutdown(); }

Renderer* Renderer::Instance() { return instance; }

// Can be called again on a live renderer, since it releases the old objects first. A shader
// failure undoes everything and returns false, whereas an unusable shadow target only turns
// shadows off.
bool Renderer::Init(int mapSize) {
    Shutdown();
    // A request of 100 becomes 256 and one of 8192 becomes 4096; shadowMapSize() reports the
    // clamped value.
    shadowSize = std::clamp(mapSize, 256, 4096);
    if (!BuildPrograms()) {
        Shutdown();
        return false;
    }
    glGenBuffers(1, &instanceBuffer);

    // Makes one depth-only target, writing the ids through the references, and returns whether the
    // framebuffer is complete.
    auto depthTarget = [&](unsigned& tex, unsigned& fbo) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // 16 bits: the fitted depth range is under two hundred metres, so steps stay below 3 mm;
        // half the memory of 24 and less to read per lookup.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        // One texel per lookup: the fit keeps texels about a screen pixel, and a filtered compare
        // costs a software rasteriser four.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the result of a depth comparison instead of the depth: with
        // LEQUAL, lit when the receiver is no farther than the stored caster.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        // There is no colour attachment, so colour writes and reads are switched off for this
        // framebuffer.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    };
    // Sampled when a view has no shadows: one texel at the far depth, so everything is lit.
    glGenTextures(1, &litShadow);
    glBindTexture(GL_TEXTURE_2D, litShadow);
    // Sixteen set bits read back as depth 1.0, and the reference is clamped to 0..1, so the LEQUAL
    // comparison passes everywhere.
    const uint16_t farDepth = 0xffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &farDepth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // If the first target fails the second is not made. Zeroing shadowFbo is what disables
    // shadows: RenderView checks it before calling RenderShadowMap and otherwise binds litShadow.
    if (!depthTarget(shadowTexture, shadowFbo) || !depthTarget(stillTexture, stillFbo)) {
        Log::Error("[Renderer]: The shadow map framebuffer is not usable; shadows are off");
        glDeleteFramebuffers(1, &shadowFbo);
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
    // The still casters' texture has just been created and holds no drawn depth, so nothing from
    // an earlier context may count as cached.
    shadowCacheValid = false;
    instance = this;
    Log::InfoF("[Renderer]: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Needs the context that Init used to be current. Calling it twice is harmless, because ids are
// zeroed and the second call returns early.
void Renderer::Shutdown() {
    if (instance == this) instance = nullptr;
    // An Init that failed part way has ready false but may have left programs behind. lit is the
    // first one built, so if it has no id there is nothing to release.
    if (!ready && !lit.id) return;
    for (Program* p : {&lit, &litTextured, &unlit, &unlitTextured, &sprite, &text, &particle, &depth, &water, &blob}) {
        if (p->id) glDeleteProgram(p->id);
        *p = Program{};
    }
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (stillTexture) glDeleteTextures(1, &stillTexture);
    if (stillFbo) glDeleteFramebuffers(1, &stillFbo);
    if (litShadow) glDeleteTextures(1, &litShadow);
    // Zeroed ids keep a later Shutdown from deleting names that a new context may have handed out
    // again.
    instanceBuffer = shadowTexture = shadowFbo = stillTexture = stillFbo = sampledShadow = litShadow = 0;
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

// Stops at the first program that fails; the ones already built are deleted by the Shutdown that
// Init then calls.
bool Renderer::BuildPrograms() {
    using namespace shaders;
    // Ties a program member to the name used when building it and to its two complete sources.
    struct Variant {
        Program* p;
        const char* name;
        std::string vs, fs;
    };
    Variant variants[] = {
        // Untextured lit colour is all in the vertex stage, so the fog joins it there.
        {&lit, "lit", Source("#define LIT 1\n#define FOG_AT_VERTEX 1\n", MESH_VS),
         Source("#define LIT 1\n#define FOG_AT_VERTEX 1\n", MESH_FS)},
        {&litTextured, "lit textured", Source("#define LIT 1\n", MESH_VS), Source("#define LIT 1\n#define TEXTURED 1\n", MESH_FS)},
        {&unlit, "unlit", Source("", MESH_VS), Source("", MESH_FS)},
        {&unlitTextured, "unlit textured", Source("", MESH_VS), Source("#define TEXTURED 1\n", MESH_FS)},
        {&sprite, "sprite", Source("", MESH_VS), Source("#define BLENDED 1\n#define TEXTURED 1\n", MESH_FS)},
        {&text, "text", Source("#define TEXT 1\n", MESH_VS), Source("#define BLENDED 1\n#define TEXT 1\n", MESH_FS)},
        {&particle, "particle", Source("#define PARTICLE 1\n", MESH_VS), Source("#define BLENDED 1\n#define PARTICLE 1\n", MESH_FS)},
        {&depth, "shadow", Source("", DEPTH_VS), Source("", DEPTH_FS)},
        {&water, "water", Source("", WATER_VS), Source("", WATER_FS)},
        {&blob, "blob shadow", Source("", BLOB_VS), Source("", BLOB_FS)},
    };
    for (Variant& s : variants) {
        s.p->id = gl::BuildProgram(s.name, s.vs.c_str(), s.fs.c_str());
        if (!s.p->id) return false;
        LocateUniforms(*s.p);
    }
    return true;
}

// A uniform that a variant lacks, or that its compiler dropped, gets location -1, which
// SetCommonUniforms tests before setting the optional ones.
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
    // glUniform acts on the program in use. Sampler units stay with the program, so setting them
    // once is enough: unit 0 for the item's texture and unit 1 for the shadow map, matching what
    // RenderView binds.
    glUseProgram(p.id);
    if (p.tex >= 0) glUniform1i(p.tex, 0);
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 1);
}

// Call once per frame, before submitting. The counters restart here and not in RenderView, so they
// add up over all the views of a frame.
void Renderer::BeginFrame(int w, int h, float time) {
    screenW = w;
    screenH = h;
    timeNow = time;
    items.clear();
    waters.clear();
    blobs.clear();
    frameStats = RenderStats{};
    shadowValid = false;
}

// Only the raw texture pointer is passed on, so the material's texture must live until the frame's
// views are drawn.
void Renderer::Submit(Mesh* mesh, const Material& m, const glm::mat4& model, int layer, bool castShadows, bool moving) {
    Submit(mesh, m.texture.get(), m.shading, m.transparent, model, m.color, layer, castShadows, moving);
}

void Renderer::Submit(Mesh* mesh, Texture* texture, ShadingMode shading, bool transparent, const glm::mat4& model,
                      const glm::vec4& color, int layer, bool castShadows, bool moving) {
    // An empty mesh is dropped here, so the passes need not handle one.
    if (!mesh || mesh->indexCount() == 0) return;
    // Wholly faded out (a hint's text between showings): blended by its alpha it adds nothing, and
    // what is blended casts no shadow, yet each of its pixels would cost a fetch and a blend.
    if (!(color.a > 0.0f)) return;
    // Values past ParticleAdditive name no mode and would otherwise be taken for a blended one by
    // the next test.
    if (uint8_t(shading) > uint8_t(ShadingMode::ParticleAdditive)) shading = ShadingMode::Lit;   // bad data
    if (shading != ShadingMode::Lit && shading != ShadingMode::Unlit) {
        transparent = true;
        castShadows = false;
    }
    // The world sphere is worked out once here and then serves culling, fog and sorting in every
    // view.
    glm::vec3 centre = glm::vec3(model * glm::vec4(mesh->boundsCenter(), 1.0f));
    float radius = mesh->boundsRadius() * MaxScale(model);
    // The layer wraps to its low five bits, so 33 lands on layer 1. An alpha of 0.5 sends an item
    // to the blended pass even if its material is not marked transparent.
    items.push_back(Item{mesh, texture, model, color, glm::vec4(centre, radius), 1u << (layer & 31), shading,
                         transparent || color.a < 0.999f, castShadows, moving});
}

// Particles share the item list, so they are culled and sorted with the other blended things. The
// matrix is not a transform here: column 0 carries size, angle in radians and shape, and column 3
// the position.
void Renderer::SubmitParticle(const glm::vec3& position, float size, float rotationDegrees, const glm::vec4& color,
                              int shape, bool additive, int layer) {
    if (size <= 0.0f || color.a <= 0.0f) return;
    glm::mat4 m(0.0f);
    m[0] = glm::vec4(size, glm::radians(rotationDegrees), float(std::clamp(shape, 0, 2)), 0.0f);
    m[3] = glm::vec4(position, 1.0f);
    // The sphere must reach the quad's corners at any rotation: a particle 2 m wide has corners
    // 1.414 m from its centre, and 2 * 0.71 gives 1.42.
    items.push_back(Item{particleQuad.get(), nullptr, m, color, glm::vec4(position, size * 0.71f), 1u << (layer & 31),
                         additive ? ShadingMode::ParticleAdditive : ShadingMode::Particle, true, false, false});
}

// Water is kept out of the item list, so RenderView neither culls nor sorts it; DrawWater gets the
// view instead.
void Renderer::SubmitWater(const glm::mat4& model, const WaterParams& params, int layer) {
    waters.push_back(Water{model, params, 1u << (layer & 31)});
}

// Leaves p as the current program. It reads shadowValid, lightViewProj and lightTexel, so it has
// to run after the view's shadow pass.
void Renderer::SetCommonUniforms(const Program& p, const ViewParams& v, const glm::mat4& viewProj) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, glm::value_ptr(v.position));
    if (p.fogColor >= 0) glUniform4fv(p.fogColor, 1, glm::value_ptr(v.fogColor));
    if (p.fog >= 0) {
        // The shader gets a start and a slope: fog from 60 to 220 gives 1 / 160 = 0.00625. The
        // lower limit avoids a division by zero when start and end coincide.
        float span = std::max(v.fogEnd - v.fogStart, 0.01f);
        // With fog off, the start lies beyond any real distance and the slope is zero.
        if (v.fog) glUniform2f(p.fog, v.fogStart, 1.0f / span);
        else glUniform2f(p.fog, 1e30f, 0.0f);
    }
    bool shadowsOn = shadowValid && v.shadows;
    if (p.lightViewProj >= 0) glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    // The offset follows the texel size: a texel of 0.02 m gives 0.03 m.
    if (p.normalOffset >= 0) glUniform1f(p.normalOffset, lightTexel * 1.5f);
    if (p.shadowStrength >= 0) glUniform1f(p.shadowStrength, shadowsOn ? lightParams.shadowStrength : 0.0f);
    // Without a light the default parameters stand in with zero intensity, so the directional part
    // vanishes while the default ambient colours still light the scene.
    LightParams l = hasLight ? lightParams : LightParams{};
    if (!hasLight) l.intensity = 0.0f;
    glm::vec3 dir = glm::normalize(l.direction);
    if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, glm::value_ptr(dir));
    glm::vec3 lc = l.color * l.intensity;
    if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, glm::value_ptr(lc));
    if (p.sky >= 0) glUniform3fv(p.sky, 1, glm::value_ptr(l.ambientSky));
    if (p.ground >= 0) glUniform3fv(p.ground, 1, glm::value_ptr(l.ambientGround));
    if (p.time >= 0) glUniform1f(p.time, timeNow);
    // The rows of the view matrix's rotation are the camera's axes in world space: row 0 is right
    // and row 1 is up. Particles need them to face the camera.
    if (p.camRight >= 0) glUniform3f(p.camRight, v.view[0][0], v.view[1][0], v.view[2][0]);
    if (p.camUp >= 0) glUniform3f(p.camUp, v.view[0][1], v.view[1][1], v.view[2][1]);
}

// Needs BeginFrame's size and lists. Does nothing before Init, or when the target cannot be
// prepared.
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
    // Up to here vw and vh are the full target size, so the offsets must be taken before the two
    // are overwritten. On a 1280 wide window a rect with x 0.5 and width 0.5 gives offset 640 and
    // width 640. A rect of zero size still gets one pixel.
    vx = int(std::lround(v.rect.x * vw));
    vy = int(std::lround(v.rect.y * vh));
    vw = std::max(1, int(std::lround(v.rect.z * vw)));
    vh = std::max(1, int(std::lround(v.rect.w * vh)));

    using Clock = std::chrono::steady_clock;
    auto mark = Clock::now();
    // Adds the time since the last mark to a counter, so several views accumulate; does nothing
    // unless pass timing is on.
    auto timePass = [&](float& ms) {
        if (!passTiming) return;
        glFinish();
        auto now = Clock::now();
        ms += std::chrono::duration<float, std::milli>(now - mark).count();
        mark = now;
    };
    // Waits for work issued earlier, so that it is not charged to this view's shadow pass.
    if (passTiming) glFinish();
    mark = Clock::now();

    // The previous view's fit does not apply to this one, so the flag must drop even when the
    // shadow pass is skipped.
    shadowValid = false;
    if (v.shadows && hasLight && lightParams.shadows && shadowFbo && lightParams.intensity > 0.0f) RenderShadowMap(v);
    timePass(frameStats.shadowMs);

    glm::mat4 viewProj = v.projection * v.view;
    Frustum frustum(viewProj);
    opaqueOrder.clear();
    transparentOrder.clear();
    // Past the fog's end a thing is drawn in the clear colour over the clear colour: unseen.
    const bool fogHides = v.fog && v.clearColorBuffer && v.fogEnd > v.fogStart && v.fogColor == v.clearColor;
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (!(it.layerBit & v.cullingMask)) continue;
        // The fog test uses the sphere's nearest point: with the fog ending at 220, a centre 230
        // away is hidden at radius 5 (225) but drawn at radius 15 (215). Items masked out by layer
        // are not counted as culled.
        if (!frustum.Intersects(glm::vec3(it.sphere), it.sphere.w) ||
            (fogHides && glm::distance(glm::vec3(it.sphere), v.position) - it.sphere.w > v.fogEnd)) {
            frameStats.culled++;
            continue;
        }
        (it.transparent ? transparentOrder : opaqueOrder).push_back(i);
    }
    // Indexed by item, not by place in an order, so both comparators can look it up directly;
    // culled items keep stale values that nothing here reads.
    sortDepth.resize(items.size());
    for (uint32_t i : opaqueOrder) sortDepth[i] = glm::distance(glm::vec3(items[i].sphere), v.position);
    for (uint32_t i : transparentOrder) sortDepth[i] = glm::distance(glm::vec3(items[i].sphere), v.position);
    // Runs of one mesh, texture and shading; inside a run near to far so the depth test rejects
    // hidden pixels before they are shaded.
    std::sort(opaqueOrder.begin(), opaqueOrder.end(), [&](uint32_t a, uint32_t b) {
        const Item &x = items[a], &y = items[b];
        if (x.shading != y.shading) return x.shading < y.shading;
        // Comparing pointers gives no meaningful order; it only brings equal meshes together so
        // that they form one run.
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.texture != y.texture) return x.texture < y.texture;
        return sortDepth[a] < sortDepth[b];
    });
    // Back to front; equal depths keep submission order.
    std::sort(transparentOrder.begin(), transparentOrder.end(), [&](uint32_t a, uint32_t b) {
        // std::sort is not stable, so the index breaks ties.
        return sortDepth[a] != sortDepth[b] ? sortDepth[a] > sortDepth[b] : a < b;
    });
    frameStats.instances += int(opaqueOrder.size() + transparentOrder.size());

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vx, vy, vw, vh);
    GLbitfield clear = 0;
    // Skipping the colour clear leaves old pixels in place, which is sound only if water covers
    // them all. The depth clear is decided separately.
    if (v.clearColorBuffer && !WaterFillsView(v, viewProj)) {
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.clearColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
        frameStats.colorCleared = true;
    } else {
        frameStats.colorCleared = false;
    }
    if (v.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
    if (clear) {
        bool partial = vx != 0 || vy != 0 || (v.target ? vw != v.target->width() : vw != screenW);
        if (partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
        }
        // glClear obeys the depth mask, so if an earlier pass had left depth writes off, the depth
        // clear would do nothing.
        glDepthMask(GL_TRUE);
        glClear(clear);
        glDisable(GL_SCISSOR_TEST);
    }
    for (Program* p : {&lit, &litTextured, &unlit, &unlitTextured, &sprite, &text, &particle, &water, &blob})
        SetCommonUniforms(*p, v, viewProj);
    glActiveTexture(GL_TEXTURE1);
    // A view without shadows still needs a comparison texture on unit 1, and litShadow answers lit
    // for every lookup.
    glBindTexture(GL_TEXTURE_2D, shadowValid && v.shadows ? sampledShadow : litShadow);
    // Unit 0 is made active again so that later binds reach uTex and do not replace the shadow
    // map.
    glActiveTexture(GL_TEXTURE0);
    timePass(frameStats.viewMs);

    // Opaque items go first to fill colour and depth. Blobs darken that result, water follows, and
    // the blended items come last because they mix with what is already behind them.
    DrawOpaque();
    DrawBlobs(v);
    timePass(frameStats.opaqueMs);
    DrawWater(v);
    timePass(frameStats.waterMs);
    DrawTransparent();
    timePass(frameStats.blendedMs);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// On a GL error w and h have already been set, but rgba keeps its old contents.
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
    // GL returns the bottom row first, so rows are copied in reverse: at height 720, output row 0
    // comes from raw row 719.
    for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // Blending can leave any alpha in the window's buffer; forcing 255 makes the saved picture
    // opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// Reads the window through ReadPixels, so it has to be called after drawing and before the swap.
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
