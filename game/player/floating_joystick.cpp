/*
 * Turns pointer drags, movement keys or a gamepad into one stored input vector. A touch enters
 * through FloatingJoystick::OnPointerDown, which brings the background to the finger, marks the
 * stick active and hands over to Joystick::OnDrag; HandleInput then applies the dead zone and the
 * clamp. Update writes the same vector from the keys, but only while isJoysticActive is false.
 * Start has to run before input arrives, since it resolves the rects and the camera that the drag
 * code uses.
 */
#include "game/player/floating_joystick.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "framework/ui/ui_controller.h"

#include <cmath>

namespace Orvanta::Portivo {

using engine::Vector2;

namespace {

Vector2 NormalisedOrZero(Vector2 v) {
    float l = glm::length(v);
    return l > 0.00001f ? v / l : Vector2(0.0f);
}

}  // namespace

// ---- Joystick ----

void Joystick::Reflect(engine::TypeBuilder<Joystick>& t) {
    t.Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("snapX", &Joystick::snapX)
        .Field("snapY", &Joystick::snapY)
        .Field("backgroundImage", &Joystick::backgroundImage)
        .Field("handleImage", &Joystick::handleImage);
}

void Joystick::SetHandleRange(float v) { handleRange = std::fabs(v); }
void Joystick::SetDeadZone(float v) { deadZone = std::fabs(v); }

void Joystick::Start() {
    // Values set through the reflected fields bypass the setters, so the sign is dropped here as
    // well.
    handleRange = std::fabs(handleRange);
    deadZone = std::fabs(deadZone);
    baseRect = gameObject().GetComponent<engine::RectTransform>();
    canvas = UIController::MainCanvas();
    if (!canvas) engine::Log::Error("The Joystick is not placed inside a canvas");
    background = backgroundImage ? backgroundImage->rectTransform() : nullptr;
    handle = handleImage ? handleImage->rectTransform() : nullptr;
    cam = canvas ? canvas->eventCamera() : nullptr;
    if (background) background->SetPivot({0.5f, 0.5f});
    if (handle) {
        handle->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        handle->SetPivot({0.5f, 0.5f});
        handle->SetAnchoredPosition({0.0f, 0.0f});
    }
}

void Joystick::OnPointerDown(engine::PointerEventData& eventData) { OnDrag(eventData); }

void Joystick::OnDrag(engine::PointerEventData& eventData) {
    // Joystick never sets isJoysticActive itself, so drags have no effect until a subclass does.
    // After HideAndResetInput a finger that is still down is ignored here until a new press.
    if (!isJoysticActive || !background) return;
    Vector2 centre = engine::RectTransformUtility::WorldToScreenPoint(cam, background->transform().position());
    Vector2 radius = background->sizeDelta() / 2.0f;
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // The radius is in canvas units and the pointer in screen pixels. With a background 200 wide
    // and a scale of 2 the span is 200 pixels, so a finger 100 pixels right of the centre gives
    // input.x = 0.5, and at handleRange 1 the handle sits 50 units out.
    Vector2 span = radius * scale;
    // A background of no size gives no direction rather than an infinite one.
    if (!(span.x > 0.0f) || !(span.y > 0.0f)) {
        input = Vector2(0.0f);
    } else {
        input = (eventData.position - centre) / span;
    }
    HandleInput(glm::length(input), NormalisedOrZero(input), radius, cam);
    if (handle) handle->SetAnchoredPosition(input * radius * handleRange);
}

void Joystick::HandleInput(float magnitude, Vector2 normalised, Vector2, const engine::Camera*) {
    // Lengths above the dead zone are not rescaled: with a dead zone of 0.2 the input jumps from 0
    // to just over 0.2.
    if (magnitude > deadZone) {
        if (magnitude > 1.0f) input = normalised;
    } else {
        input = Vector2(0.0f);
    }
}

void Joystick::OnPointerUp(engine::PointerEventData&) { ResetInput(); }

void Joystick::ResetInput() {
    input = Vector2(0.0f);
    if (handle) handle->SetAnchoredPosition({0.0f, 0.0f});
}

float Joystick::Horizontal() const { return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x; }
float Joystick::Vertical() const { return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y; }

// Snaps a single axis to -1, 0 or 1 by the angle between the input and straight up. The horizontal
// part is dropped within 22.5 degrees of vertical, the vertical part within 22.5 degrees of
// horizontal. Input (0.3, 0.4) is at about 36.9 degrees, so both axes give 1; (0.1, 0.9) is at
// about 6.3, so the horizontal one gives 0.
float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0.0f) return 0.0f;
    float len = glm::length(input);
    float angle = 0.0f;
    if (len * 1.0f >= 1e-15f) {
        // Rounding can push the ratio slightly past 1, where acos has no result.
        float c = std::clamp(glm::dot(input, Vector2(0.0f, 1.0f)) / len, -1.0f, 1.0f);
        angle = std::acos(c) * engine::math::Rad2Deg;
    }
    float sign = value > 0.0f ? 1.0f : -1.0f;
    switch (snapAxis) {
        case AxisOptions::Horizontal: return (angle < 22.5f || angle > 157.5f) ? 0.0f : sign;
        case AxisOptions::Vertical: return (angle > 67.5f && angle < 112.5f) ? 0.0f : sign;
        case AxisOptions::Both: break;
    }
    return value;
}

