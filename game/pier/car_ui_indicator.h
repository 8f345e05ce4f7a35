#pragma once
// The badge over a car: the icon of the pier's first cargo kind and "count/capacity". A small
// panel in the world: a background plate whose width follows the text, an icon sprite and a
// 3D text.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/tween/tween_case.h"

#include <string>

#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"

namespace Orvanta::Portivo {

class CarUIIndicator : public engine::Component {
public:
    static constexpr float SIZE_DURATION = 0.2f;   // seconds
    static constexpr float SCALE_DURATION = 0.3f;  // seconds
    // Width of one character of the text per metre of character size (the 3D text has no
    // layout pass to ask).
    static constexpr float CHARACTER_WIDTH = 0.55f;
    static constexpr float GAP = 0.15f;            // metres between icon and text

    engine::Transform* backgroundRect = nullptr;
    engine::SpriteRenderer* icon = nullptr;
    engine::TextMesh* capacity = nullptr;
    float iconWidth = 1.0f;    // metres
    float shownScale = 1.0f;   // uniform scale of the badge when shown
    int maxCapacity = 0;
    TweenHandle backSizeCase, spawnCase;

    // sprite: an image path under assets/, empty for no picture.
    void Init(int capacityValue, const std::string& sprite);
    void UpdateAmount(int amount) { UpdateUI(amount); }
    void UpdateUI(int amount);
    void Show(bool instant);
    void Hide(bool instant);

    const std::string& Text() const;
    // Preferred width of the current text, in metres.
    float PreferredWidth() const;

    static void Reflect(engine::TypeBuilder<CarUIIndicator>& t) {
        t.Field("backgroundRect", &CarUIIndicator::backgroundRect)
            .Field("icon", &CarUIIndicator::icon)
            .Field("capacity", &CarUIIndicator::capacity)
            .Field("iconWidth", &CarUIIndicator::iconWidth)
            .Field("shownScale", &CarUIIndicator::shownScale);
    }

private:
    void Layout();
    TweenHandle layoutCase;
};

}  // namespace Orvanta::Portivo
