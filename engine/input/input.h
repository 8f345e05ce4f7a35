#pragma once
// Pointer and keyboard state, fed by the platform (the SDL adapter) or by tests, read by the
// event system and the game. No SDL here: headless runs and tests inject events directly.
//
// Screen points are pixels of the drawable with the origin at the bottom-left, y up (the same
// frame as Camera::WorldToScreenPoint). The mouse is pointer id MOUSE_POINTER_ID; touches use
// small ids from 0 that stay fixed while the finger is down.
//
// Events fed between two frames belong to the next frame: GetKeyDown is true during the frame
// after the press. Pointer events queue up in order until the event system takes them.

#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class KeyCode : int {
    None = 0,
    W, A, S, D,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, Escape, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F,
    Count
};

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerSample {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vector2 position{0.0f};
};

class Input {
public:
    static constexpr int MOUSE_POINTER_ID = -1;
    static constexpr int MAX_QUEUED_EVENTS = 256;   // older samples are dropped past this

    // ---- feeding ----
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void PointerDown(int pointerId, Vector2 position);
    static void PointerMove(int pointerId, Vector2 position);
    static void PointerUp(int pointerId, Vector2 position);
    // Lost focus: every key is released and every pressed pointer is cancelled.
    static void ReleaseAll();
    // Forgets everything (tests).
    static void Reset();

    // ---- keys ----
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);   // pressed during this frame
    static bool GetKeyUp(KeyCode key);     // released during this frame

    // WASD and the arrow keys as a stick: each axis -1, 0 or 1, length at most 1.
    static Vector2 MovementAxis();

    // ---- pointers ----
    static Vector2 mousePosition();
    static bool IsPointerPressed(int pointerId);
    static int pressedPointerCount();

    // Moves the queued pointer samples into OUT (cleared first, capacity kept).
    static void TakePointerEvents(std::vector<PointerSample>& out);
    static int queuedPointerEventCount();
};

}  // namespace engine
