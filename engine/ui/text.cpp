/*
 * Turns a label's string into positioned glyph quads and draws them. Parse reads the rich-text
 * tags and leaves a list of characters with style indices, Layout breaks that list into lines and
 * places the glyphs, and Draw sends the quads out. The work is lazy: setters mark caches stale,
 * and the getters and Draw rerun the stages that need it, which is why const methods write mutable
 * members. The parsed flag guards the character list, while dirty, the rectangle size and the
 * atlas generations guard the quads.
 */
#include "engine/ui/text.h"

#include "engine/core/text_keys.h"
#include "engine/render/batch2d.h"
#include "engine/render/font.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace engine {
namespace {

// Accepts #rrggbb or #rrggbbaa; without the last pair alpha stays 255. #ff8800 gives 255, 136, 0,
// 255, roughly (1, 0.53, 0, 1). out is written only on success, so ParseColorValue can go on to
// try names.
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.empty() || s[0] != '#') return false;
    s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        auto r = std::from_chars(s.data() + 2 * i, s.data() + 2 * i + 2, v[i], 16);
        // from_chars stops without an error at the first non-hex character after a digit, so the
        // end check is what rejects a pair such as "1g".
        if (r.ec != std::errc() || r.ptr != s.data() + 2 * i + 2) return false;
    }
    out = Color(float(v[0]) / 255.0f, float(v[1]) / 255.0f, float(v[2]) / 255.0f, float(v[3]) / 255.0f);
    return true;
}

