/*
 * Opens SDL game controllers as they attach and turns their button and left-stick events into
 * Input calls, merging them all into one shared gamepad state. Device-added events fill the pads
 * list, button and axis events are looked up there by instance id and dropped when the id is
 * unknown, and a removal takes the entry out again. Changes to the list are followed by Opened,
 * which refreshes Input's count and gives Haptics the rumble function or takes it away.
 * StartSdlGamepads comes first; CloseSdlGamepads empties the list and the state so that a later
 * start begins afresh.
 */
#include "engine/input/sdl_gamepad.h"

#include "engine/core/log.h"
#include "engine/input/haptics.h"
#include "engine/input/input.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// The list owns the controller handle: it is closed on removal or in CloseSdlGamepads. The id is
// SDL's instance id, which stays the same while the device is attached.
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
};

std::vector<Pad> pads;
bool started = false;
// The last stick reading before the rest cut. SDL reports each axis in its own event, so the other
// axis has to be remembered here.
Vector2 stickRaw{0.0f};

bool MapButton(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
        default: return false;
    }
}

// The pointer goes into the vector, so a push_back or erase makes it invalid; callers here only
// test it for null.
Pad* Find(SDL_JoystickID id) {
    for (Pad& p : pads)
        if (p.id == id) return &p;
    return nullptr;
}

// The rest cut looks at the length of both axes together: (0.06, 0.06) is about 0.085 long and
// becomes zero, while (0.09, 0.09) is about 0.127 and passes whole. stickRaw stays uncut, so a
// small x still counts once y grows.
void FeedStick() {
    Vector2 v = stickRaw;
    if (glm::length(v) < GAMEPAD_STICK_REST) v = Vector2(0.0f);
    Input::SetGamepadStick(v);
}

// A Sint16 runs from -32768 to 32767, so each side has its own divisor and both ends land exactly
// on -1 and 1.
float AxisValue(Sint16 raw) { return raw >= 0 ? float(raw) / 32767.0f : float(raw) / 32768.0f; }

// Strength must lie in 0..1 for the level to fit 16 bits: 0.5 gives 32768 for the first motor and
// 16384 for the second. A time of 0.25 becomes 250 ms.
void Rumble(float strength, float seconds) {
    const auto level = static_cast<Uint16>(std::lround(strength * 65535.0f));
    const auto ms = static_cast<Uint32>(std::lround(seconds * 1000.0f));
    // The heavy motor carries a strong pulse, the light one a short tick.
    for (const Pad& p : pads) SDL_GameControllerRumble(p.controller, level, static_cast<Uint16>(level / 2), ms);
}

void Opened() {
    Input::SetGamepadCount(static_cast<int>(pads.size()));
    Haptics::SetDevice(pads.empty() ? nullptr : &Rumble);
}

}  // namespace

// Repeated calls return early because SDL counts subsystem starts, and CloseSdlGamepads gives back
// just one.
bool StartSdlGamepads() {
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::WarningF("[Gamepad]: no gamepad support: {}", SDL_GetError());
        return false;
    }
    started = true;
    return true;
}

bool FeedSdlGamepadEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For "added" the index is a device index, not an instance id.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::WarningF("[Gamepad]: cannot open controller {}: {}", e.cdevice.which, SDL_GetError());
                return true;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (Find(id)) {   // already open (the start-up list and its event both name it)
                // SDL counts opens of the same device, so this close returns the extra one and the
                // listed handle stays valid.
                SDL_GameControllerClose(c);
                return true;
            }
            pads.push_back({c, id});
            const char* name = SDL_GameControllerName(c);
            Log::InfoF("[Gamepad]: connected \"{}\" ({} attached)", name ? name : "controller", pads.size());
            Opened();
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            for (size_t i = 0; i < pads.size(); ++i)
                if (pads[i].id == e.cdevice.which) {
                    SDL_GameControllerClose(pads[i].controller);
                    pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(i));
                    Log::InfoF("[Gamepad]: disconnected ({} attached)", pads.size());
                    // Whatever it held lets go: no direction or button stays stuck.
                    stickRaw = Vector2(0.0f);
                    // The gamepad state is shared, so this also lets go of what the remaining
                    // controllers hold.
                    Input::ReleaseGamepad();
                    Opened();
                    break;
                }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!Find(e.cbutton.which)) return true;
            GamepadButton b;
            if (!MapButton(e.cbutton.button, b)) return true;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) Input::GamepadButtonDown(b);
            else Input::GamepadButtonUp(b);
            return true;
        }
        // Other axes, the right stick and the triggers among them, are taken as handled but not
        // fed. A stick pushed fully up reads -32768 and becomes y = 1.
        case SDL_CONTROLLERAXISMOTION: {
            if (!Find(e.caxis.which)) return true;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickRaw.x = AxisValue(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickRaw.y = -AxisValue(e.caxis.value);   // SDL's y is down
            else return true;
            FeedStick();
            return true;
        }
        default: return false;
    }
}

// Handles are closed before the subsystem that backs them stops, and Opened sees an empty list, so
// the count drops to 0 and the rumble is detached.
void CloseSdlGamepads() {
    for (const Pad& p : pads) SDL_GameControllerClose(p.controller);
    pads.clear();
    stickRaw = Vector2(0.0f);
    Input::ReleaseGamepad();
    Opened();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

int OpenSdlGamepadCount() { return static_cast<int>(pads.size()); }

}  // namespace engine
