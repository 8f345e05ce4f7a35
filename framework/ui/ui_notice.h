#pragma once
// A short line of text over everything on the main canvas ("Screenshot saved to ..."): it shows
// at once, stays a moment and fades, on unscaled time so a paused game still clears it. A new
// notice replaces the one showing. One per scene, reached through the static Show.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"

#include <string_view>

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace Orvanta {

class UINotice : public engine::Component {
public:
    // Authored.
    engine::Text* text = nullptr;
    engine::CanvasGroup* group = nullptr;
    float holdSeconds = 3.0f;  // fully shown
    float fadeSeconds = 0.5f;  // then fading out

    // Shows MESSAGE on the live notice; false (and nothing shown) when the scene has none.
    static bool Show(std::string_view message);
    static UINotice* Live() { return live.Get(); }
    bool IsShowing() const;

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UINotice>& t);

private:
    void Display(std::string_view message);

    static inline engine::Ref<UINotice> live;
    TweenHandle holdCase;
    TweenHandle fadeCase;
};

}  // namespace Orvanta
