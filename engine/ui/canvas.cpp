/*
 * Keeps the enabled canvases in one shared list and lays out their UI trees from the root down. A
 * layout pass gathers the active root canvases by sorting order, fits each screen-space root to
 * the screen using its scaler's factor, then walks the subtree applying rectangles and layout
 * groups. Nested canvases defer to their outermost canvas for scale, render mode and event camera.
 * Group state is not cached: it is combined along the parent chain on each request.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> list;
    return list;
}

// Works from parent to child: a node's own rectangle is applied first, then its layout group
// arranges from it, and the children are visited last, so they pick up what the group set. An
// inactive object ends the walk for its whole subtree.
void LayoutNode(Transform& t) {
    GameObject& g = t.gameObject();
    if (!g.activeInHierarchy()) return;
    if (RectTransform* rt = g.GetComponent<RectTransform>()) rt->ApplySelf();
    if (LayoutGroup* lg = g.GetComponent<LayoutGroup>(); lg && lg->isActiveAndEnabled()) lg->Arrange();
    for (Transform* c : t.Children()) LayoutNode(*c);
}

}  // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode).Field("sortingOrder", &Canvas::sortingOrder).Field("worldCamera", &Canvas::worldCamera);
}

void Canvas::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    EnabledCanvases().push_back(this);
    if (isRootCanvas()) UpdateLayout();
}

// Takes the canvas out of the shared list so no dangling pointer stays there; this does nothing if
// it was already removed.
Canvas::~Canvas() { OnDisable(); }

void Canvas::OnDisable() {
    auto& v = EnabledCanvases();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Climbs to the very top instead of stopping at the first canvas found, and counts disabled
// canvases too.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (Canvas* c = p->gameObject().GetComponent<Canvas>()) root = c;
    return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    return root->renderMode == RenderMode::WorldSpace ? 1.0f : root->rootScale;
}

RectTransform* Canvas::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Camera* Canvas::eventCamera() const {
    Canvas* root = rootCanvas();
    if (root->renderMode != RenderMode::WorldSpace) return nullptr;
    if (Camera* c = root->worldCamera.Get()) return c;
    return Camera::main();
}

void Canvas::UpdateLayout() {
    if (!isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    rt->drivenByCanvas = true;
    if (renderMode != RenderMode::WorldSpace) {
        int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
        const CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
        float s = scaler && scaler->enabled() ? scaler->ComputeScaleFactor(w, h) : 1.0f;
        // Written as a negated comparison so that NaN is caught as well as zero and negatives; the
        // size below is divided by this factor.
        if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
        rootScale = s;
        Vector2 size(float(w) / s, float(h) / s);
        if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
        Transform& t = transform();
        Vector2 piv = rt->pivot();
        // Puts the rectangle's bottom-left corner at the origin whatever the pivot: with a pivot
        // of 0.5, 0.5 on a 1920 x 1080 screen the position is 960, 540.
        t.SetLocalPosition(Vector3(piv.x * float(w), piv.y * float(h), 0.0f));
        t.SetLocalRotation(math::Identity());
        t.SetLocalScale(Vector3(s, s, s));
    }
    // World-space canvases get here too, keeping their own size and transform.
    LayoutNode(transform());
}

void Canvas::ForceUpdateCanvases() {
    // Copy: laying out never enables canvases, but stay safe against it.
    static std::vector<Canvas*> roots;
    GetRootCanvases(roots);
    for (Canvas* c : roots) c->UpdateLayout();
}

void Canvas::GetRootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : EnabledCanvases())
        if (c->isRootCanvas() && c->gameObject().activeInHierarchy()) out.push_back(c);
    // Insertion sort: stable, in place (std::stable_sort would allocate every frame), and the
    // list is a handful of canvases.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1]->sortingOrder > out[j]->sortingOrder; --j) std::swap(out[j - 1], out[j]);
}

// ---- scaler ----

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("followOrientation", &CanvasScaler::followOrientation);
}

float CanvasScaler::ComputeScaleFactor(int width, int height) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor * Screen::uiScale;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || width <= 0 || height <= 0) return 1.0f;
    // Blend in log space so that halving one side and doubling the other cancel out.
    float refX = referenceResolution.x, refY = referenceResolution.y;
    // A square reference is left out because its shape is 0, which the next step divides by.
    if (followOrientation && refX != refY) {
        // How far the screen is turned from the reference's shape: 0 at square, 1 at the
        // reference's own shape turned (and beyond), in log space.
        const float shape = std::log2(refX / refY);
        const float turned = std::clamp(-std::log2(float(width) / float(height)) / shape, 0.0f, 1.0f);
        if (turned > 0.0f) {
            // The two factors are reciprocal, so the reference keeps its area. For a 1600 x 800
            // reference, shape is 1; an 800 x 1600 screen gives turned = 1 and a reference of 800
            // x 1600.
            refX = referenceResolution.x * std::exp2(-shape * turned);
            refY = referenceResolution.y * std::exp2(shape * turned);
        }
    }
    float logW = std::log2(float(width) / refX);
    float logH = std::log2(float(height) / refY);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // The screen's size already gives the pixel density; the player's --ui-scale comes on top.
    const float user = Screen::userUIScale > 0.0f ? Screen::userUIScale : 1.0f;
    // With a 800 x 600 reference, a 1600 x 300 screen and a match of 0.5, the logs are 1 and -1,
    // they blend to 0 and the scale is 1 before the user's factor.
    return std::exp2(logW + (logH - logW) * m) * user;
}

// ---- group ----

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::State CanvasGroup::Combine(State parent, const CanvasGroup* group) {
    // A disabled group counts as absent, so its ignoreParentGroups has no effect either.
    if (!group || !group->enabled()) return parent;
    State s = group->ignoreParentGroups ? State{} : parent;
    s.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    s.interactable = s.interactable && group->interactable;
    s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
    return s;
}

CanvasGroup::State CanvasGroup::Resolve(const GameObject& object) {
    // Collect bottom-up, apply top-down; depth is small, no allocation.
    const Transform* chain[64];
    int n = 0;
    for (const Transform* t = &object.transform(); t && n < 64; t = t->parent()) chain[n++] = t;
    State s;
    // Runs from the topmost ancestor down so that a group ignoring its parents discards only what
    // lies above it. Two nested groups of alpha 0.5 give 0.25.
    for (int i = n - 1; i >= 0; --i) s = Combine(s, chain[i]->gameObject().GetComponent<CanvasGroup>());
    return s;
}

}  // namespace engine