bool ParseColorValue(std::string_view s, Color& out) {
    // Strips one pair of matching quotes, so a quoted and a bare colour name mean the same. The
    // length test keeps a lone quote from counting as both ends.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    if (ParseHexColor(s, out)) return true;
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {
        {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},         {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},      {"orange", {1, 0.65f, 0, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},
    };
    for (const auto& n : names)
        if (s == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Layout uses this to rebuild the string it hands to the font. Continuation bytes carry six bits
// each: U+00E9 becomes C3 A9, since 0xE9 >> 6 is 3 and its low six bits are 0x29.
void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Inherit<Graphic>()
        .Field("text", &Text::content)
        .Field("textKey", &Text::textKey)
        .Field("font", &Text::font)
        .Field("boldFont", &Text::boldFont)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("bestFit", &Text::bestFit)
        .Field("minFontSize", &Text::minFontSize);
}

void Text::Awake() {
    dirty = true;
    parsed = false;
    Parse();   // loads (and bakes) the faces now, while the scene loads, not in a frame
}

void Text::SetText(std::string_view value) {
    // Cleared before the equality test: even when the words match, a key left in place could
    // replace them at the next language change.
    textKey.clear();
    if (content == value) return;
    content.assign(value);
    dirty = true;
    parsed = false;
}

void Text::SetTextKey(std::string_view key) {
    if (textKey == key) return;
    textKey.assign(key);
    keyRevision = 0;
    SyncKey();
}

void Text::SyncKey() const {
    if (textKey.empty() || keyRevision == TextKeys::Revision()) return;
    // Stored before the lookup, so a key without wording is tried once per revision and not on
    // every call; the old content then stays.
    keyRevision = TextKeys::Revision();
    std::optional<std::string> wording = TextKeys::Resolve(textKey);
    if (!wording || *wording == content) return;
    content = std::move(*wording);
    dirty = true;
    parsed = false;
}

// The regular face fills the low 32 bits and the bold face the high 32, so a change in either
// alters the value. A missing face counts as 0.
uint64_t Text::AtlasGenerations() const {
    return (regularFace ? uint64_t(regularFace->generation()) : 0) | (boldFace ? uint64_t(boldFace->generation()) << 32 : 0);
}

void Text::SetFontSize(int size) {
    if (fontSize == size) return;
    fontSize = size;
    dirty = true;
    // The parsed styles hold the font size, so a new layout alone would keep the old one.
    parsed = false;
}

// Drops the faces too, so changed font paths are loaded again. Styles and glyph boxes keep raw
// pointers into those faces, so both flags must fall with them.
void Text::SetLayoutDirty() {
    dirty = true;
    parsed = false;
    regularFace.reset();
    boldFace.reset();
}

// Alignment only moves lines, so the parsed characters and styles stay valid.
void Text::SetAlignment(TextAnchor a) {
    alignment = a;
    dirty = true;
}

void Text::Parse() const {
    SyncKey();
    if (parsed) return;
    parsed = true;
    cachedPreferredWidth = -1.0f;
    if (!regularFace) regularFace = font.empty() ? Font::Default() : Font::Load(font);
    if (!boldFace) boldFace = boldFont.empty() ? regularFace : Font::Load(boldFont);
    // A bold face that did not load falls back to the regular one. That may be null as well, so
    // Layout tests each style's font.
    if (!boldFace) boldFace = regularFace;
    styles.clear();
    chars.clear();

    bool baseBold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool baseItalic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    int bold = 0, italic = 0;
    // Small fixed stacks: deeper nesting than this keeps the innermost values it has.
    float sizes[16];
    int sizeDepth = 0;
    Color colors[16];
    int colorDepth = 0;

    // Returns the index of the style in force, adding an entry only when it differs from the last
    // one. Neighbours with equal style thus share an index, which Layout needs to gather runs;
    // plain, bold, plain gives 0, 1, 2. tinted is compared too, because a white tag and untagged
    // text can hold the same colour.
    auto currentStyle = [&]() -> int {
        Style s{(baseBold || bold > 0) ? boldFace.get() : regularFace.get(),
                sizeDepth > 0 ? sizes[sizeDepth - 1] : float(fontSize),
                colorDepth > 0 ? colors[colorDepth - 1] : Color(1.0f),
                baseItalic || italic > 0,
                colorDepth > 0};
        if (!styles.empty()) {
            const Style& l = styles.back();
            if (l.font == s.font && l.size == s.size && l.color == s.color && l.italic == s.italic && l.tinted == s.tinted)
                return int(styles.size()) - 1;
        }
        styles.push_back(s);
        return int(styles.size()) - 1;
    };

    std::string_view s = content;
    for (size_t i = 0; i < s.size();) {
        if (supportRichText && s[i] == '<') {
            size_t close = s.find('>', i + 1);
            size_t nextOpen = s.find('<', i + 1);
            // A '<' opens a tag only if a '>' comes before the next '<'. In "1 < 2" followed by a
            // bold tag, the first '<' stays text and the tag still works.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                bool ok = true;
                if (tag == "b") ++bold;
                else if (tag == "/b") ok = bold > 0 && (--bold, true);
                else if (tag == "i") ++italic;
                else if (tag == "/i") ok = italic > 0 && (--italic, true);
                else if (tag == "/size") ok = sizeDepth > 0 && (--sizeDepth, true);
                else if (tag == "/color") ok = colorDepth > 0 && (--colorDepth, true);
                else if (tag.starts_with("size=")) {
                    std::string_view v = tag.substr(5);
                    float f = 0;
                    auto r = std::from_chars(v.data(), v.data() + v.size(), f);
                    // The whole value must be a number, so "40px" is refused. The bounds also
                    // reject NaN and infinity.
                    ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && f > 0 && f < 10000;
                    if (ok && sizeDepth < 16) sizes[sizeDepth++] = f;
                } else if (tag.starts_with("color=")) {
                    Color c;
                    ok = ParseColorValue(tag.substr(6), c);
                    if (ok && colorDepth < 16) colors[colorDepth++] = c;
                } else {
                    ok = false;
                }
                // An accepted tag is skipped whole. A refused one falls through: its '<' is added
                // as a character and the rest is read as text on later turns.
                if (ok) {
                    i = close + 1;
                    continue;
                }
            }
        }
        uint32_t cp = Font::NextCodepoint(s, i);
        chars.push_back(Char{cp, currentStyle()});
    }
    if (styles.empty()) currentStyle();   // an empty text still has a line height
}

// Breaks the parsed characters into lines and reports their size; a maxWidth of 0 turns wrapping
// off. With emit it also fills boxes for the current rectangle; without it boxes stay untouched,
// so preferredWidth can measure without disturbing the shown glyphs.
void Text::Layout(float maxWidth, bool emit, float& outWidth, float& outHeight) const {
    Parse();
    lines.clear();
    // Only the shown layout shrinks to fit; measures are of the text at its own size.
    const float fit = emit ? fitScale : 1.0f;
    // Parse leaves at least one style even for an empty text, so front() is valid.
    const Style& base = styles.front();
    auto advance = [&](const Char& c) {
        const Style& st = styles[size_t(c.style)];
        return st.font && c.cp != '\n' ? st.font->Advance(c.cp, (st.size * fit)) : 0.0f;
    };
    // Trailing spaces add no width, so centred and right-aligned lines are placed by their visible
    // end. A line without characters takes the first style's height, which keeps blank lines open.
    auto closeLine = [&](int begin, int end) {
        Line l{begin, end, 0, 0, 0};
        int trimmed = end;
        while (trimmed > begin && chars[size_t(trimmed - 1)].cp == ' ') --trimmed;
        for (int k = begin; k < trimmed; ++k) l.width += advance(chars[size_t(k)]);
        for (int k = begin; k < end; ++k) {
            const Style& st = styles[size_t(chars[size_t(k)].style)];
            if (!st.font) continue;
            l.height = std::max(l.height, st.font->LineHeight((st.size * fit)));
            l.ascent = std::max(l.ascent, st.font->Ascent((st.size * fit)));
        }
        if (l.height == 0 && base.font) {
            l.height = base.font->LineHeight((base.size * fit));
            l.ascent = base.font->Ascent((base.size * fit));
        }
        l.height *= lineSpacing;
        lines.push_back(l);
    };

    bool wrap = maxWidth > 0;
    int n = int(chars.size());
    int start = 0, lastSpace = -1;
    float x = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t cp = chars[size_t(i)].cp;
        if (cp == '\n') {
            closeLine(start, i);
            start = i + 1;
            lastSpace = -1;
            x = 0;
            continue;
        }
        float adv = advance(chars[size_t(i)]);
        // Spaces never cause a wrap; they hang past the edge. i > start leaves at least one
        // character on each wrapped line, however narrow the box.
        if (wrap && cp != ' ' && i > start && x + adv > maxWidth + 0.01f) {
            // With 10-unit characters and maxWidth 45, "aa bb" overflows at the last b (40 + 10).
            // Line [0, 2) closes, the space is dropped, and x restarts at 10 for the b already
            // passed. With no usable space the word itself is split.
            if (lastSpace > start) {
                closeLine(start, lastSpace);
                start = lastSpace + 1;
                x = 0;
                for (int k = start; k < i; ++k) x += advance(chars[size_t(k)]);
            } else {
                closeLine(start, i);
                start = i;
                x = 0;
            }
            lastSpace = -1;
        }
        x += adv;
        if (cp == ' ') lastSpace = i;
    }
    // Runs even when start equals n, so an empty text has one line and a trailing newline adds
    // one.
    closeLine(start, n);

    outWidth = 0;
    outHeight = 0;
    for (const Line& l : lines) {
        outWidth = std::max(outWidth, l.width);
        outHeight += l.height;
    }
    if (!emit) return;

    boxes.clear();
    RectTransform* rt = rectTransform();
    UIRect r = rt ? rt->rect() : UIRect{};
    Vector2 align = AlignmentOf(alignment);
    // Top of the first line, with y up. For a rectangle from -50 to 50 and text 20 high, align.y 1
    // gives 50, 0.5 gives 10, and 0 gives -30, which puts the text's bottom on -50.
    float lineTop = r.y + r.height - (r.height - outHeight) * (1.0f - align.y);
    for (const Line& l : lines) {
        float penX = r.x + (r.width - l.width) * align.x;
        int k = l.begin;
        while (k < l.end) {
            int style = chars[size_t(k)].style;
            scratch.clear();
            while (k < l.end && chars[size_t(k)].style == style) AppendUtf8(scratch, chars[size_t(k++)].cp);
            const Style& st = styles[size_t(style)];
            // k has already passed the run, so skipping it cannot stall the loop.
            if (!st.font) continue;
            float drop = l.ascent - st.font->Ascent((st.size * fit));   // share the line's baseline
            float skew = st.italic ? (st.size * fit) * 0.2f : 0.0f;
            float origin = penX;
            penX += st.font->LayoutLine(scratch, Vector2(0.0f), (st.size * fit), [&](const GlyphQuad& q) {
                GlyphBox b;
                // The font's quads have y growing downward, so their max.y becomes the box's
                // min.y.
                b.min = Vector2(origin + q.min.x, lineTop - (drop + q.max.y));
                b.max = Vector2(origin + q.max.x, lineTop - (drop + q.min.y));
                b.uvMin = q.uvMin;
                b.uvMax = q.uvMax;
                b.color = st.color;
                b.tinted = st.tinted;
                // The slant follows the box's height: at size 40 a box 20 high leans 8 * 20 / 40 =
                // 4 units.
                b.skew = skew * (b.max.y - b.min.y) / std::max((st.size * fit), 1e-3f);
                b.font = st.font;
                b.inset = st.font->spreadAt((st.size * fit));
                boxes.push_back(b);
            });
        }
        lineTop -= l.height;
    }
}

