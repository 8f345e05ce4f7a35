/*
 * Walks the object trees of the root canvases and draws their enabled graphics into the 2D batch.
 * InstallCanvasDrawing hooks DrawCanvases into the renderer; DrawNode then recurses through each
 * tree, and graphics can use the context's Quad to turn local corners into batch pixels. The
 * context is shared by the whole walk, so its camera is set per canvas and its alpha per graphic.
 */
#include "engine/ui/ui_draw.h"

#include "engine/core/game_object.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/graphic.h"

#include <vector>

namespace engine {

bool UIDrawContext::ToBatch(const Vector3& world, Vector2& out) const {
    // Without a camera, world units are already pixels and only y flips: at height 1080, y 1000
    // becomes 80.
    if (!camera) {
        out = Vector2(world.x, float(screenHeight) - world.y);
        return true;
    }
    Vector3 s = camera->WorldToScreenPoint(world);
    if (s.z <= 0.0f) return false;
    out = Vector2(s.x, float(screenHeight) - s.y);
    return true;
}

void UIDrawContext::Quad(const Transform& t, const Vector2 corners[4], const Vector2 uvs[4], const Color& color,
                         Texture* texture, const Vector4& params) {
    const Matrix4& m = t.localToWorldMatrix();
    glm::vec2 out[4];
    for (int i = 0; i < 4; ++i) {
        Vector4 w = m * Vector4(corners[i].x, corners[i].y, 0.0f, 1.0f);
        // One corner that cannot be projected drops the whole quad.
        if (!ToBatch(Vector3(w), out[i])) return;
    }
    batch.Quad(out, uvs, color, texture, nullptr, params);
}

namespace {

// Parents draw before their children, so children appear on top. group is passed by value, which
// keeps one branch's alpha from reaching its siblings.
void DrawNode(Transform& t, UIDrawContext& ctx, CanvasGroup::State group) {
    GameObject& g = t.gameObject();
    if (!g.activeInHierarchy()) return;
    if (const Canvas* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
    group = CanvasGroup::Combine(group, g.GetComponent<CanvasGroup>());
    if (group.alpha > 0.0f) {
        for (const auto& comp : g.components()) {
            auto* graphic = dynamic_cast<const Graphic*>(comp.get());
            if (!graphic || !graphic->enabled()) continue;
            ctx.alpha = group.alpha;
            graphic->Draw(ctx);
        }
    }
    for (Transform* child : t.Children()) DrawNode(*child, ctx, group);
}

}  // namespace

void DrawCanvases(Batch2D& batch, int width, int height) {
    static std::vector<Canvas*> roots;
    Canvas::ForceUpdateCanvases();
    Canvas::GetRootCanvases(roots);
    UIDrawContext ctx{batch, width, height};
    // World-space canvases first: they belong to the scene, under the screen overlay.
    for (int pass = 0; pass < 2; ++pass) {
        for (Canvas* c : roots) {
            bool world = c->renderMode == RenderMode::WorldSpace;
            if (world != (pass == 0)) continue;
            ctx.camera = world ? c->eventCamera() : nullptr;
            // A null camera would make ToBatch treat world positions as screen pixels.
            if (world && !ctx.camera) continue;
            DrawNode(c->transform(), ctx, CanvasGroup::State{});
        }
    }
    FocusNavigator::DrawHighlight(batch, width, height);   // over everything
}

int InstallCanvasDrawing(int order) {
    Renderer* r = Renderer::Instance();
    // 0 means nothing was installed, and UninstallCanvasDrawing ignores it.
    if (!r) return 0;
    return r->AddOverlayDrawer(order, [](Batch2D& batch) {
        Renderer* rr = Renderer::Instance();
        if (rr) DrawCanvases(batch, rr->drawableWidth(), rr->drawableHeight());
    });
}

void UninstallCanvasDrawing(int id) {
    if (Renderer* r = Renderer::Instance(); r && id) r->RemoveOverlayDrawer(id);
}

}  // namespace engine
