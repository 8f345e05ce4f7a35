/*
 * Turns a group's rectangle and its children's sizes into anchors, positions and sizes for those
 * children, as a row, a column or a grid. The row and column groups first walk the children with
 * ChildrenLength to measure the whole block, align that block inside the padding, then walk them
 * again and hand each top-left corner to Place. Place stores its result through SetLayoutDriven,
 * which moves nothing yet, so ApplySelf or ApplyTree has to run on the children afterwards.
 * Coordinates are local to the group, with y pointing up.
 */
#include "engine/ui/layout_group.h"

#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Relies on the anchors being numbered row by row, three to a row, top row first. Value 5 gives
// column 2 and row 1, so (1, 0.5); y is flipped because row 0 is the top.
Vector2 AlignmentOf(TextAnchor a) {
    int i = static_cast<int>(a);
    int col = i % 3, row = i / 3;
    return Vector2(float(col) * 0.5f, 1.0f - float(row) * 0.5f);
}

void RectOffset::Reflect(TypeBuilder<RectOffset>& t) {
    t.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
}

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight);
}

// Each source overwrites the one before it, and the LayoutElement does so per axis: a text of 80 x
// 20 with preferredWidth 120 and preferredHeight -1 gives 120 x 20. Disabled components are passed
// over.
Vector2 LayoutGroup::PreferredSize(RectTransform& child) {
    Vector2 size = child.size();
    if (Text* text = child.gameObject().GetComponent<Text>(); text && text->enabled())
        size = Vector2(text->preferredWidth(), text->preferredHeight());
    if (const LayoutElement* e = child.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        // Zero counts as a set size; a negative value keeps what the text or the current size
        // gave.
        if (e->preferredWidth >= 0) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0) size.y = e->preferredHeight;
    }
    return size;
}

// Leaves out spacing and padding, which the callers add from COUNT. COUNT is reset here, so its
// value on entry doesn't matter.
float LayoutGroup::ChildrenLength(int axis, bool controlled, int& count) const {
    float total = 0;
    count = 0;
    ForEachChild([&](RectTransform& c) {
        total += controlled ? PreferredSize(c)[axis] : c.size()[axis];
        ++count;
    });
    return total;
}

namespace {

// Places CHILD with its top-left corner at TOPLEFT (parent-local) and the given size, anchored
// to the parent's top-left corner.
void Place(RectTransform& child, const UIRect& parent, Vector2 topLeft, Vector2 size) {
    // Example: a 200 x 100 parent with a centred pivot has its top-left corner at (-100, 50). A 40
    // x 20 child with a centred pivot placed there gets its pivot at (-80, 40), so an anchored
    // position of (20, -10).
    Vector2 piv = child.pivot();
    Vector2 anchorRef(parent.x, parent.y + parent.height);
    Vector2 pivotPos(topLeft.x + piv.x * size.x, topLeft.y - (1.0f - piv.y) * size.y);
    // With both anchors on one point the parent's size drops out of the child's size, so the size
    // delta is the size itself.
    child.SetLayoutDriven(Vector2(0.0f, 1.0f), pivotPos - anchorRef, size);
}

}  // namespace

// ---- horizontal ----

void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Field("padding", &HorizontalLayoutGroup::padding)
        .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
        .Field("spacing", &HorizontalLayoutGroup::spacing)
        .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth)
        .Field("reverseArrangement", &HorizontalLayoutGroup::reverseArrangement);
}

// Children of 50 and 30 with spacing 10 and padding 5 on both sides need 100. The max keeps an
// empty group at its padding instead of subtracting a spacing.
float HorizontalLayoutGroup::PreferredWidth() const {
    int n = 0;
    const float total = padding.left + padding.right + ChildrenLength(0, childControlWidth, n);
    return total + spacing * float(std::max(0, n - 1));
}

// Measures in one pass and places in a second; both must use the same width rule per child, or the
// alignment offset no longer fits the row.
void HorizontalLayoutGroup::Arrange() {
    RectTransform* self = gameObject().GetComponent<RectTransform>();
    if (!self) return;
    UIRect r = self->rect();
    float innerW = r.width - padding.left - padding.right;
    float innerH = r.height - padding.top - padding.bottom;
    int n = 0;
    float total = ChildrenLength(0, childControlWidth, n);
    // Also guards the division by n below.
    if (n == 0) return;
    total += spacing * float(n - 1);
    float extra = 0;
    // Inner width 300 with children of 100 and 50 and spacing 10: total is 160, so each child
    // gains 70 and they become 170 and 120. Setting total to innerW then makes the alignment
    // offset zero. Children are not shrunk when the row is too long.
    if (childControlWidth && childForceExpandWidth && total < innerW) {
        extra = (innerW - total) / float(n);
        total = innerW;
    }
    Vector2 align = AlignmentOf(childAlignment);
    // When the row is longer than the inner width the offset is zero or negative: left alignment
    // spills to the right, right alignment to the left, centre to both sides.
    float x = r.x + padding.left + (innerW - total) * align.x;
    float top = r.y + r.height - padding.top;
    // Reverse order walks the same children from the right end.
    float cursor = reverseArrangement ? x + total : x;
    // The cursor is the left edge of the next child, or its right edge in reverse order, where the
    // width is subtracted before placing.
    ForEachChild([&](RectTransform& c) {
        // Extra stays 0 unless widths are controlled, so uncontrolled children keep their size.
        float w = (childControlWidth ? PreferredSize(c).x : c.size().x) + extra;
        float h = childControlHeight ? innerH : c.size().y;
        // The child's top edge: alignment 1 keeps it at the top, 0.5 lowers it by half the spare
        // height, 0 by all of it.
        float y = top - (innerH - h) * (1.0f - align.y);
        float left = reverseArrangement ? cursor - w : cursor;
        Place(c, r, Vector2(left, y), Vector2(w, h));
        cursor = reverseArrangement ? left - spacing : cursor + w + spacing;
    });
}

