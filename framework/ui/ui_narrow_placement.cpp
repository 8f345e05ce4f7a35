/*
 * Switches an element between two anchored positions by its root canvas's shape; Awake must record
 * the wide one before Place first overwrites it.
 */
#include "framework/ui/ui_narrow_placement.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Orvanta {

void UINarrowPlacement::Awake() {
    if (const auto* rect = gameObject().GetComponent<engine::RectTransform>()) widePosition = rect->anchoredPosition();
}

void UINarrowPlacement::Place() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::RectTransform* root = nullptr;
    // Climbs past nested canvases; the topmost root canvas found wins.
    for (engine::Transform* p = transform().parent(); p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<engine::Canvas>())
            if (c->isRootCanvas()) root = c->rectTransform();
    if (!root) return;
    // With narrowAspect 1, 1080 x 1920 gives 0.5625, so narrow; exactly 1 stays wide.
    const engine::Vector2 want = IsNarrow(root->size(), narrowAspect) ? narrowPosition : widePosition;
    if (rect->anchoredPosition() != want) rect->SetAnchoredPosition(want);
}

}  // namespace Orvanta