void Text::EnsureLayout() const {
    RectTransform* rt = rectTransform();
    Vector2 size = rt ? rt->size() : Vector2(0.0f);
    // Must come before the test below, since a language change is noticed only here, by setting
    // dirty.
    SyncKey();
    if (!dirty && size == laidOutSize && laidOutAtlas == AtlasGenerations()) return;
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    Parse();
    const uint64_t before = AtlasGenerations();
    // 0 would tell Layout not to wrap, so a zero-width rectangle gets a tiny width instead.
    const float maxWidth = wrap ? std::max(size.x, 1e-3f) : 0.0f;
    fitScale = 1.0f;
    Layout(maxWidth, true, layoutWidth, layoutHeight);
    // Too big for the box (a longer language): shrink, down to minFontSize, until it fits.
    const float least = bestFit && fontSize > 0 && size.x > 1.0f && size.y > 1.0f ? std::clamp(float(minFontSize) / float(fontSize), 0.05f, 1.0f) : 1.0f;
    // Text 200 wide in a box of 100 gives k = 0.5, but sizes 10 and 14 stop the scale at about
    // 0.71. Each try shrinks by at least 3 percent unless least stops it, since line breaks move
    // with the scale and one ratio may not be enough. After eight tries the last result stands.
    for (int i = 0; i < 8 && fitScale > least && (layoutWidth > size.x + 0.5f || layoutHeight > size.y + 0.5f); ++i) {
        float k = std::min(layoutWidth > 0 ? size.x / layoutWidth : 1.0f, layoutHeight > 0 ? size.y / layoutHeight : 1.0f);
        fitScale = std::max(least, fitScale * std::min(k, 0.97f));
        Layout(maxWidth, true, layoutWidth, layoutHeight);
    }
    // A glyph baked mid-way may have grown the atlas under the quads made before it.
    if (AtlasGenerations() != before) Layout(maxWidth, true, layoutWidth, layoutHeight);
    laidOutAtlas = AtlasGenerations();
    laidOutSize = size;
    dirty = false;
}

