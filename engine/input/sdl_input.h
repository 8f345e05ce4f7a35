#pragma once
// Turns SDL events into Input calls. Mouse coordinates (window points, y down) and touch
// coordinates (0..1 of the window) become drawable pixels with a bottom-left origin.
// Touch-synthesised mouse events are ignored: touches arrive as themselves. Controller events
// go on to the gamepad adapter (sdl_gamepad.h).

union SDL_Event;
struct SDL_Window;

namespace engine {

struct SdlInputSizes {
    int windowWidth = 0, windowHeight = 0;       // points
    int drawableWidth = 0, drawableHeight = 0;   // pixels
};

// Returns true when the event was an input event.
bool FeedSdlEvent(const SDL_Event& event, const SdlInputSizes& sizes);
// Reads the display's dpi into DisplayMetrics::dpi (kept as it was when SDL does not know).
void SetDisplayDpiFromSdl(SDL_Window* window);

}  // namespace engine
