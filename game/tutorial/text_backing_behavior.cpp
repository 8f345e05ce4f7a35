/*
 * Each late update fits the text box first and the panel second. The steps build on each other: a
 * scale for readability, then a width limit that allows for that scale, then the panel laid around
 * the measured glyphs. The authored alpha and width are captured once, because both properties are
 * overwritten afterwards.
 */
#include "game/tutorial/text_backing_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

void TextBackingBehavior::Reflect(engine::TypeBuilder<TextBackingBehavior>& t) {
    t.Field("text", &TextBackingBehavior::text)
        .Field("padding", &TextBackingBehavior::padding)
        .Field("sideMargin", &TextBackingBehavior::sideMargin)
        .Field("minTextShare", &TextBackingBehavior::minTextShare);
}

void TextBackingBehavior::LateUpdate() {
    engine::Image* panel = gameObject().GetComponent<engine::Image>();
    engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
    if (!panel || !own || !text) return;
    // Negative means not read yet. Multiplying the live alpha instead would darken it further each
    // frame; with 0.6 authored and text at 0.5, the panel stays at 0.3.
    if (opacity < 0.0f) opacity = panel->color.a;
    engine::RectTransform* box = text->rectTransform();

    // Never smaller on screen than a share of the shorter side: a phone held upright scales its
    // canvas down by the width.
    engine::Transform* parent = box ? box->transform().parent() : nullptr;
    engine::RectTransform* area = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    float scale = 1.0f;
    if (parent && minTextShare > 0.0f && text->fontSize > 0) {
        const float pixels = std::max(0.01f, parent->lossyScale().x);
        const float shorter = float(std::min(engine::Screen::width, engine::Screen::height));
        // With a share of 0.04, a shorter side of 720, font size 40 and 0.36 pixels per unit, this
        // gives 28.8 / 14.4 = 2. The parent's scale is used, so the result doesn't feed back into
        // itself.
        scale = std::max(1.0f, minTextShare * shorter / (float(text->fontSize) * pixels));
    }
    if (box && std::abs(box->transform().localScale().x - scale) > 1e-3f) box->transform().SetLocalScale(scale);
    if (std::abs(transform().localScale().x - scale) > 1e-3f) transform().SetLocalScale(scale);

    // The text's box no wider than its parent allows.
    if (box && area) {
        if (maxWidth < 0.0f) maxWidth = box->sizeDelta().x;
        // The box is scaled too, so its room is divided: 1080 / 2 less 2 * (30 + 40) leaves 400
        // units.
        const float room = std::max(100.0f, area->rect().width / scale - 2.0f * (sideMargin + padding.x));
        const float width = std::min(maxWidth, room);
        if (std::abs(box->sizeDelta().x - width) > 0.5f) box->SetSizeDelta({width, box->sizeDelta().y});
    }

    const bool shown =
        text->enabled() && text->gameObject().activeInHierarchy() && !text->text().empty() && text->color.a > 0.01f;
    if (panel->enabled() != shown) panel->SetEnabled(shown);
    if (!shown || !box) return;
    panel->color.a = opacity * text->color.a;
    const engine::UIRect ink = text->glyphBounds();
    own->SetAnchoredPosition(box->anchoredPosition() +
                             engine::Vector2(ink.x + ink.width * 0.5f, ink.y + ink.height * 0.5f) * scale);
    // Left unscaled, since the panel carries the same scale as the text.
    own->SetSizeDelta({ink.width + 2.0f * padding.x, ink.height + 2.0f * padding.y});
}

}  // namespace Orvanta::Portivo
