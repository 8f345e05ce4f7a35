#pragma once

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Orvanta {

// Moves an element to another anchored position while its root canvas is narrower than
// narrowAspect (width / height): on a phone held upright the corner buttons take the width
// beside a centred line, so the line goes below them instead.
class UINarrowPlacement : public engine::Component {
public:
    float narrowAspect = 1.0f;
    engine::Vector2 narrowPosition{0.0f};

    static bool IsNarrow(engine::Vector2 canvasSize, float narrowAspect) {
        return canvasSize.y > 0.0f && canvasSize.x / canvasSize.y < narrowAspect;
    }

    void Awake() override;
    void OnEnable() override { Place(); }
    void Update() override { Place(); }
    static void Reflect(engine::TypeBuilder<UINarrowPlacement>& t) {
        t.Field("narrowAspect", &UINarrowPlacement::narrowAspect).Field("narrowPosition", &UINarrowPlacement::narrowPosition);
    }

private:
    void Place();
    engine::Vector2 widePosition{0.0f};   // the authored position, read at creation
};

}  // namespace Orvanta
