/*
 * Writes a count and capacity as text and fits the plate behind it to the text's width. Each
 * change sets the text at once and schedules Layout, which measures it later and eases the plate
 * to size. Showing and hiding work through the badge's scale.
 */
#include "game/pier/car_ui_indicator.h"

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

void CarUIIndicator::Init(int capacityValue, const std::string& sprite) {
    if (icon) {
        if (!sprite.empty()) icon->SetSpritePath(sprite);
        icon->gameObject().SetActive(!sprite.empty());
    }
    maxCapacity = capacityValue;
    UpdateUI(0);
}

const std::string& CarUIIndicator::Text() const {
    static const std::string none;
    return capacity ? capacity->text : none;
}

float CarUIIndicator::PreferredWidth() const {
    if (!capacity) return 0.0f;
    // For "12/20" at character size 0.5 this gives 5 * 0.5 * 0.55 = 1.375 metres. Digits and the
    // slash take one byte each, so the string size is the character count.
    return static_cast<float>(capacity->text.size()) * capacity->characterSize * CHARACTER_WIDTH;
}

// Several changes within a frame leave a single pending layout, which measures the last text.
void CarUIIndicator::UpdateUI(int amount) {
    if (capacity) capacity->SetText(fmt::format("{0}/{1}", amount, maxCapacity));
    // The plate is sized on the next frame, once the text is in place.
    layoutCase.Kill();
    layoutCase = Tween::NextFrame(engine::Bind(this, &CarUIIndicator::Layout));
}

void CarUIIndicator::Layout() {
    if (!capacity || !backgroundRect) return;
    backSizeCase.Kill();
    const engine::Vector3 size = backgroundRect->localScale();
    // With an icon width of 1.0 and a text of 1.375 the plate becomes 2.525 wide; its height and
    // depth stay.
    const engine::Vector3 target(iconWidth + GAP + PreferredWidth(), size.y, size.z);
    backSizeCase = DOScale(*backgroundRect, target, SIZE_DURATION).SetEasing(Ease::Type::SineInOut);
}

void CarUIIndicator::Show(bool /*instant*/) {
    spawnCase.Kill();
    spawnCase = DOScale(transform(), shownScale, SCALE_DURATION).SetEasing(Ease::Type::SineInOut);
}

void CarUIIndicator::Hide(bool instant) {
    if (instant) {
        // The badge stays active at zero scale, because Show changes the scale alone.
        gameObject().SetActive(true);
        spawnCase.Kill();
        transform().SetLocalScale(0.0f);
        return;
    }
    spawnCase.Kill();
    spawnCase = DOScale(transform(), 0.0f, SCALE_DURATION).SetEasing(Ease::Type::SineInOut);
}

}  // namespace Orvanta::Portivo
