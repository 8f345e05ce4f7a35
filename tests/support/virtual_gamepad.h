#pragma once
// A real SDL GameController for tests: a virtual joystick of the controller type, driven by
// setting its buttons and axes; Pump() runs SDL's event queue through the game's adapter, as a
// window's event loop does. Rumble requests are counted.

#include "engine/input/sdl_gamepad.h"
#include "engine/input/sdl_input.h"

#include <SDL.h>

namespace testing_support {

class VirtualGamepad {
public:
    // False (and the test should skip) when this SDL cannot make a virtual controller.
    bool Attach() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (!engine::StartSdlGamepads()) return false;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16) -> int {
            auto* pad = static_cast<VirtualGamepad*>(self);
            ++pad->rumbles;
            pad->lastRumble = low;
            return 0;
        };
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        Pump();   // the "added" event opens it in the adapter
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        return joystick != nullptr && engine::OpenSdlGamepadCount() > 0;
    }
    void Detach() {
        if (index < 0) return;
        SDL_JoystickDetachVirtual(index);
        index = -1;
        joystick = nullptr;
        Pump();
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        Pump();
    }
    // -1..1 with y up, as the game reads it (SDL's y runs down).
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Raw(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, Raw(-y));
        Pump();
    }
    void Pump() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) engine::FeedSdlEvent(e, {1280, 720, 1280, 720});
    }
    ~VirtualGamepad() {
        Detach();
        engine::CloseSdlGamepads();
    }

    int rumbles = 0;
    Uint16 lastRumble = 0;

private:
    static Sint16 Raw(float v) { return static_cast<Sint16>(v >= 0 ? v * 32767.0f : v * 32768.0f); }
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

}  // namespace testing_support
