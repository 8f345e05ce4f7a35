#pragma once
// Interactive widgets. A Selectable is interactable when its own flag and every CanvasGroup
// above it allow it; it tints its target graphic for the normal, pressed and disabled states.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_actions.h"

#include <vector>

namespace engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    static void Reflect(TypeBuilder<ColorBlock>& t);
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;   // tinted; the graphic on this object when not set
    ColorBlock colors;

    bool IsInteractable() const;
    void SetInteractable(bool v);
    bool isPressed() const { return pressed; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Re-tints for the current state (call after an enclosing group changes interactable).
    void UpdateTint();
    static void Reflect(TypeBuilder<Selectable>& t);

private:
    bool pressed = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // Code subscribers; the scene's bound calls (field "onClick") run before them.
    Event<> onClick;
    // Raised by every button press, before its own calls (the interface's click sound).
    static Event<> OnAnyPressed;
    std::vector<PersistentCall> persistentCalls;

    void OnPointerClick(PointerEventData& eventData) override;
    // What a click does, without the pointer (keyboard shortcuts, tests).
    void Press();
    void Awake() override;
    static void Reflect(TypeBuilder<Button>& t);
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumTraits<SliderDirection> {
    static constexpr std::string_view names[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

// A value in [minValue, maxValue] shown by a fill rectangle (its anchors stretch to the value)
// and a handle; dragging on it sets the value when interactable.
class Slider : public Selectable, public IDragHandler {
public:
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const { return current; }
    void SetValue(float v);                   // clamps, rounds, raises onValueChanged on change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void Awake() override;
    static void Reflect(TypeBuilder<Slider>& t);

private:
    float Clean(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& eventData);
    float current = 0.0f;
};

}  // namespace engine
