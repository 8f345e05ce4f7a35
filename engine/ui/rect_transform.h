#pragma once
// The 2D layout of a UI object: anchors in the parent's rectangle, a pivot, an anchored position
// and a size delta. It drives the object's Transform (local x and y), so world positions,
// rotation and scale work as for any object. For a screen-space canvas the canvas's world
// space is the screen in pixels (origin bottom-left, y up), so a UI element's world position
// is its screen point.
//
// Setters apply at once: position changes move this object, size, anchor and pivot changes
// also re-lay the children. The canvas re-lays every frame as well (for reparenting and
// layout groups).

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return aMin; }
    Vector2 anchorMax() const { return aMax; }
    Vector2 pivot() const { return piv; }
    Vector2 anchoredPosition() const { return aPos; }
    Vector2 sizeDelta() const { return sDelta; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Width and height of the rectangle, whatever the anchors (keeps the anchors).
    void SetSizeWithCurrentAnchors(Vector2 size);

    // Sets what a layout group drives, without re-laying (the canvas pass does that next).
    void SetLayoutDriven(Vector2 anchor, Vector2 anchoredPosition, Vector2 sizeDelta);

    // The rectangle in local space, relative to the pivot.
    UIRect rect() const;
    Vector2 size() const { return cachedSize; }
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // The rectangle's RectTransform parent, or null.
    RectTransform* parentRect() const;

    // Recomputes this object's size and local position from its parent (no children).
    void ApplySelf();
    // ApplySelf on this object and on its whole subtree, parents first.
    void ApplyTree();

    // A root canvas sets its rectangle directly: size = sizeDelta, position left alone (as for
    // any rectangle without a rectangle parent).
    bool drivenByCanvas = false;

    void Awake() override;
    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    Vector2 aMin{0.5f}, aMax{0.5f}, piv{0.5f}, aPos{0.0f}, sDelta{100.0f};
    Vector2 cachedSize{100.0f};
};

}  // namespace engine
