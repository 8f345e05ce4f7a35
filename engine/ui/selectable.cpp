/*
 * Turns pointer events into pressed state, button actions and slider values, and shows the state
 * as a tint on a graphic. Selectable holds the interactable and pressed flags, and UpdateTint
 * derives the colour from them, so code that changes a flag calls it afterwards. Button routes
 * clicks through Press. Slider sends pointer positions through SetNormalizedValue and SetValue,
 * which clean the value, move the fill and handle anchors, and then notify.
 */
#include "engine/ui/selectable.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform_utility.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ColorBlock::Reflect(TypeBuilder<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier);
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable).Field("targetGraphic", &Selectable::targetGraphic).Field("colors", &Selectable::colors);
}

// A graphic that is already set wins over the one on this object. If neither exists, UpdateTint
// does nothing.
void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() { UpdateTint(); }

// No repaint here: OnEnable recomputes the tint when the control comes back.
void Selectable::OnDisable() {
    pressed = false;
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::Resolve(gameObject()).interactable; }

void Selectable::SetInteractable(bool v) {
    interactable = v;
    if (!v) pressed = false;
    UpdateTint();
}

// Disabled is tested before pressed, so it wins when both hold. The result goes to tintColor,
// leaving the graphic's own color alone.
void Selectable::UpdateTint() {
    if (!targetGraphic) return;
    const Color& c = !IsInteractable() ? colors.disabledColor : pressed ? colors.pressedColor : colors.normalColor;
    // The multiplier applies to red, green and blue, capped at 1, and not to alpha: 0.8 times 1.5
    // becomes 1.
    targetGraphic->tintColor = Color(glm::min(Vector3(c) * colors.colorMultiplier, Vector3(1.0f)), c.a);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed = true;
    UpdateTint();
}

// Clears the flag without asking IsInteractable, so a control disabled during a press doesn't stay
// pressed.
void Selectable::OnPointerUp(PointerEventData&) {
    pressed = false;
    UpdateTint();
}

// ---- Button ----

void Button::Reflect(TypeBuilder<Button>& t) { t.Inherit<Selectable>().Field("onClick", &Button::persistentCalls); }

// An unknown action name is only logged; the button still works for its other calls.
void Button::Awake() {
    Selectable::Awake();
    for (const PersistentCall& c : persistentCalls)
        if (!UIActions::IsRegistered(c.method))
            Log::ErrorF("Button {}: no UI action named \"{}\"", gameObject().name, c.method);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

Event<> Button::OnAnyPressed;

// Order of a press: the shared OnAnyPressed event, the persistent calls in list order, then
// onClick. A persistent call whose target is gone is skipped.
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    OnAnyPressed.Invoke();
    Ref<Button> self(this);
    for (size_t i = 0; i < persistentCalls.size() && self; ++i)
        if (GameObject* target = persistentCalls[i].target.Get()) UIActions::Invoke(*target, persistentCalls[i].method);
    if (self) onClick.Invoke();
}

// ---- Slider ----

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Inherit<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::current);
}

// A loaded value may lie outside the limits, so it is cleaned before it is shown. Nothing is
// notified.
void Slider::Awake() {
    Selectable::Awake();
    current = Clean(current);
    UpdateVisuals();
}

// Sorts the limits first because std::clamp needs low <= high, so minValue may be the larger one.
// NaN and infinities become the lower limit. In a whole-number range of 0 to 10, 3.6 becomes 4.
float Slider::Clean(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

// Compares cleaned values: at a maximum of 10, setting 12 again gives 10 and raises no event.
// Listeners run after the visuals are updated.
void Slider::SetValue(float v) {
    float old = current;
    SetValueWithoutNotify(v);
    if (current != old) onValueChanged.Invoke(current);
}

void Slider::SetValueWithoutNotify(float v) {
    current = Clean(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((current - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue + (maxValue - minValue) * std::clamp(v, 0.0f, 1.0f)); }

// Moves anchors along the slider's axis and keeps those of the other axis. At 0.25 the fill spans
// 0 to 0.25 and the handle sits at 0.25; in a reversed direction the fill spans 0.75 to 1 and the
// handle sits at 0.75.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (fillRect) {
        Vector2 mn = fillRect->anchorMin(), mx = fillRect->anchorMax();
        if (reverse) {
            mn[axis] = 1.0f - n;
            mx[axis] = 1.0f;
        } else {
            mn[axis] = 0.0f;
            mx[axis] = n;
        }
        fillRect->SetAnchors(mn, mx);
    }
    if (handleRect) {
        Vector2 mn = handleRect->anchorMin(), mx = handleRect->anchorMax();
        mn[axis] = mx[axis] = reverse ? 1.0f - n : n;
        handleRect->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(const PointerEventData& e) {
    // Measures in the parent of the fill or handle, because UpdateVisuals sets anchors as
    // fractions of that same rectangle.
    RectTransform* area = fillRect ? fillRect->parentRect() : handleRect ? handleRect->parentRect() : nullptr;
    if (!area) area = gameObject().GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local)) return;
    UIRect r = area->rect();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    float len = vertical ? r.height : r.width;
    if (len <= 0) return;
    // With the area's left edge at -100 and a width of 200, a local x of 50 gives 0.75, or 0.25
    // when reversed. Points beyond the ends are clamped by SetNormalizedValue.
    float t = vertical ? (local.y - r.y) / len : (local.x - r.x) / len;
    SetNormalizedValue(reverse ? 1.0f - t : t);
}

// The value jumps to the pointer on press, before any drag.
void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e);
}

}  // namespace engine
