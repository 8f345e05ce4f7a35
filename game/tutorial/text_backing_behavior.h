#pragma once
// A backing panel behind a screen text, so it reads on sea and quay alike: it stands where the
// text stands, as wide as its ink plus padding, shown with it and as faded as it. It also keeps
// the text's box inside its parent, so a long hint wraps on a narrow screen, and can keep the
// text from shrinking below a readable size.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Text;
}

namespace Orvanta::Portivo {

class TextBackingBehavior : public engine::Component {
public:
    engine::Text* text = nullptr;
    engine::Vector2 padding{40.0f, 20.0f};  // canvas units around the ink
    float sideMargin = 30.0f;               // canvas units kept free at each side of the parent
    float minTextShare = 0.0f;              // the text's least size on screen, a share of the shorter side

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<TextBackingBehavior>& t);

private:
    float opacity = -1.0f;   // the panel's own alpha, read at the first update
    float maxWidth = -1.0f;  // the text box's authored width, likewise
};

}  // namespace Orvanta::Portivo
