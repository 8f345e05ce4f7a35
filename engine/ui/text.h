#pragma once
// A UI label: TrueType text through the renderer's signed-distance fonts, aligned in its
// rectangle, wrapped at word boundaries, with simple rich text:
//   <b>bold</b>  <i>italic</i>  <size=40>big</size>  <color=#ff8800>orange</color> (or a colour name)
// Tags nest; anything that is not a well-formed tag is shown as written.
// Layout is cached and only redone when the text, style or rectangle size changes.

#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Font;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
template <>
struct EnumTraits<FontStyle> {
    static constexpr std::string_view names[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
};
enum class HorizontalWrapMode { Wrap, Overflow };
template <>
struct EnumTraits<HorizontalWrapMode> {
    static constexpr std::string_view names[] = {"Wrap", "Overflow"};
};

class Text : public Graphic {
public:
    static constexpr const char* DEFAULT_FONT = "fonts/DejaVuSans.ttf";
    static constexpr const char* DEFAULT_BOLD_FONT = "fonts/DejaVuSans-Bold.ttf";

    std::string font = DEFAULT_BOLD_FONT;      // path under assets/
    std::string boldFont = DEFAULT_BOLD_FONT;  // used for <b> and FontStyle::Bold
    int fontSize = 14;                         // canvas units (the em height)
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Shrinks the shown text (down to minFontSize) when it is too big for its rectangle, so a
    // longer language still fits; the preferred sizes stay those of the text at fontSize.
    bool bestFit = false;
    int minFontSize = 10;
    // A rim drawn under every glyph so the label reads over the 3D view; off while its alpha
    // or width is 0. Width in ems (up to about 0.12).
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;

    // The shown text; with a text key, the string tables' wording of it.
    std::string textKey;

    const std::string& text() const {
        SyncKey();
        return content;
    }
    // Shows VALUE as written (and forgets any text key).
    void SetText(std::string_view value);
    // Shows the string tables' text for KEY, following language changes.
    void SetTextKey(std::string_view key);
    void SetFontSize(int size);
    void SetAlignment(TextAnchor a);
    // Call after changing a public style field directly.
    void SetLayoutDirty();

    // Width of the widest line without wrapping, and the height of the wrapped text.
    float preferredWidth() const;
    float preferredHeight() const;

    // One laid-out glyph, in the rectangle's local space (relative to the pivot, y up).
    struct GlyphBox {
        Vector2 min, max;
        Vector2 uvMin, uvMax;
        Color color;  // tag colour, when tinted
        bool tinted;  // false: drawn in the text's own colour
        float skew;   // italic slant: x offset of the top edge, in local units
        float inset;  // the distance field's margin around the ink, in local units
        const Font* font;
    };
    // The glyphs as laid out for the current rectangle.
    const std::vector<GlyphBox>& glyphs() const;
    // Bounding box of the ink of the laid-out glyphs (local; the quads reach a little further
    // for the distance field's margin); empty when there are none.
    UIRect glyphBounds() const;

    void Draw(UIDrawContext& ctx) const override;
    void Awake() override;
    static void Reflect(TypeBuilder<Text>& t);

private:
    friend class TextLayoutAccess;
    struct Style {
        const Font* font;
        float size;
        Color color;
        bool italic;
        bool tinted;  // colour from a tag (not multiplied by the text colour's rgb)
    };
    struct Char {
        uint32_t cp;
        int style;
    };
    struct Line {
        int begin, end;  // chars [begin, end)
        float width, height, ascent;
    };
    void Parse() const;
    void Layout(float maxWidth, bool emit, float& outWidth, float& outHeight) const;
    void EnsureLayout() const;
    void SyncKey() const;
    uint64_t AtlasGenerations() const;

    mutable std::string content;
    mutable uint32_t keyRevision = 0;
    mutable uint64_t laidOutAtlas = 0;   // the faces' atlas generations the glyph quads were made for
    mutable bool dirty = true;
    mutable bool parsed = false;
    mutable Vector2 laidOutSize{-1.0f};
    mutable std::vector<Style> styles;
    mutable std::vector<Char> chars;
    mutable std::vector<GlyphBox> boxes;
    mutable std::vector<Line> lines;
    mutable float cachedPreferredWidth = -1.0f;
    mutable std::string scratch;
    mutable std::shared_ptr<Font> regularFace, boldFace;
    mutable float layoutWidth = 0, layoutHeight = 0;
    mutable float fitScale = 1.0f;
};

}  // namespace engine
