/*
 * Holds the method bodies of the light, water, sprite and text components, and turns the live
 * render components into draw calls once per frame. A component joins a list for its type when
 * enabled and leaves it when disabled or destroyed, so Render only has to walk those lists and
 * skip objects of other worlds. Sprites and labels resolve lazily during that walk: a texture is
 * looked up, or a glyph mesh rebuilt, only when the fields differ from the values last used.
 * Everything is submitted before the cameras are sorted and rendered one view at a time, with the
 * overlay last.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/text_keys.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/platform/window.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/model_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/water_surface.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

// --- small components -----------------------------------------------------------------------

Light::~Light() { RenderList<Light>::Remove(renderListIndex); }
void Light::OnEnable() { RenderList<Light>::Add(this, renderListIndex); }
// The destructor removes the entry as well, so a light destroyed while still listed leaves no
// dangling pointer for Render to walk. The water, sprite and text components follow the same
// pattern.
void Light::OnDisable() { RenderList<Light>::Remove(renderListIndex); }
void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowDistance", &Light::shadowDistance)
        .Field("ambientSkyColor", &Light::ambientSkyColor)
        .Field("ambientGroundColor", &Light::ambientGroundColor);
}

WaterSurface::~WaterSurface() { RenderList<WaterSurface>::Remove(renderListIndex); }
void WaterSurface::OnEnable() { RenderList<WaterSurface>::Add(this, renderListIndex); }
void WaterSurface::OnDisable() { RenderList<WaterSurface>::Remove(renderListIndex); }
void WaterSurface::Reflect(TypeBuilder<WaterSurface>& t) {
    t.Field("size", &WaterSurface::size)
        .Field("shallowColor", &WaterSurface::shallowColor)
        .Field("deepColor", &WaterSurface::deepColor)
        .Field("foamColor", &WaterSurface::foamColor)
        .Field("waveHeight", &WaterSurface::waveHeight)
        .Field("waveLength", &WaterSurface::waveLength)
        .Field("waveSpeed", &WaterSurface::waveSpeed);
}

SpriteRenderer::~SpriteRenderer() { RenderList<SpriteRenderer>::Remove(renderListIndex); }
void SpriteRenderer::OnEnable() { RenderList<SpriteRenderer>::Add(this, renderListIndex); }
void SpriteRenderer::OnDisable() { RenderList<SpriteRenderer>::Remove(renderListIndex); }
void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
}
// Takes a ready texture instead of a path. Both strings are cleared so that they compare equal
// while resolved is true; if resolvedPath kept an old path, the next ResolvedSprite would see a
// difference from the empty sprite and replace the texture given here.
void SpriteRenderer::SetSprite(std::shared_ptr<Texture> t) {
    spriteRef = std::move(t);
    sprite.clear();
    resolvedPath.clear();
    resolved = true;
}
void SpriteRenderer::SetSpritePath(const std::string& path) {
    sprite = path;
    // Forces a new lookup even when the path equals the last one, which matters after SetSprite or
    // once the shared textures have been released.
    resolved = false;
}
Texture* SpriteRenderer::ResolvedSprite() {
    // The path comparison catches code that assigns the public sprite field directly. A failed
    // load is remembered as well: resolvedPath is set and spriteRef stays null, so a missing image
    // is not looked up again every frame.
    if (!resolved || sprite != resolvedPath) {
        spriteRef = sprite.empty() ? nullptr : LoadTexture(sprite);
        resolvedPath = sprite;
        resolved = true;
    }
    return spriteRef.get();
}
Vector2 SpriteRenderer::size() {
    Texture* t = ResolvedSprite();
    // A zero or negative density falls back to 100. A 256x128 picture at 100 pixels per unit
    // measures 2.56 by 1.28; with no texture the size is 1 by 1.
    float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return t ? Vector2(float(t->width()) / ppu, float(t->height()) / ppu) : Vector2(1.0f);
}

TextMesh::~TextMesh() { RenderList<TextMesh>::Remove(renderListIndex); }
void TextMesh::OnEnable() { RenderList<TextMesh>::Add(this, renderListIndex); }
void TextMesh::OnDisable() { RenderList<TextMesh>::Remove(renderListIndex); }
void TextMesh::Reflect(TypeBuilder<TextMesh>& t) {
    t.Field("text", &TextMesh::text)
        .Field("font", &TextMesh::font)
        .Field("textKey", &TextMesh::textKey)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("lineSpacing", &TextMesh::lineSpacing)
        .Field("anchor", &TextMesh::anchor)
        .Field("color", &TextMesh::color)
        .Field("outlineColor", &TextMesh::outlineColor)
        .Field("outlineWidth", &TextMesh::outlineWidth);
}

// Null until Width or BuildMesh has loaded the font, so Render asks for the atlas only after
// BuildMesh.
Texture* TextMesh::atlas() { return fontRef ? fontRef->atlas().get() : nullptr; }

float TextMesh::Width() {
    // Width may be called before the first BuildMesh, so it loads the font itself by the same
    // rule.
    if (!fontRef || font != builtFont) {
        fontRef = font.empty() ? Font::Default() : Font::Load(font);
        // builtFont is updated on the next line, which would hide the change of font from
        // BuildMesh. Spoiling builtText makes its comparison fail instead, so the quads are laid
        // out again.
        builtText = "\x01";   // the mesh was built with another face
        builtFont = font;
    }
    if (!fontRef) return 0.0f;
    float widest = 0.0f;
    std::string_view all = text;
    // The condition lets start equal the size, so text ending in a newline still measures its
    // empty last line and then leaves through the break.
    for (size_t start = 0; start <= all.size();) {
        const size_t nl = all.find('\n', start);
        const std::string_view line = all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        widest = std::max(widest, fontRef->MeasureLine(line, Font::BAKE_SIZE));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // Lines are measured at the baked size and scaled afterwards: a line twice BAKE_SIZE wide, at
    // a characterSize of 0.5, is 1 metre.
    return widest * characterSize / Font::BAKE_SIZE;
}

Mesh* TextMesh::BuildMesh() {
    // The revision is stored before the lookup, so a key without wording leaves the text as it is
    // and is not tried again until the tables change. SetTextKey resets keyRevision to ask for a
    // new lookup.
    if (!textKey.empty() && keyRevision != TextKeys::Revision()) {
        keyRevision = TextKeys::Revision();
        if (std::optional<std::string> wording = TextKeys::Resolve(textKey)) text = std::move(*wording);
    }
    if (!fontRef || font != builtFont) {
        fontRef = font.empty() ? Font::Default() : Font::Load(font);
        builtText = "\x01";   // force a rebuild
    }
    if (!fontRef) return nullptr;
    const bool outlined = HasOutline();
    // Only an outlined label keeps its colours in the vertices; a fade (alpha) never rebuilds.
    const Color rgb = outlined ? Color(color.r, color.g, color.b, 1.0f) : Color(-1.0f);
    // Without an outline all three values collapse to -1, so recolouring a plain label compares
    // equal and keeps its mesh; DrawColor supplies the colour at draw time.
    const Color rim = outlined ? outlineColor : Color(-1.0f);
    const float rimWidth = outlined ? outlineWidth : -1.0f;
    if (mesh && text == builtText && characterSize == builtSize && lineSpacing == builtSpacing && anchor == builtAnchor &&
        font == builtFont && rgb == builtColor && rim == builtOutline && rimWidth == builtOutlineWidth &&
        fontRef->generation() == builtGeneration)
        return mesh->indexCount() ? mesh.get() : nullptr;
    // Bake every glyph first, so the atlas cannot grow under quads already made.
    for (size_t i = 0; i < text.size();) fontRef->HasGlyph(Font::NextCodepoint(text, i));
    // Read after the baking loop, so a new generation caused by these same glyphs does not count
    // as a change on the next call.
    builtGeneration = fontRef->generation();
    builtColor = rgb;
    builtOutline = rim;
    builtOutlineWidth = rimWidth;
    builtText = text;
    builtFont = font;
    builtSize = characterSize;
    builtSpacing = lineSpacing;
    builtAnchor = anchor;

    const float px = Font::BAKE_SIZE;
    const float k = characterSize / px;   // metres per baked pixel
    std::vector<std::string_view> lines;
    std::string_view all = text;
    // At least one line is pushed, even for empty text, so lines.size() - 1 below cannot wrap
    // round.
    for (size_t start = 0;;) {
        size_t nl = all.find('\n', start);
        lines.push_back(all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    float lineH = fontRef->LineHeight(px) * lineSpacing;
    // Line steps between the first and last baseline, plus the ascent above and the descent below,
    // which is negative in this arithmetic. Three lines with a step of 40, ascent 30 and descent
    // -10 give 80 + 30 + 10 = 120.
    float totalH = lineH * float(lines.size() - 1) + fontRef->Ascent(px) - fontRef->Descent(px);
    int a = std::clamp(int(anchor), 0, int(TextAnchor::LowerRight));
    // The anchor value counts row by row, three to a row. Value 5 gives column 2 and row 1: lines
    // end at the anchor and the block is centred on it vertically.
    int col = a % 3, row = a / 3;
    float top = row == 0 ? 0.0f : row == 1 ? totalH * 0.5f : totalH;   // baked pixels, y down from the anchor

    // Packs red into the lowest byte and alpha into the highest. Colour (1, 0.5, 0, 1) becomes
    // 0xff0080ff, as 127.5 rounds up to 128.
    auto rgba8 = [](const Color& c) {
        auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
    };
    MeshData data;
    // The outline's glyphs go first so the fill is drawn over them (text draws without depth
    // writes); the normal's x tells the shader how far out the outline's edge lies.
    for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
        const float shift = pass == 0 ? Font::OutlineEdgeShift(outlineWidth) : 0.0f;
        // A plain label gets white vertices and takes its colour from the draw call. An outlined
        // one carries opaque fill colours here, and DrawColor then passes white with only the
        // label's alpha.
        const uint32_t tint = !outlined ? 0xffffffffu : pass == 0 ? rgba8(outlineColor) : rgba8(rgb);
        for (size_t li = 0; li < lines.size(); ++li) {
            float w = fontRef->MeasureLine(lines[li], px);
            // Each line is aligned by its own width, so the lines of a centred block are centred
            // one by one.
            float left = col == 0 ? 0.0f : col == 1 ? -w * 0.5f : -w;
            glm::vec2 pen(left, float(li) * lineH - top);
            fontRef->LayoutLine(lines[li], pen, px, [&](const GlyphQuad& g) {
                // Indices are relative to the whole mesh, so the base is taken before the four
                // corners are added. It keeps counting across lines and across both passes.
                uint32_t base = uint32_t(data.vertices.size());
                // y down in the layout, y up in the world.
                float x0 = g.min.x * k, x1 = g.max.x * k, y0 = -g.min.y * k, y1 = -g.max.y * k;
                data.vertices.push_back(Vertex{{x0, y0, 0}, {shift, 0, -1}, {g.uvMin.x, g.uvMin.y}, tint});
                data.vertices.push_back(Vertex{{x1, y0, 0}, {shift, 0, -1}, {g.uvMax.x, g.uvMin.y}, tint});
                data.vertices.push_back(Vertex{{x1, y1, 0}, {shift, 0, -1}, {g.uvMax.x, g.uvMax.y}, tint});
                data.vertices.push_back(Vertex{{x0, y1, 0}, {shift, 0, -1}, {g.uvMin.x, g.uvMax.y}, tint});
                data.indices.insert(data.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            });
        }
    }
    if (!mesh) mesh = std::make_unique<Mesh>(std::move(data));
    else mesh->SetData(std::move(data));
    // Text that produced no quads leaves an empty mesh, reported as null so that Render skips it.
    // The mesh itself is kept, and the cache test above gives the same answer next time.
    return mesh->indexCount() ? mesh.get() : nullptr;
}

// --- registration -----------------------------------------------------------------------------

void RegisterRenderComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<ModelRenderer>("ModelRenderer");
    ComponentRegistry::Register<BlobShadow>("BlobShadow");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<WaterSurface>("WaterSurface");
    ComponentRegistry::Register<TextMesh>("TextMesh");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
}

// --- the frame ----------------------------------------------------------------------------------

namespace {

ViewParams ViewOf(const Camera& c) {
    ViewParams v;
    v.view = c.worldToCameraMatrix();
    v.projection = c.projectionMatrix();
    v.position = c.transform().position();
    v.fieldOfView = c.fieldOfView;
    v.aspect = c.aspect();
    v.nearClip = c.nearClipPlane;
    v.farClip = c.farClipPlane;
    // SolidColor clears colour and depth, Nothing clears neither, and any other flag clears depth
    // alone, which keeps the picture of the cameras drawn before.
    v.clearColorBuffer = c.clearFlags == CameraClearFlags::SolidColor;
    v.clearDepth = c.clearFlags != CameraClearFlags::Nothing;
    v.clearColor = c.backgroundColor;
    v.fog = c.fog;
    // Fog takes the background colour, so fully fogged geometry merges with a background cleared
    // to the same colour.
    v.fogColor = c.backgroundColor;
    v.fogStart = c.fogStart;
    v.fogEnd = c.fogEnd;
    v.cullingMask = uint32_t(c.cullingMask);
    v.target = c.targetTexture.get();
    v.rect = c.rect;
    // Previews into textures go without shadows: one fitted map per frame, the window's.
    v.shadows = c.shadows && !c.targetTexture;
    return v;
}

// Kept between frames, like columns below, so the storage is reused. The pointers are only good
// within one Render call, which clears each list before filling it.
std::vector<Camera*> cameraOrder;
struct Column {
    uint64_t key;   // the spot, in 20 cm cells
    BlobShadow* blob;
    float foot, top;
};
std::vector<Column> columns;
uint64_t ColumnKey(const glm::vec3& p) {
    auto cell = [](float v) { return uint64_t(uint32_t(int32_t(std::lround(v * 5.0f)))); };
    return (cell(p.x) << 32) | cell(p.z);
}
std::shared_ptr<Mesh> spriteQuad;
// Goes up once per Render and is passed to WorldMatrix and IsMoving, so both calls for a mesh see
// the same frame.
int frameNumber = 0;

}  // namespace

BlobPlacement PlaceBlob(const BlobShadow& b, const glm::mat4& world, float height, const glm::vec3& lightDirection,
                        float groundHeight) {
    BlobPlacement p;
    const glm::vec3 origin(world[3]);
    const float above = std::max(origin.y - groundHeight, 0.0f);
    // Twelve percent larger per metre above the ground: at 2 m the factor is 1.24.
    const float grow = 1.0f + 0.12f * above;
    // Along the sun by the height of the object's middle; a low sun is capped so it stays close.
    glm::vec3 sun = glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    // The shift is the lift times the sun's horizontal part over this value. For a sun of (0.6,
    // -0.8, 0) and a lift of 2 it is 1.5 along X. The floor of 0.35 also covers a level or upward
    // light, which would otherwise divide by zero or throw the patch the wrong way.
    const float down = std::max(-sun.y, 0.35f);
    // The height is in object units, so it is multiplied by the length of the matrix's Y column,
    // which is the scale. A height of 2 at scale 1.5, standing on the ground, gives a lift of 1.5.
    const float lift = above + 0.5f * std::max(height, 0.0f) * glm::length(glm::vec3(world[1]));
    const glm::vec3 shift(sun.x / down * lift, 0.0f, sun.z / down * lift);
    // The 0.02 keeps the patch just above the surface, so the two do not compete at the same
    // depth.
    p.centre = glm::vec3(origin.x + shift.x, std::min(origin.y, groundHeight) + 0.02f, origin.z + shift.z);
    const float sx = 0.5f * b.size.x * glm::length(glm::vec3(world[0])) * grow;
    const float sz = 0.5f * b.size.y * glm::length(glm::vec3(world[2])) * grow;
    const float reach = glm::length(shift);
    if (b.shape == BlobShape::Round) {
        // An ellipse from the foot towards where the sun throws the top.
        glm::vec3 along = reach > 1e-4f ? shift / reach : glm::vec3(1, 0, 0);
        const float r = 0.5f * (sx + sz);
        // On the ground the ellipse stretches by the whole shift. Off the ground the shift
        // includes the height above it, so only 0.3 of it counts: radius 0.5 and reach 1 give 1.5
        // standing and 0.8 raised.
        p.axisX = along * (r + reach * (above > 0.0f ? 0.3f : 1.0f));
        p.axisZ = glm::vec3(-along.z, 0.0f, along.x) * r;
    } else {
        // The object's own X and Z turned flat; a thing lying on its side keeps its patch.
        glm::vec3 x(world[0].x, 0.0f, world[0].z);
        // The object's X loses its vertical part here. When it points almost straight up nothing
        // usable is left, and world X stands in, which avoids dividing by zero.
        const float xl = glm::length(x);
        x = xl > 1e-4f ? x / xl : glm::vec3(1, 0, 0);
        const glm::vec3 z(-x.z, 0.0f, x.x);
        // Around the footprint and the top thrown by the sun: what a box of that height shades.
        p.axisX = x * (sx + std::abs(glm::dot(shift, x)));
        // The centre already moved by the shift for half the height, so growing by the same amount
        // reaches from the near edge of the footprint to the far edge of the thrown top. With a
        // half size of 0.5 and a shift of 0.5 the patch spans -0.5 to 1.5.
        p.axisZ = z * (sz + std::abs(glm::dot(shift, z)));
    }
    // Fades linearly with height: two thirds of the set opacity at 2 m, nothing from 6 m up.
    p.opacity = std::clamp(b.opacity, 0.0f, 1.0f) * std::clamp(1.0f - above / 6.0f, 0.0f, 1.0f);
    p.box = b.shape == BlobShape::Box;
    return p;
}

void SceneRenderer::Render(Renderer& r, float time) {
    r.BeginFrame(Screen::width, Screen::height, time);
    ++frameNumber;
    // The live lists span every world; only the current one is on screen.
    World* current = World::CurrentOrNull();
    // With no current world nothing counts as elsewhere, and every listed component is drawn.
    auto elsewhere = [current](const Component* c) { return current && &c->world() != current; };

    // The first light of this world in list order is used and the others are ignored. The same
    // light later aims the blob patches.
    Light* l = nullptr;
    for (Light* candidate : RenderList<Light>::Items())
        if (!elsewhere(candidate)) {
            l = candidate;
            break;
        }
    if (l) {
        LightParams p;
        p.direction = l->transform().forward();
        p.color = glm::vec3(l->color);
        p.intensity = l->intensity;
        p.shadows = l->shadows != LightShadows::None;
        p.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        p.shadowDistance = std::max(l->shadowDistance, 1.0f);
        p.ambientSky = glm::vec3(l->ambientSkyColor);
        p.ambientGround = glm::vec3(l->ambientGroundColor);
        r.SetLight(p);
    } else {
        r.ClearLight();
    }

    for (MeshRenderer* m : RenderList<MeshRenderer>::Items()) {
        if (elsewhere(m)) continue;
        Mesh* mesh = m->ResolvedMesh();
        if (!mesh) continue;
        const Matrix4& world = m->WorldMatrix(frameNumber);
        bool casts = m->castShadows;
        if (casts) {
            // Under a patch: out of the shadow map. Asked again only when the pose (or parent) changed.
            const Transform& t = m->transform();
            if (t.version() != m->blobCheckedVersion) {
                m->blobCovered = BlobShadow::Covers(t);
                m->blobCheckedVersion = t.version();
            }
            casts = !m->blobCovered;
        }
        r.Submit(mesh, m->ResolvedTexture(), m->shading, m->transparent, world, m->color, m->gameObject().layer, casts,
                 m->IsMoving(frameNumber));
    }
    // Patches are placed along the light's direction, so a scene without a light gets none.
    if (l) {
        // Patches of things stacked on one spot (a column of crates) would darken each other:
        // one patch per spot, from the lowest thing's foot with the whole column's height.
        columns.clear();
        for (BlobShadow* b : RenderList<BlobShadow>::Items()) {
            if (elsewhere(b) || b->Nested()) continue;
            const glm::vec3 at = b->transform().position();
            columns.push_back(Column{ColumnKey(at), b, at.y, at.y + b->height * b->transform().lossyScale().y});
        }
        // Sorting by spot and then by foot puts each column in one run with its lowest member
        // first. That member supplies the patch's size, shape, opacity and layer.
        std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& c) {
            return a.key != c.key ? a.key < c.key : a.foot < c.foot;
        });
        const glm::vec3 sun = l->transform().forward();
        // Three 1 m crates with feet at 0, 1 and 2 form one run whose top is 3, and so one patch
        // of height 3.
        for (size_t i = 0; i < columns.size();) {
            size_t end = i + 1;
            float top = columns[i].top;
            while (end < columns.size() && columns[end].key == columns[i].key) top = std::max(top, columns[end++].top);
            BlobShadow& base = *columns[i].blob;
            // PlaceBlob multiplies the height by the base's scale, so the world height is divided
            // by it first: a 3 m column on a base of scale 2 is passed as 1.5. The minimum guards
            // against a flattened object.
            const float scaleY = std::max(base.transform().lossyScale().y, 1e-4f);
            BlobPlacement p = PlaceBlob(base, base.transform().localToWorldMatrix(), (top - columns[i].foot) / scaleY, sun,
                                        SceneRenderer::groundHeight);
            r.SubmitBlob(p.centre, p.axisX, p.axisZ, p.opacity, p.box, base.gameObject().layer);
            i = end;
        }
    }
    if (!RenderList<SpriteRenderer>::Items().empty() && !spriteQuad)
        spriteQuad = std::make_shared<Mesh>(primitives::Quad());
    for (SpriteRenderer* s : RenderList<SpriteRenderer>::Items()) {
        if (elsewhere(s)) continue;
        Texture* t = s->ResolvedSprite();
        if (!t) continue;
        Vector2 size = s->size();
        // The picture's size is applied inside the object's own transform. A flip is a negative
        // factor, which mirrors the quad about its centre, so one shared quad serves all sprites.
        Matrix4 m = glm::scale(s->transform().localToWorldMatrix(),
                               Vector3(size.x * (s->flipX ? -1.0f : 1.0f), size.y * (s->flipY ? -1.0f : 1.0f), 1.0f));
        r.Submit(spriteQuad.get(), t, ShadingMode::Sprite, true, m, s->color, s->gameObject().layer, false);
    }
    for (TextMesh* tm : RenderList<TextMesh>::Items()) {
        if (elsewhere(tm)) continue;
        Mesh* mesh = tm->BuildMesh();
        if (!mesh) continue;
        // BuildMesh has to run before atlas() here, because it loads the font and bakes the
        // glyphs.
        r.Submit(mesh, tm->atlas(), ShadingMode::Text, true, tm->transform().localToWorldMatrix(), tm->DrawColor(),
                 tm->gameObject().layer, false);
    }
    for (ParticleSystem* ps : ParticleSystem::LiveSystems()) {
        if (elsewhere(ps)) continue;
        bool additive = ps->settings.blend == ParticleBlend::Additive;
        int shape = int(ps->settings.sprite);
        int layer = ps->gameObject().layer;
        for (const ParticleBillboard& b : ps->particles())
            r.SubmitParticle(b.position, b.size, b.rotation, b.color, shape, additive, layer);
    }
    for (WaterSurface* w : RenderList<WaterSurface>::Items()) {
        if (elsewhere(w)) continue;
        WaterParams p;
        p.shallowColor = w->shallowColor;
        p.deepColor = w->deepColor;
        p.foamColor = w->foamColor;
        p.waveHeight = w->waveHeight;
        p.waveLength = w->waveLength;
        p.waveSpeed = w->waveSpeed;
        // The surface lies flat, so the second component of size scales local Z and height stays
        // unscaled.
        Matrix4 m = glm::scale(w->transform().localToWorldMatrix(), Vector3(w->size.x, 1.0f, w->size.y));
        r.SubmitWater(m, p, w->gameObject().layer);
    }

    cameraOrder.clear();
    for (Camera* c : Camera::allCameras())
        if (!elsewhere(c)) cameraOrder.push_back(c);
    // Lower depths are drawn first, so higher ones land on top. std::sort is not stable, so equal
    // depths fall back to the list index to keep their order fixed from frame to frame.
    std::sort(cameraOrder.begin(), cameraOrder.end(), [](const Camera* a, const Camera* b) {
        bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
        if (at != bt) return at;   // previews first: the window's UI may show them this frame
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->renderListIndex < b->renderListIndex;
    });
    bool drewScreen = false;
    for (Camera* c : cameraOrder) {
        r.RenderView(ViewOf(*c));
        drewScreen |= c->targetTexture == nullptr;
    }
    // Without a window camera nothing has been drawn to the window, so an empty black view with no
    // layers stands in before the overlay.
    if (!drewScreen) {
        ViewParams empty;
        empty.clearColor = Color(0, 0, 0, 1);
        empty.cullingMask = 0;
        empty.shadows = false;
        r.RenderView(empty);
    }
    r.RenderOverlay();
}

void Renderer::RenderScene() { SceneRenderer::Render(*this, Time::time); }

}  // namespace engine
