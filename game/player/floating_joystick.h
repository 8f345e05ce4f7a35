#pragma once
// The on-screen stick the player steers with. Joystick turns pointer positions into an input
// vector of length 0..1 inside a circular background (dead zone, clamp to 1, a handle that
// follows the finger, optional snapping of each axis). FloatingJoystick moves its background to
// wherever the finger lands, tints it while held, puts it back on release and removes its
// pointing-hand hint at the first touch.
//
// On desktop, WASD and the arrow keys (else a gamepad's d-pad or left stick) drive the same
// input while no finger is down; after HideAndResetInput they are ignored until released, so a
// panel that stops the character stops it on the keyboard and the gamepad too.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace engine {
class Animator;
class Camera;
class Canvas;
class Image;
class RectTransform;
}  // namespace engine

namespace Orvanta::Portivo {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
public:
    float handleRange = 1.0f;   // handle travel, as a fraction of the background's radius
    float deadZone = 0.0f;      // input lengths up to this count as none
    bool snapX = false;
    bool snapY = false;
    engine::Image* backgroundImage = nullptr;
    engine::Image* handleImage = nullptr;

    engine::Vector3 Input() const { return {input.x, input.y, 0.0f}; }
    // The input on the ground plane: the character moves and turns by it.
    engine::Vector3 FormatInput() const { return {input.x, 0.0f, input.y}; }
    bool IsJoysticActive() const { return isJoysticActive; }
    float Horizontal() const;
    float Vertical() const;
    engine::Vector2 Direction() const { return {Horizontal(), Vertical()}; }
    float HandleRange() const { return handleRange; }
    void SetHandleRange(float v);   // stores the absolute value
    float DeadZone() const { return deadZone; }
    void SetDeadZone(float v);      // stores the absolute value
    bool SnapX() const { return snapX; }
    void SetSnapX(bool v) { snapX = v; }
    bool SnapY() const { return snapY; }
    void SetSnapY(bool v) { snapY = v; }

    // Screen point to an anchored position of the background; (0, 0) when it does not map.
    engine::Vector2 ScreenPointToAnchoredPosition(engine::Vector2 screenPosition) const;
    float SnapFloat(float value, AxisOptions snapAxis) const;

    void OnDrag(engine::PointerEventData& eventData) override;
    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    virtual void HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius, const engine::Camera* camera);
    void OnPointerUp(engine::PointerEventData& eventData) override;
    virtual void ResetInput();

    static void Reflect(engine::TypeBuilder<Joystick>& t);

protected:
    engine::RectTransform* background = nullptr;
    engine::RectTransform* handle = nullptr;
    engine::RectTransform* baseRect = nullptr;
    bool isJoysticActive = false;
    engine::Ref<engine::Canvas> canvas;
    const engine::Camera* cam = nullptr;
    engine::Vector2 input{0.0f};
};

class FloatingJoystick : public Joystick {
public:
    engine::Color backgroundActiveColor{1, 1, 1, 1};
    engine::Color backgroundDisableColor{1, 1, 1, 1};
    engine::Color handleActiveColor{1, 1, 1, 1};
    engine::Color handleDisableColor{1, 1, 1, 1};
    engine::GameObject* handPointer = nullptr;   // the hint shown until the first touch

    static FloatingJoystick* Instance() { return instance.Get(); }
    static engine::Event<> OnJoystickTouched;

    bool IsTutorialDisplayed() const { return isTutorialDisplayed; }
    engine::Vector2 DefaultAnchoredPosition() const { return defaultAnchoredPosition; }

    // Inactive and reset, whether or not a finger is down (a panel that must stop the character).
    void HideAndResetInput();
    // Both images fully transparent.
    void MakeTransparent();

    void Start() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void ResetInput() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<FloatingJoystick>& t);

private:
    void Tint(const engine::Color& backgroundColor, const engine::Color& handleColor);

    static engine::Ref<FloatingJoystick> instance;
    engine::Vector2 defaultAnchoredPosition{0.0f};
    engine::Ref<engine::Animator> handAnimator;
    bool isTutorialDisplayed = false;
    bool keyboardDriven = false;    // the current input came from the keys
    bool keyboardLatched = false;   // keys ignored until all are released
};

}  // namespace Orvanta::Portivo
