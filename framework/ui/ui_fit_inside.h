#pragma once

#include "engine/assets/reflection.h"
#include "engine/core/component.h"

namespace Orvanta {

// Shrinks a panel laid out for a wide screen so that it fits its parent on a
// narrow one (a phone held upright): a uniform scale of at most 1 that keeps
// `fill` of the parent's width and height free of the panel's edges. Wide
// screens keep the panel as authored.
class UIFitInside : public engine::Component {
public:
    float fill = 0.94f;  // [Limit: 0..1] share of the parent the panel may cover

    // The scale that fits SIZE into PARENT (both in canvas units).
    static float FitScale(engine::Vector2 size, engine::Vector2 parent, float fill);

    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
    static void Reflect(engine::TypeBuilder<UIFitInside>& t) { t.Field("fill", &UIFitInside::fill); }

private:
    void Fit();
};

}  // namespace Orvanta