// ---- vertical ----

void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Field("padding", &VerticalLayoutGroup::padding)
        .Field("childAlignment", &VerticalLayoutGroup::childAlignment)
        .Field("spacing", &VerticalLayoutGroup::spacing)
        .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &VerticalLayoutGroup::childControlHeight)
        .Field("childForceExpandHeight", &VerticalLayoutGroup::childForceExpandHeight)
        .Field("reverseArrangement", &VerticalLayoutGroup::reverseArrangement);
}

float VerticalLayoutGroup::PreferredHeight() const {
    int n = 0;
    const float total = padding.top + padding.bottom + ChildrenLength(1, childControlHeight, n);
    return total + spacing * float(std::max(0, n - 1));
}

// The horizontal algorithm turned onto y: since y points up, walking down the column subtracts
// from the cursor.
void VerticalLayoutGroup::Arrange() {
    RectTransform* self = gameObject().GetComponent<RectTransform>();
    if (!self) return;
    UIRect r = self->rect();
    float innerW = r.width - padding.left - padding.right;
    float innerH = r.height - padding.top - padding.bottom;
    int n = 0;
    float total = ChildrenLength(1, childControlHeight, n);
    if (n == 0) return;
    total += spacing * float(n - 1);
    float extra = 0;
    if (childControlHeight && childForceExpandHeight && total < innerH) {
        extra = (innerH - total) / float(n);
        total = innerH;
    }
    Vector2 align = AlignmentOf(childAlignment);
    // The top edge of the whole column, lowered by the share of spare height that the alignment
    // leaves above it.
    float top = r.y + r.height - padding.top - (innerH - total) * (1.0f - align.y);
    float left = r.x + padding.left;
    // Reverse order starts at the column's bottom edge and climbs. The cursor is then the next
    // child's bottom edge, so h is added to get the top edge Place expects.
    float cursor = reverseArrangement ? top - total : top;
    ForEachChild([&](RectTransform& c) {
        float h = (childControlHeight ? PreferredSize(c).y : c.size().y) + extra;
        float w = childControlWidth ? innerW : c.size().x;
        float x = left + (innerW - w) * align.x;
        float y = reverseArrangement ? cursor + h : cursor;
        Place(c, r, Vector2(x, y), Vector2(w, h));
        cursor = reverseArrangement ? y + spacing : cursor - h - spacing;
    });
}

// ---- grid ----

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Field("padding", &GridLayoutGroup::padding)
        .Field("childAlignment", &GridLayoutGroup::childAlignment)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

// May return more columns than COUNT when the column count is fixed; Arrange caps that itself.
int GridLayoutGroup::ColumnCount(int count) const {
    if (count <= 0) return 1;
    // Keeps the row division below away from zero or negative counts.
    int k = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::FixedColumnCount: return k;
        // Rounds up so that the rows never exceed k: 7 children in 3 rows need 3 columns.
        case GridConstraint::FixedRowCount: return std::max(1, (count + k - 1) / k);
        case GridConstraint::Flexible: break;
    }
    RectTransform* self = gameObject().GetComponent<RectTransform>();
    float innerW = self ? self->rect().width - padding.left - padding.right : 0.0f;
    float step = cellSize.x + spacing.x;
    // N columns have N - 1 gaps, so one spacing is added to the width before dividing: 320 wide
    // with cells of 100 and spacing 10 gives 330 / 110 = 3. The small term stops float rounding
    // from losing a column that fits exactly. A step that isn't positive puts all children in one
    // row.
    int cols = step > 0 ? int(std::floor((innerW + spacing.x) / step + 0.001f)) : count;
    // Gives one column even when the rectangle is narrower than a cell.
    return std::clamp(cols, 1, count);
}

// Cells have a fixed size, so the first pass only counts the children. The block is aligned as a
// whole, and a partly filled last row still starts at its left edge.
void GridLayoutGroup::Arrange() {
    RectTransform* self = gameObject().GetComponent<RectTransform>();
    if (!self) return;
    int n = 0;
    ForEachChild([&](RectTransform&) { ++n; });
    if (n == 0) return;
    UIRect r = self->rect();
    // Without the cap, 2 children under a fixed count of 5 would be aligned as a block five
    // columns wide.
    int cols = std::min(ColumnCount(n), n);
    int rows = (n + cols - 1) / cols;
    float blockW = float(cols) * cellSize.x + float(cols - 1) * spacing.x;
    float blockH = float(rows) * cellSize.y + float(rows - 1) * spacing.y;
    float innerW = r.width - padding.left - padding.right;
    float innerH = r.height - padding.top - padding.bottom;
    Vector2 align = AlignmentOf(childAlignment);
    float left = r.x + padding.left + (innerW - blockW) * align.x;
    float top = r.y + r.height - padding.top - (innerH - blockH) * (1.0f - align.y);
    int i = 0;
    ForEachChild([&](RectTransform& c) {
        // With 3 columns, child 4 lands in column 1 of row 1, both counted from zero.
        int col = i % cols, row = i / cols;
        Place(c, r, Vector2(left + float(col) * (cellSize.x + spacing.x), top - float(row) * (cellSize.y + spacing.y)), cellSize);
        ++i;
    });
}

}  // namespace engine
