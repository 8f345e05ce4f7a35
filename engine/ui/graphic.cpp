/*
 * Draws the pictures of the interface and decides whether a screen point hits them. Each Draw
 * turns the element's rectangle into four corners with matching texture coordinates and hands one
 * quad to the drawing context, which also supplies an opacity; a missing rectangle or zero opacity
 * ends it early. Textures named by a path are loaded in Awake unless one was set already. Straight
 * fills cut the quad itself, while radial ones send the whole quad with fill parameters.
 */
#include "engine/ui/graphic.h"

#include "engine/render/batch2d.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) { t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

bool Graphic::IsRaycastLocationValid(Vector2 screenPoint, const Camera* cam) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    if (!cam) {
        // Screen space: reject by the corners' bounds before inverting the matrix.
        UIRect r = rt->rect();
        const Matrix4& m = transform().localToWorldMatrix();
        Vector2 lo(1e30f), hi(-1e30f);
        // Bit 0 of i picks the side and bit 1 the top or bottom. The bounds only reject: a 100 by
        // 100 square turned 45 degrees has bounds about 141 wide, and a point in their corner is
        // left to the exact test below.
        for (int i = 0; i < 4; ++i) {
            Vector4 w = m * Vector4(i & 1 ? r.x + r.width : r.x, i & 2 ? r.y + r.height : r.y, 0.0f, 1.0f);
            lo = glm::min(lo, Vector2(w));
            hi = glm::max(hi, Vector2(w));
        }
        if (screenPoint.x < lo.x || screenPoint.y < lo.y || screenPoint.x > hi.x || screenPoint.y > hi.y) return false;
    }
    return RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, cam);
}

namespace {

// Corners and uvs of a sub-rectangle [u0, u1] × [v0, v1] (fractions of R, v up) in batch order.
void SubRect(const UIRect& r, float u0, float v0, float u1, float v1, const Vector4& uv, Vector2 corners[4], Vector2 uvs[4]) {
    float x0 = r.x + r.width * u0, x1 = r.x + r.width * u1;
    float y0 = r.y + r.height * v0, y1 = r.y + r.height * v1;
    corners[0] = {x0, y1};
    corners[1] = {x1, y1};
    corners[2] = {x1, y0};
    corners[3] = {x0, y0};
    // Texture v runs top to bottom.
    auto U = [&](float f) { return uv.x + (uv.z - uv.x) * f; };
    // Filling the bottom quarter gives V(0) = 1 and V(0.25) = 0.75 on a full texture, so the
    // picture is revealed in place rather than squeezed.
    auto V = [&](float f) { return uv.y + (uv.w - uv.y) * (1.0f - f); };
    uvs[0] = {U(u0), V(v1)};
    uvs[1] = {U(u1), V(v1)};
    uvs[2] = {U(u1), V(v0)};
    uvs[3] = {U(u0), V(v0)};
}

UIRect FitAspect(const UIRect& r, const Texture* tex) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0 || r.width <= 0 || r.height <= 0) return r;
    float ta = float(tex->width()) / float(tex->height());
    float ra = r.width / r.height;
    UIRect o = r;
    // A square texture in a 200 by 100 rectangle: 2 > 1, so the width becomes 100 and x moves by
    // 50 to centre it. In a 100 by 200 one the height shrinks instead.
    if (ra > ta) {
        o.width = r.height * ta;
        o.x = r.x + (r.width - o.width) * 0.5f;
    } else {
        o.height = r.width / ta;
        o.y = r.y + (r.height - o.height) * 0.5f;
    }
    return o;
}

}  // namespace

// ---- Image ----

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Inherit<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Image::Awake() {
    if (!sprite.empty() && !tex) tex = LoadTexture(sprite);   // a missing file is logged and drawn plain
}

void Image::SetFillAmount(float v) { fillAmount = std::clamp(v, 0.0f, 1.0f); }

void Image::Draw(UIDrawContext& ctx) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    UIRect r = rt->rect();
    if (preserveAspect) r = FitAspect(r, tex.get());
    Texture* texture = tex.get();
    Vector4 uv(0, 0, 1, 1);
    Vector2 corners[4], uvs[4];
    Vector4 params(Batch2D::FILL_TEXTURE, 0, 0, 0);
    // Clamped here too, since the reflected field can be filled without going through
    // SetFillAmount.
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
        if (amount <= 0) return;
        bool fromRight = fillOrigin == int(OriginHorizontal::Right);
        // From the right with an amount of 0.3 the quad spans 0.7 to 1 of the width.
        SubRect(r, fromRight ? 1 - amount : 0, 0, fromRight ? 1 : amount, 1, uv, corners, uvs);
    } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
        if (amount <= 0) return;
        bool fromTop = fillOrigin == int(OriginVertical::Top);
        SubRect(r, 0, fromTop ? 1 - amount : 0, 1, fromTop ? 1 : amount, uv, corners, uvs);
    } else {
        SubRect(r, 0, 0, 1, 1, uv, corners, uvs);
        if (type == ImageType::Filled) {
            if (amount <= 0) return;
            // Start angle from straight up, clockwise on screen.
            static constexpr float START[4] = {math::PI, math::PI * 0.5f, 0.0f, math::PI * 1.5f};
            // Origins 0 to 3 start at the bottom, right, top and left; the clamp keeps a stray
            // value from reading outside the table.
            int o = std::clamp(fillOrigin, 0, 3);
            params = Vector4(Batch2D::FILL_RADIAL, amount, START[o], fillClockwise ? 1.0f : -1.0f);
        }
    }
    ctx.Quad(transform(), corners, uvs, c, texture, params);
}

// ---- RawImage ----

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Inherit<Graphic>().Field("texture", &RawImage::texturePath).Field("uvRect", &RawImage::uvRect);
}

void RawImage::Awake() {
    if (!texturePath.empty() && !tex) tex = LoadTexture(texturePath);
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
    tex = std::move(t);
    // Draw prefers the render texture, so it must go for the new texture to show.
    renderTexture.reset();
}

void RawImage::SetRenderTexture(std::shared_ptr<RenderTexture> rt) {
    renderTexture = std::move(rt);
    tex = renderTexture ? renderTexture->colorTexture() : nullptr;
}

void RawImage::Draw(UIDrawContext& ctx) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    Texture* texture = renderTexture ? renderTexture->colorTexture().get() : tex.get();
    // Turns origin and size into two corners: (0.25, 0, 0.5, 1) samples u from 0.25 to 0.75.
    Vector4 uv(uvRect.x, uvRect.y, uvRect.x + uvRect.z, uvRect.y + uvRect.w);
    if (renderTexture) std::swap(uv.y, uv.w);   // bottom row first
    Vector2 corners[4], uvs[4];
    SubRect(rt->rect(), 0, 0, 1, 1, uv, corners, uvs);
    ctx.Quad(transform(), corners, uvs, c, texture, Vector4(Batch2D::FILL_TEXTURE, 0, 0, 0));
}

}  // namespace engine
