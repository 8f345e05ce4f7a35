// Text layout with the shipped fonts: preferred sizes, wrapping, alignment inside the
// rectangle, simple rich text, and the drawing pass emitting quads where the layout says.
#include "engine/render/batch2d.h"
#include "engine/render/font.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing_support::UITest;

// Fixture for labels on the test canvas. Text keeps some settings as plain fields: where a test
// changes one that affects the layout after the text is set, it calls SetLayoutDirty so that the
// next query does not use the old layout.
class TextLayout : public UITest {
protected:
    // Made without an Image, so the label's glyphs are the only thing it draws and quads can be
    // counted exactly. The font size is written before SetText, so the text is laid out at that
    // size.
    Text* Label(std::string_view s, Vector2 size, int fontSize = 20) {
        auto* rt = Box("label", {0, 0}, size, nullptr, false);
        auto* t = rt->gameObject().AddComponent<Text>();
        t->fontSize = fontSize;
        t->SetText(s);
        return t;
    }
    // True when no edge of the inner rectangle sticks out by more than the slack, half a unit by
    // default.
    static bool Inside(const UIRect& outer, const UIRect& inner, float slack = 0.5f) {
        return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.width <= outer.x + outer.width + slack &&
               inner.y + inner.height <= outer.y + outer.height + slack;
    }
};

TEST_F(TextLayout, ShippedFontLoadsAndPreferredWidthGrowsWithText) {
    ASSERT_NE(Font::Load(Text::DEFAULT_FONT), nullptr);
    ASSERT_NE(Font::Load(Text::DEFAULT_BOLD_FONT), nullptr);
    auto* t = Label("1.5K", {400, 50});
    float w1 = t->preferredWidth();
    EXPECT_GT(w1, 20.0f);
    t->SetText("1.5K 1.5K");
    // Two copies and the space between them, so strictly more than twice the width.
    EXPECT_GT(t->preferredWidth(), 2 * w1);
    t->SetFontSize(40);
    // Doubling the size from 20 to 40 doubles a width that was already over 2 * w1. The unit taken
    // off leaves room for rounding.
    EXPECT_GT(t->preferredWidth(), 4 * w1 - 1.0f);
    t->SetText("");
    EXPECT_EQ(t->preferredWidth(), 0.0f);
    EXPECT_GT(t->preferredHeight(), 0.0f) << "an empty label still has a line";
}

TEST_F(TextLayout, GlyphsStayInsideTheRectangleForEveryAlignment) {
    auto* t = Label("LEVEL 12", {300, 120}, 30);
    UIRect rect = t->rectTransform()->rect();
    // Runs through the nine anchors by number, three across by three down.
    for (int a = 0; a < 9; ++a) {
        t->SetAlignment(TextAnchor(a));
        UIRect g = t->glyphBounds();
        // Empty bounds could pass the containment check without any glyph having been placed.
        ASSERT_GT(g.width, 0.0f);
        EXPECT_TRUE(Inside(rect, g)) << "alignment " << a << " glyphs " << g.x << "," << g.y << " " << g.width << "x" << g.height
                                     << " rect " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        Vector2 align = AlignmentOf(TextAnchor(a));
        // The free space falls on the side the alignment points away from.
        float leftGap = g.x - rect.x, rightGap = rect.x + rect.width - (g.x + g.width);
        // 0 is left, 1 is right and the rest is centre. Only the horizontal gaps are compared; the
        // vertical placement is covered by the containment check alone.
        if (align.x == 0) {
            EXPECT_LT(leftGap, rightGap);
        } else if (align.x == 1) {
            EXPECT_GT(leftGap, rightGap);
        } else {
            EXPECT_NEAR(leftGap, rightGap, 3.0f);
        }
    }
}

TEST_F(TextLayout, LongTextWrapsAtSpacesInsideTheWidth) {
    auto* t = Label("tap to collect the money", {120, 200});
    // The preferred width is that of the text on one line, whatever the rectangle. It has to
    // exceed 120, or nothing would need to wrap.
    float oneLine = t->preferredWidth();
    ASSERT_GT(oneLine, 120.0f);
    UIRect g = t->glyphBounds();
    EXPECT_LE(g.width, 120.5f);
    EXPECT_GT(t->preferredHeight(), 2.5f * 20.0f) << "several lines";
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    t->SetLayoutDirty();
    EXPECT_NEAR(t->glyphBounds().width, oneLine, oneLine * 0.1f);
    // At size 20 the limit of 40 leaves room for one line only, against more than 50 when wrapped.
    EXPECT_LT(t->preferredHeight(), 2.0f * 20.0f);
}