const std::vector<Text::GlyphBox>& Text::glyphs() const {
    EnsureLayout();
    return boxes;
}

UIRect Text::glyphBounds() const {
    const auto& g = glyphs();
    if (g.empty()) return UIRect{};
    Vector2 mn(1e30f), mx(-1e30f);
    for (const auto& b : g) {
        // The inset comes off both sides: an upright box from 0 to 20 with inset 2 counts as 2 to
        // 18. A slanted box also reaches right by its skew.
        mn = glm::min(mn, b.min + Vector2(b.inset));
        mx = glm::max(mx, Vector2(b.max.x + std::max(b.skew, 0.0f), b.max.y) - Vector2(b.inset));
    }
    return UIRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

float Text::preferredWidth() const {
    Parse();
    // Negative means not measured, because 0 is the real width of an empty text. Parse runs first
    // as it resets this value when the text has changed.
    if (cachedPreferredWidth < 0) {
        float w = 0, h = 0;
        Layout(0.0f, false, w, h);
        cachedPreferredWidth = w;
    }
    return cachedPreferredWidth;
}

float Text::preferredHeight() const {
    EnsureLayout();
    return layoutHeight;
}

void Text::Draw(UIDrawContext& ctx) const {
    const auto& g = glyphs();
    // All rims go down before the first fill, so one letter's rim cannot cover its neighbour's
    // face.
    if (outlineColor.a > 0.0f && outlineWidth > 0.0f) {
        const float shift = Font::OutlineEdgeShift(outlineWidth);
        const Color rim(Vector3(outlineColor), outlineColor.a * DrawColor(ctx.alpha).a);
        for (const GlyphBox& b : g) {
            if (rim.a <= 0.0f) break;
            Vector2 corners[4] = {{b.min.x + b.skew, b.max.y}, {b.max.x + b.skew, b.max.y}, {b.max.x, b.min.y}, {b.min.x, b.min.y}};
            Vector2 uvs[4] = {{b.uvMin.x, b.uvMin.y}, {b.uvMax.x, b.uvMin.y}, {b.uvMax.x, b.uvMax.y}, {b.uvMin.x, b.uvMax.y}};
            ctx.Quad(transform(), corners, uvs, rim, b.font->atlas().get(), Vector4(Batch2D::FILL_TEXT, 0, shift, 0));
        }
    }
    for (const GlyphBox& b : g) {
        Color own = DrawColor(ctx.alpha);
        // A tagged glyph takes its rgb from the tag and tintColor, but its alpha is multiplied by
        // the label's own, so it fades together with the rest.
        Color c = b.tinted ? Color(Vector3(b.color) * Vector3(tintColor), b.color.a * own.a) : own;
        if (c.a <= 0.0f) continue;
        Vector2 corners[4] = {{b.min.x + b.skew, b.max.y}, {b.max.x + b.skew, b.max.y}, {b.max.x, b.min.y}, {b.min.x, b.min.y}};
        Vector2 uvs[4] = {{b.uvMin.x, b.uvMin.y}, {b.uvMax.x, b.uvMin.y}, {b.uvMax.x, b.uvMax.y}, {b.uvMin.x, b.uvMax.y}};
        ctx.Quad(transform(), corners, uvs, c, b.font->atlas().get(), Vector4(Batch2D::FILL_TEXT, 0, 0, 0));
    }
}

}  // namespace engine
