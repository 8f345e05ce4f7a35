/*
 * Recomputes a panel's uniform scale from its own size and its parent's, when enabled and again in
 * LateUpdate.
 */
#include "framework/ui/ui_fit_inside.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace Orvanta {

float UIFitInside::FitScale(engine::Vector2 size, engine::Vector2 parent, float fill, float maxScale) {
    // A 1000 by 500 panel in an 800 by 600 parent with fill 0.94 gets min(1, 0.752, 1.128) =
    // 0.752.
    float s = maxScale;
    if (size.x > 0.0f && parent.x > 0.0f) s = std::min(s, parent.x * fill / size.x);
    if (size.y > 0.0f && parent.y > 0.0f) s = std::min(s, parent.y * fill / size.y);
    return std::max(s, 0.0f);
}

void UIFitInside::Fit() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    engine::RectTransform* parent = rect ? rect->parentRect() : nullptr;
    if (!parent) return;
    const float s = FitScale(rect->size(), parent->size(), fill, maxScale);
    // Skips the write when nothing changed.
    if (transform().localScale().x != s) transform().SetLocalScale(s);
}

}  // namespace Orvanta