TEST_F(TextLayout, RichTextTagsStyleRunsAndUnknownTagsShowAsWritten) {
    auto* plain = Label("Money", {400, 50});
    auto* bold = Label("<b>Money</b>", {400, 50});
    // Both labels get the same regular font, so the difference in width can come only from the
    // tag.
    plain->font = Text::DEFAULT_FONT;
    plain->SetLayoutDirty();
    bold->font = Text::DEFAULT_FONT;
    bold->SetLayoutDirty();
    EXPECT_GT(bold->preferredWidth(), plain->preferredWidth()) << "bold face is wider";
    EXPECT_EQ(bold->glyphs().size(), plain->glyphs().size()) << "tags draw nothing";

    auto* sized = Label("a<size=40>b</size>c", {400, 80});
    const auto& g = sized->glyphs();
    ASSERT_EQ(g.size(), 3u);
    // The middle letter is set at 40 between neighbours at 20, so it must be clearly taller.
    EXPECT_GT(g[1].max.y - g[1].min.y, 1.5f * (g[0].max.y - g[0].min.y));
    // The outer letters share a lower edge: the larger one between them does not shift the line,
    // and the closing tag brings the old size back.
    EXPECT_NEAR(g[0].min.y, g[2].min.y, 0.01f);

    auto* coloured = Label("x<color=#ff000080>y</color>z", {400, 50});
    const auto& c = coloured->glyphs();
    ASSERT_EQ(c.size(), 3u);
    // Only the glyph inside the tag carries a colour of its own. The last two hex digits are
    // alpha: 80 is 128 of 255.
    EXPECT_FALSE(c[0].tinted);
    EXPECT_TRUE(c[1].tinted);
    EXPECT_NEAR(c[1].color.r, 1.0f, 1e-3f);
    EXPECT_NEAR(c[1].color.a, 128.0f / 255.0f, 1e-3f);

    // Unknown, malformed or unmatched closing tags count character by character: "<blink>a" gives
    // 7 + 1 = 8. Spaces make no glyph, so "a < b" gives 3, and a known tag left open still works,
    // so "<b>a" gives 1.
    struct Case {
        const char* text;
        size_t glyphs;
    } literal[] = {
        {"<blink>a", 8}, {"a</b>", 5}, {"<size=x>a", 9}, {"<color=#12>a", 12}, {"a < b", 3}, {"<b>a", 1},
    };
    for (const Case& k : literal) {
        auto* l = Label(k.text, {1000, 50});
        EXPECT_EQ(l->glyphs().size(), k.glyphs) << k.text;
    }
    auto* off = Label("<b>a</b>", {400, 50});
    off->supportRichText = false;
    off->SetLayoutDirty();
    // With rich text off the tags are ordinary characters: 3 + 1 + 4.
    EXPECT_EQ(off->glyphs().size(), 8u);
}

TEST_F(TextLayout, DrawPassEmitsTextQuadsInsideTheRectOnScreen) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {500, 250};   // scale 2
    auto* t = Label("PORTIVO", {200, 40}, 24);
    t->rectTransform()->SetAnchoredPosition({-100, 50});
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->color = Color(1, 0, 0, 1);

    Batch2D batch;
    DrawCanvases(batch, Screen::width, Screen::height);
    // One quad for each letter of the word. Neither the canvas nor the label has an Image that
    // would add to the count.
    EXPECT_EQ(batch.quadCount(), 7);
    batch.Clear();

    // Hidden through a transparent group: nothing drawn.
    auto* group = t->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0;
    DrawCanvases(batch, Screen::width, Screen::height);
    EXPECT_EQ(batch.quadCount(), 0);
    batch.Clear();
    group->alpha = 1;

    // Screen rectangle of the label: centre (500 - 200, 250 + 100), 400 × 80 pixels.
    Vector3 corners[4];
    t->rectTransform()->GetWorldCorners(corners);
    // Half of the 400 pixel width to the left of centre 300 is 100; half of the 80 pixel height
    // above centre 350 is 390.
    EXPECT_NEAR(corners[0].x, 100.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 390.0f, 1e-3f);
    UIRect g = t->glyphBounds();
    // Glyph bounds are in the label's own units. TransformPoint takes them to screen pixels, with
    // the canvas scale of 2 included, so they can be compared with the world corners.
    Vector3 lo = t->transform().TransformPoint({g.x, g.y, 0}), hi = t->transform().TransformPoint({g.x + g.width, g.y + g.height, 0});
    EXPECT_GE(lo.x, corners[0].x);
    EXPECT_LE(hi.x, corners[2].x);
    EXPECT_GE(lo.y, corners[0].y);
    EXPECT_LE(hi.y, corners[2].y);
}

}  // namespace
}  // namespace engine
