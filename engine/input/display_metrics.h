#pragma once
// The display's pixel density, which the window's Screen does not carry. Set by the platform
// (SetDisplayDpiFromSdl in sdl_input.h) or by tests; 0 means unknown.

namespace engine {

struct DisplayMetrics {
    static float dpi;   // dots per inch of the display the window is on
};

}  // namespace engine
