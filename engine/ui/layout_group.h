#pragma once
// Layout groups place their active children each frame (in the canvas's layout pass):
// the children's anchors, positions and, where the group controls them, sizes are set.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/text_anchor.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// 0, 0.5 or 1 along x (left to right) and y (bottom to top) for an anchor.
Vector2 AlignmentOf(TextAnchor a);

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Reflect(TypeBuilder<RectOffset>& t);
};

// Per-child settings for layout groups: preferred sizes (negative = not set) and opting out.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    static void Reflect(TypeBuilder<LayoutElement>& t);
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void Arrange() = 0;
    // Children that take part: active, with a RectTransform. Calls F(RectTransform&) in order.
    template <class F>
    void ForEachChild(F&& f) const;
    // A child's preferred size: its LayoutElement's values where set, else its text's preferred
    // width and height when it has a text, else its current size.
    static Vector2 PreferredSize(RectTransform& child);
    // The children's sizes along AXIS (0: x, 1: y) added up, preferred sizes when CONTROLLED;
    // COUNT is how many children there are.
    float ChildrenLength(int axis, bool controlled, int& count) const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;     // width = preferred width
    bool childControlHeight = false;    // height = the group's inner height
    bool childForceExpandWidth = false; // spare width shared out (when widths are controlled)
    bool reverseArrangement = false;

    void Arrange() override;
    // Total width the children need (padding included): what a fitter would size the group to.
    float PreferredWidth() const;
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t);
};

// Children top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;      // width = the group's inner width
    bool childControlHeight = false;     // height = preferred height
    bool childForceExpandHeight = false; // spare height shared out (when heights are controlled)
    bool reverseArrangement = false;

    void Arrange() override;
    float PreferredHeight() const;
    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t);
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
template <>
struct EnumTraits<GridConstraint> {
    static constexpr std::string_view names[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
};

// Cells of cellSize, filled left to right, then top to bottom.
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void Arrange() override;
    // Columns used for COUNT children in the current rectangle.
    int ColumnCount(int count) const;
    static void Reflect(TypeBuilder<GridLayoutGroup>& t);
};

template <class F>
void LayoutGroup::ForEachChild(F&& f) const {
    for (Transform* c : transform().Children()) {
        GameObject& g = c->gameObject();
        if (!g.activeSelf()) continue;
        if (const LayoutElement* e = g.GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
        if (RectTransform* r = g.GetComponent<RectTransform>()) f(*r);
    }
}

}  // namespace engine
