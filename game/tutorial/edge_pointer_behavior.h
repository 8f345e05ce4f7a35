#pragma once
// A pointer at the edge of the screen toward an arrow's target while that target is off
// screen, so the player never has to search for it. It sits on a UI object that fills the
// screen; its icon (pointing right when unturned) is put on the border of the safe area (inside
// the margins, below the HUD's top band) where the line from the middle of that area to the
// target crosses it, and turned toward the target.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace Orvanta::Portivo {

class TutorialArrowBehavior;

class EdgePointerBehavior : public engine::Component {
public:
    // Authored.
    TutorialArrowBehavior* arrow = nullptr;
    engine::RectTransform* pointer = nullptr;  // the icon, a child anchored at the middle
    float margin = 90.0f;                      // canvas units kept clear at the sides and bottom
    float topMargin = 220.0f;                  // canvas units kept clear under the top of the HUD
    float iconShare = 0.11f;                   // the icon's size on screen, a share of the shorter side

    bool IsPointing() const { return pointing; }
    // The icon's place in screen pixels (origin bottom-left) and its direction, as last placed.
    engine::Vector2 ScreenPosition() const { return screenPosition; }
    engine::Vector2 Direction() const { return direction; }

    // The safe area in screen pixels: x, y, width, height.
    engine::Vector4 SafeArea(const engine::Camera& camera) const;
    void Place(const engine::Camera& camera);

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<EdgePointerBehavior>& t);

private:
    void SetPointing(bool value);

    bool pointing = false;
    engine::Vector2 screenPosition{0.0f};
    engine::Vector2 direction{1.0f, 0.0f};
};

}  // namespace Orvanta::Portivo
