/*
 * Computes a rectangle's size and local position from its parent's cached size and pivot, and
 * keeps the size in cachedSize for its children and for rect(). Setters store a value and then
 * call ApplySelf or ApplyTree; SetLayoutDriven only stores, so one of the two must follow it.
 * Parents have to be applied before children.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::aMin)
        .Field("anchorMax", &RectTransform::aMax)
        .Field("pivot", &RectTransform::piv)
        .Field("anchoredPosition", &RectTransform::aPos)
        .Field("sizeDelta", &RectTransform::sDelta);
}

void RectTransform::Awake() { ApplyTree(); }

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

void RectTransform::SetAnchorMin(Vector2 v) {
    aMin = v;
    ApplyTree();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    aMax = v;
    ApplyTree();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    aMin = min;
    aMax = max;
    ApplyTree();
}
void RectTransform::SetPivot(Vector2 v) {
    piv = v;
    ApplyTree();
}
// The position affects neither size nor pivot, so the children's layout stays valid and only this
// object is applied.
void RectTransform::SetAnchoredPosition(Vector2 v) {
    aPos = v;
    ApplySelf();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sDelta = v;
    ApplyTree();
}
// Solves ApplySelf's size formula for the delta: anchors 0 to 1 in a 400 wide parent with 300
// asked for give -100. A root counts the parent as zero, so the delta is the size.
void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
    RectTransform* p = parentRect();
    Vector2 psize = p && !drivenByCanvas ? p->cachedSize : Vector2(0.0f);
    sDelta = size - (aMax - aMin) * psize;
    ApplyTree();
}

void RectTransform::SetLayoutDriven(Vector2 anchor, Vector2 anchoredPosition, Vector2 size) {
    aMin = aMax = anchor;
    aPos = anchoredPosition;
    sDelta = size;
}

// The pivot is the local origin: 100 x 40 with pivot 0.5 starts at (-50, -20).
UIRect RectTransform::rect() const {
    return UIRect{-piv.x * cachedSize.x, -piv.y * cachedSize.y, cachedSize.x, cachedSize.y};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    UIRect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint(Vector3(r.x, r.y, 0));
    out[1] = t.TransformPoint(Vector3(r.x, r.y + r.height, 0));
    out[2] = t.TransformPoint(Vector3(r.x + r.width, r.y + r.height, 0));
    out[3] = t.TransformPoint(Vector3(r.x + r.width, r.y, 0));
}

void RectTransform::ApplySelf() {
    RectTransform* p = drivenByCanvas ? nullptr : parentRect();
    if (!p) {
        // A root (canvas or world-space rectangle) keeps the pose it was given.
        cachedSize = sDelta;
        return;
    }
    Vector2 psize = p->cachedSize;
    Vector2 ppivot = p->piv;
    Vector2 pmin = -ppivot * psize;
    cachedSize = (aMax - aMin) * psize + sDelta;
    // The anchored position places the pivot relative to the anchors' reference point.
    Vector2 ref = pmin + psize * (aMin + (aMax - aMin) * piv);
    Vector2 local = ref + aPos;
    Transform& t = transform();
    Vector3 lp = t.localPosition();
    // Writes only on a change, and keeps z as it was.
    if (lp.x != local.x || lp.y != local.y) t.SetLocalPosition(Vector3(local.x, local.y, lp.z));
}

// Children read this cachedSize, so it comes first. The walk stops at a child without a
// RectTransform.
void RectTransform::ApplyTree() {
    ApplySelf();
    for (Transform* c : transform().Children())
        if (RectTransform* r = c->gameObject().GetComponent<RectTransform>()) r->ApplyTree();
}

}  // namespace engine
