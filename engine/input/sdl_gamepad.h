#pragma once
// SDL GameController events to Input: buttons, the d-pad and the left stick of every attached
// controller (they all feed the one gamepad state), hot-plug with a log line, and the rumble
// behind Haptics. Needs SDL_INIT_GAMECONTROLLER; the controllers attached at start arrive as
// "added" events like any plugged in later.

union SDL_Event;

namespace engine {

// Stick readings shorter than this are the stick at rest (worn sticks never read zero); longer
// ones pass unchanged, and the on-screen joystick's own dead zone applies after.
constexpr float GAMEPAD_STICK_REST = 0.1f;

// Starts SDL's GameController subsystem (after the window's SDL start); false, logged, when it
// cannot: the game then plays without a gamepad.
bool StartSdlGamepads();
// Returns true when the event was a controller event.
bool FeedSdlGamepadEvent(const SDL_Event& event);
// Closes every open controller, lets go of what they held and stops the subsystem.
void CloseSdlGamepads();
int OpenSdlGamepadCount();

}  // namespace engine
