#pragma once
// One call into Input's feeding side as a value, and the observer that sees every such call:
// what a recording keeps and a replay feeds back. The platform reports its own happenings that
// steer the game (focus, the screen's size) into the same stream.

#include "engine/core/math.h"

#include <cstdint>
#include <functional>

namespace engine {

enum class InputEventType : uint8_t {
    KeyDown, KeyUp,
    PointerDown, PointerMove, PointerUp,
    ReleaseAll,
    GamepadDown, GamepadUp, GamepadStick, GamepadCount,
    Focus,        // code: 1 gained, 0 lost
    ScreenSize,   // value: drawable width and height in pixels
    Count
};

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    int32_t code = 0;         // key, pointer id, button, count or focus
    Vector2 value{0.0f};      // position, stick or size
    bool operator==(const InputEvent&) const = default;
};

using InputObserver = std::function<void(const InputEvent&)>;

// Does the type carry a position or a stick (value)?
inline bool HasValue(InputEventType t) {
    return t == InputEventType::PointerDown || t == InputEventType::PointerMove || t == InputEventType::PointerUp ||
           t == InputEventType::GamepadStick || t == InputEventType::ScreenSize;
}

}  // namespace engine
