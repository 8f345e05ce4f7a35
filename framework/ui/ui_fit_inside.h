#pragma once

#include "engine/assets/reflection.h"
#include "engine/core/component.h"

namespace Orvanta {

// Scales a panel uniformly to the largest size at which it covers at most `fill` of its
// parent's width and height, and at most maxScale: a panel laid out once fits a wide screen, a
// tablet and a phone held upright (whose canvas, matched to its width, is tall in canvas units).
class UIFitInside : public engine::Component {
public:
    float fill = 0.94f;     // [Limit: 0..1] share of the parent the panel may cover
    float maxScale = 1.0f;  // 1: only ever shrinks

    // The scale that fits SIZE into PARENT (both in canvas units).
    static float FitScale(engine::Vector2 size, engine::Vector2 parent, float fill, float maxScale);

    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
    static void Reflect(engine::TypeBuilder<UIFitInside>& t) {
        t.Field("fill", &UIFitInside::fill).Field("maxScale", &UIFitInside::maxScale);
    }

private:
    void Fit();
};

}  // namespace Orvanta
