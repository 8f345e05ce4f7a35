/*
 * Translates SDL keyboard, mouse, touch and focus events into Input calls and passes event types
 * it does not handle to the gamepad adapter. Keys go through MapKey; pointer positions are first
 * converted to drawable pixels with the sizes the caller gives for that event. Touches also pass
 * through a table of finger slots that lives between events: a press claims a slot, a motion looks
 * it up and a release frees it. Losing focus clears that table together with Input's own state, so
 * the two agree on which fingers are down.
 */
#include "engine/input/sdl_input.h"

#include "engine/input/display_metrics.h"
#include "engine/input/input.h"
#include "engine/input/sdl_gamepad.h"

#include <SDL.h>

#include <array>

namespace engine {
namespace {

// Movement keys and the digit row go by where the key sits (scancode), so WASD is the same
// four keys on AZERTY (ZQSD), Dvorak or any other layout, and 1-9 need no shift on AZERTY.
KeyCode MapByPosition(SDL_Scancode c) {
    switch (c) {
        case SDL_SCANCODE_W: return KeyCode::W;
        case SDL_SCANCODE_A: return KeyCode::A;
        case SDL_SCANCODE_S: return KeyCode::S;
        case SDL_SCANCODE_D: return KeyCode::D;
        // Zero is on its own because SDL numbers it after 9, while KeyCode puts Alpha0 before
        // Alpha1.
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        default: break;
    }
    // Both enums run 1 to 9 without gaps, so the offset carries over: SDL_SCANCODE_3 is 2 past
    // SDL_SCANCODE_1 and gives Alpha3. Reordering KeyCode would break this.
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (c - SDL_SCANCODE_1));
    return KeyCode::None;
}

// The rest by what the key says (keycode): F opens the store, so it is the key labelled F
// wherever the layout puts it.
KeyCode MapByLabel(SDL_Keycode k) {
    switch (k) {
        case SDLK_f: return KeyCode::F;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: break;
    }
    // This relies on F1 to F12 being consecutive in both enums: F5 is 4 past F1 on either side.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

// Position is tried first, so on AZERTY the key labelled Z gives W. A key found in neither table
// gives None.
KeyCode MapKey(const SDL_Keysym& key) {
    const KeyCode byPosition = MapByPosition(key.scancode);
    return byPosition != KeyCode::None ? byPosition : MapByLabel(key.sym);
}

// SDL finger ids are arbitrary 64-bit values; the UI wants small stable ones.
constexpr int MAX_FINGERS = 10;
// Entry i of both arrays describes one finger. An id counts only while its flag is set, since zero
// could be a real finger id.
std::array<SDL_FingerID, MAX_FINGERS> fingerIds{};
std::array<bool, MAX_FINGERS> fingerUsed{};

// Takes the lowest free slot, and slots in use do not move: with fingers in 0 and 1, lifting the
// first and pressing another puts the new one in 0 while 1 stays. Returns -1 for an unknown
// finger, or when all ten slots are taken.
int FingerSlot(SDL_FingerID id, bool create) {
    for (int i = 0; i < MAX_FINGERS; ++i)
        if (fingerUsed[size_t(i)] && fingerIds[size_t(i)] == id) return i;
    if (!create) return -1;
    for (int i = 0; i < MAX_FINGERS; ++i)
        if (!fingerUsed[size_t(i)]) {
            fingerUsed[size_t(i)] = true;
            fingerIds[size_t(i)] = id;
            return i;
        }
    return -1;
}

// Scales points to pixels, then flips y: in an 800x600 window with a 1600x1200 drawable, (100, 50)
// becomes (200, 1100). A window size of zero or less falls back to a scale of 1 instead of
// dividing by it.
Vector2 FromWindowPoint(int x, int y, const SdlInputSizes& s) {
    float sx = s.windowWidth > 0 ? float(s.drawableWidth) / float(s.windowWidth) : 1.0f;
    float sy = s.windowHeight > 0 ? float(s.drawableHeight) / float(s.windowHeight) : 1.0f;
    return Vector2(float(x) * sx, float(s.drawableHeight) - float(y) * sy);
}

// Touch positions are fractions of the window, so the drawable size alone is enough: y = 0.25 of
// 1200 pixels becomes 900.
Vector2 FromTouch(float x, float y, const SdlInputSizes& s) {
    return Vector2(x * float(s.drawableWidth), (1.0f - y) * float(s.drawableHeight));
}

}  // namespace

bool FeedSdlEvent(const SDL_Event& e, const SdlInputSizes& sizes) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // SDL repeats the down event while a key is held; only the first one is a press.
            if (!e.key.repeat) Input::KeyDown(MapKey(e.key.keysym));
            return true;
        case SDL_KEYUP:
            Input::KeyUp(MapKey(e.key.keysym));
            return true;
        case SDL_MOUSEBUTTONDOWN:
            // Other mouse buttons are reported as handled but feed nothing, so they cannot start
            // or end the mouse pointer's press.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            Input::PointerDown(Input::MOUSE_POINTER_ID, FromWindowPoint(e.button.x, e.button.y, sizes));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            Input::PointerUp(Input::MOUSE_POINTER_ID, FromWindowPoint(e.button.x, e.button.y, sizes));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            Input::PointerMove(Input::MOUSE_POINTER_ID, FromWindowPoint(e.motion.x, e.motion.y, sizes));
            return true;
        case SDL_FINGERDOWN: {
            int slot = FingerSlot(e.tfinger.fingerId, true);
            if (slot >= 0) Input::PointerDown(slot, FromTouch(e.tfinger.x, e.tfinger.y, sizes));
            return true;
        }
        // Motion and release do not create slots, so a finger whose press found no room stays
        // ignored until it is pressed again.
        case SDL_FINGERMOTION: {
            int slot = FingerSlot(e.tfinger.fingerId, false);
            if (slot >= 0) Input::PointerMove(slot, FromTouch(e.tfinger.x, e.tfinger.y, sizes));
            return true;
        }
        case SDL_FINGERUP: {
            int slot = FingerSlot(e.tfinger.fingerId, false);
            if (slot >= 0) {
                Input::PointerUp(slot, FromTouch(e.tfinger.x, e.tfinger.y, sizes));
                // The slot is freed only after the release has gone out under its number; the next
                // finger down may then reuse it.
                fingerUsed[size_t(slot)] = false;
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                Input::ReleaseAll();
                // The release events of these fingers may not arrive, and their slots would stay
                // taken. A finger still down finds no slot from here on.
                fingerUsed.fill(false);
            }
            return false;
        default:
            return FeedSdlGamepadEvent(e);
    }
}

// Takes SDL's diagonal dpi; a null window, an unknown display, a failed query or a zero reading
// leaves the previous value.
void SetDisplayDpiFromSdl(SDL_Window* window) {
    if (!window) return;
    int index = SDL_GetWindowDisplayIndex(window);
    float ddpi = 0;
    if (index >= 0 && SDL_GetDisplayDPI(index, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) DisplayMetrics::dpi = ddpi;
}

}  // namespace engine
