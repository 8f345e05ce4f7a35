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
#include "engine/input/input_event.h"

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

// What the interface and the game ask for, whatever the device:
//   Pause    Esc, the gamepad's Start
//   Back     Esc, the gamepad's B and Back
//   Confirm  Enter, Space, the gamepad's A
//   Up, Down, Left, Right   focus moves: the arrow keys and the gamepad's d-pad and left
//            stick, only while UI navigation is on (the event system turns it on while a panel
//            with focusable controls is open), so in play they still walk the dock worker.
// One press can raise several actions (Esc is Pause and Back). Whoever acts on one calls
// ConsumeAction, which takes the other actions of the same press with it for that frame: a
// panel that closes on Esc does not also open the pause overlay behind it.
//
//   if (engine::Input::ConsumeAction(engine::InputAction::Pause)) OpenPauseOverlay();
//
// Like keys, an action fed between two frames is "down" during the next frame.
enum class InputAction : int { Pause, Confirm, Back, Up, Down, Left, Right, Count };

enum class GamepadButton : int {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight, Count
};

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

    // ---- the event stream (recording and replay) ----
    // Sees every feeding call above as it is made (a call made inside another, as ReleaseAll's
    // key releases, is not seen twice). Empty: nobody listens.
    static void SetObserver(InputObserver observer);
    // The platform's own events (focus, screen size) go to the observer through here.
    static void Observe(const InputEvent& event);
    // Makes the feeding call an event stands for; Focus and ScreenSize only reach the observer.
    static void Feed(const InputEvent& event);

    // ---- keys ----
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);   // pressed during this frame
    static bool GetKeyUp(KeyCode key);     // released during this frame

    // WASD and the arrow keys as a stick: each axis -1, 0 or 1, length at most 1. The arrow
    // keys count only while UI navigation is off.
    static Vector2 MovementAxis();

    // ---- actions ----
    static bool GetAction(InputAction action);       // held by any device
    static bool GetActionDown(InputAction action);   // pressed this frame and not consumed
    // GetActionDown, and when true the press is used up (with its sibling actions).
    static bool ConsumeAction(InputAction action);
    // Arrow keys, d-pad and stick move the focus instead of the character while this is on.
    static void SetUINavigation(bool on);
    static bool UINavigation();
    // Was the last press a mouse button or a finger (not a key, a pad button or the stick)?
    // True until the first key or pad press. The focus highlight shows only for keys and pads.
    static bool lastInputWasPointer();

    // ---- gamepad (fed by the SDL GameController adapter or by tests) ----
    static void GamepadButtonDown(GamepadButton button);
    static void GamepadButtonUp(GamepadButton button);
    // The left stick, each axis -1..1, y up (forward). Feeding it also raises the focus moves
    // when the stick is pushed past half way while UI navigation is on.
    static void SetGamepadStick(Vector2 stick);
    static bool GetGamepadButton(GamepadButton button);
    static Vector2 GamepadStick();
    // What the gamepad asks the character to do: the d-pad as a stick (length at most 1) when
    // it is held, else the left stick; zero while UI navigation is on. Not dead-zoned: the
    // on-screen joystick applies its own dead zone to it as to a drag.
    static Vector2 GamepadMovement();
    // Every gamepad button up and the stick centred (a controller unplugged mid-press).
    static void ReleaseGamepad();
    // Controllers attached now (the adapter keeps it current).
    static int gamepadCount();
    static void SetGamepadCount(int count);

    // ---- pointers ----
    static Vector2 mousePosition();
    static bool IsPointerPressed(int pointerId);
    static int pressedPointerCount();

    // Moves the queued pointer samples into OUT (cleared first, capacity kept).
    static void TakePointerEvents(std::vector<PointerSample>& out);
    static int queuedPointerEventCount();
};

}  // namespace engine