Vector2 Joystick::ScreenPointToAnchoredPosition(Vector2 screenPosition) const {
    if (!baseRect || !background) return Vector2(0.0f);
    Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*baseRect, screenPosition, cam, local))
        return Vector2(0.0f);
    Vector2 size = baseRect->sizeDelta();
    // Shifts the origin from the base rect's pivot to the background's anchor. With a size of
    // 1000, a pivot of 0.5 and anchorMax 0, local 0 becomes 500.
    return local - background->anchorMax() * size + baseRect->pivot() * size;
}

// ---- FloatingJoystick ----

engine::Ref<FloatingJoystick> FloatingJoystick::instance;
engine::Event<> FloatingJoystick::OnJoystickTouched;

void FloatingJoystick::Reflect(engine::TypeBuilder<FloatingJoystick>& t) {
    t.Inherit<Joystick>()
        .Field("backgroundActiveColor", &FloatingJoystick::backgroundActiveColor)
        .Field("backgroundDisableColor", &FloatingJoystick::backgroundDisableColor)
        .Field("handleActiveColor", &FloatingJoystick::handleActiveColor)
        .Field("handleDisableColor", &FloatingJoystick::handleDisableColor)
        .Field("handPointer", &FloatingJoystick::handPointer);
}

void FloatingJoystick::Start() {
    Joystick::Start();
    instance = this;
    isJoysticActive = false;
    isTutorialDisplayed = false;
    handAnimator = gameObject().GetComponent<engine::Animator>();
    Tint(backgroundDisableColor, handleDisableColor);
    if (background) defaultAnchoredPosition = background->anchoredPosition();
}

void FloatingJoystick::OnDestroy() {
    // A newer joystick may have taken over instance in its own Start, and then it must stay.
    if (instance.Get() == this) instance.Reset();
}

void FloatingJoystick::Tint(const engine::Color& backgroundColor, const engine::Color& handleColor) {
    if (backgroundImage) backgroundImage->color = backgroundColor;
    if (handleImage) handleImage->color = handleColor;
}

void FloatingJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    if (!isTutorialDisplayed) {
        isTutorialDisplayed = true;
        if (engine::Animator* a = handAnimator.Get()) engine::Destroy(a);
        if (handPointer) engine::Destroy(handPointer);
        handPointer = nullptr;
    }
    // The order matters. The background moves first so that the drag below measures from its new
    // centre, and the active flag is set before Joystick::OnPointerDown because OnDrag ignores an
    // inactive stick. Listeners run in between: one that calls HideAndResetInput turns that drag
    // into a no-op.
    if (background) background->SetAnchoredPosition(ScreenPointToAnchoredPosition(eventData.position));
    Tint(backgroundActiveColor, handleActiveColor);
    isJoysticActive = true;
    keyboardDriven = false;
    if (OnJoystickTouched) OnJoystickTouched.Invoke();
    Joystick::OnPointerDown(eventData);
}

void FloatingJoystick::OnPointerUp(engine::PointerEventData&) {
    // After HideAndResetInput the release finds the stick already inactive; resetting again would
    // wipe input the keys may have set since.
    if (!isJoysticActive) return;
    isJoysticActive = false;
    ResetInput();
}

void FloatingJoystick::ResetInput() {
    Joystick::ResetInput();
    Tint(backgroundDisableColor, handleDisableColor);
    if (background) background->SetAnchoredPosition(defaultAnchoredPosition);
}

void FloatingJoystick::HideAndResetInput() {
    isJoysticActive = false;
    ResetInput();
    keyboardDriven = false;
    // Set even with no key down; the next Update that sees no movement input lifts it.
    keyboardLatched = true;
}

void FloatingJoystick::MakeTransparent() { Tint(engine::Color(0.0f), engine::Color(0.0f)); }

void FloatingJoystick::Update() {
    if (isJoysticActive) return;   // a finger wins over the keys
    // The keys, else the gamepad's d-pad or stick.
    Vector2 keys = engine::Input::MovementAxis();
    if (keys == Vector2(0.0f)) keys = engine::Input::GamepadMovement();
    if (keys == Vector2(0.0f)) {
        keyboardLatched = false;
        if (keyboardDriven) input = Vector2(0.0f);
        keyboardDriven = false;
        return;
    }
    if (keyboardLatched) return;
    // The keys and the gamepad go through the same dead zone and clamp as a drag.
    input = keys;
    // HandleInput writes input only to zero or clamp it, so input must already hold the raw keys.
    // A diagonal of (1, 1) becomes about (0.71, 0.71).
    HandleInput(glm::length(keys), NormalisedOrZero(keys), background ? background->sizeDelta() / 2.0f : Vector2(0.0f), cam);
    keyboardDriven = true;
}

}  // namespace Orvanta::Portivo
