#include "game/tutorial/text_backing_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

void TextBackingBehavior::Reflect(engine::TypeBuilder<TextBackingBehavior>& t) {
    t.Field("text", &TextBackingBehavior::text)
        .Field("padding", &TextBackingBehavior::padding)
        .Field("sideMargin", &TextBackingBehavior::sideMargin);
}

void TextBackingBehavior::LateUpdate() {
    engine::Image* panel = gameObject().GetComponent<engine::Image>();
    engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
    if (!panel || !own || !text) return;
    if (opacity < 0.0f) opacity = panel->color.a;
    engine::RectTransform* box = text->rectTransform();

    // The text's box no wider than its parent allows.
    engine::Transform* parent = box ? box->transform().parent() : nullptr;
    engine::RectTransform* area = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (box && area) {
        if (maxWidth < 0.0f) maxWidth = box->sizeDelta().x;
        const float room = std::max(100.0f, area->rect().width - 2.0f * (sideMargin + padding.x));
        const float width = std::min(maxWidth, room);
        if (std::abs(box->sizeDelta().x - width) > 0.5f) box->SetSizeDelta({width, box->sizeDelta().y});
    }

    const bool shown =
        text->enabled() && text->gameObject().activeInHierarchy() && !text->text().empty() && text->color.a > 0.01f;
    if (panel->enabled() != shown) panel->SetEnabled(shown);
    if (!shown || !box) return;
    panel->color.a = opacity * text->color.a;
    const engine::UIRect ink = text->glyphBounds();
    own->SetAnchoredPosition(box->anchoredPosition() + engine::Vector2(ink.x + ink.width * 0.5f, ink.y + ink.height * 0.5f));
    own->SetSizeDelta({ink.width + 2.0f * padding.x, ink.height + 2.0f * padding.y});
}

}  // namespace Orvanta::Portivo
