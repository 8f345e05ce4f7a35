#pragma once
// The game's window and GL context. One code path, three modes:
//   Windowed   a real SDL2 window with an OpenGL ES 3.0 context
//   Offscreen  SDL's offscreen video driver: a real GLES 3 context (EGL pbuffer) with no display
//   Headless   no SDL video and no GL at all; the frame loop still runs
// Only the main thread touches a Window.

#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

enum class WindowMode { Windowed, Offscreen, Headless };

// The current drawable in pixels and the UI scale, kept up to date by the Window (headless: the
// size asked for). Screen points for cameras and input have their origin at the bottom-left.
struct Screen {
    static int width;
    static int height;
    static float uiScale;      // HiDPI pixel ratio × the user's setting
    static float userUIScale;  // the user's setting alone (--ui-scale), 1 by default
    static float pixelRatio;   // drawable pixels per window point: SDL mouse and touch come in points
};
enum class VSyncMode { Off, On, Adaptive };

struct WindowOptions {
    WindowMode mode = WindowMode::Windowed;
    int width = 1280;   // logical window size (points); the drawable may be larger on HiDPI
    int height = 720;
    // Window position in points; centred unless both are set (a place off every display is centred).
    static constexpr int CENTERED = -(1 << 30);
    int x = CENTERED, y = CENTERED;
    bool fullscreen = false;   // desktop fullscreen
    VSyncMode vsync = VSyncMode::Adaptive;
    int fpsCap = 0;            // frames per second; 0 = none beyond vsync (a cap is chosen if vsync fails)
    float uiScale = 1.0f;      // user setting on top of the HiDPI pixel ratio, clamped to [0.5, 4]
    std::string title = "Portivo";
};

// Reads the window flags of the command line:
//   --fullscreen  --window WxH  --vsync on|off|adaptive  --fps-cap N  --ui-scale F  --offscreen  --headless
// Consumes args[i] (and its value) when it is one of them and returns true; `error` is set (and true
// returned) when a known flag has a bad value. Unknown arguments return false and are left alone.
bool ParseWindowFlag(const std::vector<std::string>& args, size_t& i, WindowOptions& options,
                     std::string& error);

// The text of --print-paths: where saves, settings and logs live.
std::string DescribePaths();
// The text of --version: the game's version and the SDL it runs on.
std::string VersionText();

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window (or nothing, headless). False with a logged error when SDL or GL is unavailable.
    bool Create(const WindowOptions& options);
    void Destroy();

    // Drains SDL events: quit requests, focus, resize. Call once per frame before the world ticks.
    void PollEvents();
    // Presents the frame (no-op headless).
    void Swap();

    // Applies a vsync mode at run time: adaptive falls back to on, then to off. Returns what took.
    VSyncMode SetVSync(VSyncMode wanted);
    VSyncMode vsync() const { return vsyncActual; }

    WindowMode mode() const { return options.mode; }
    bool hasGL() const { return glContext != nullptr; }
    bool quitRequested() const { return quit; }
    void RequestQuit() { quit = true; }
    bool focused() const { return hasFocus; }
    // Minimised or hidden: nothing drawn would be seen.
    bool minimized() const { return isMinimized; }

    // Window size in points and the GL drawable in pixels (the viewport); equal without HiDPI.
    int width() const { return windowW; }
    int height() const { return windowH; }
    // The window's position on the desktop in points (0, 0 without a window).
    void GetPosition(int& x, int& y) const;
    int drawableWidth() const { return drawableW; }
    int drawableHeight() const { return drawableH; }
    float pixelRatio() const { return windowW > 0 ? float(drawableW) / float(windowW) : 1.0f; }
    // Scale for screen-space UI: the pixel ratio times the user's setting.
    float uiScale() const { return pixelRatio() * options.uiScale; }
    void SetUserUIScale(float s);

    // Desktop fullscreen on or off at run time (windowed mode only).
    void SetFullscreen(bool on);
    bool fullscreen() const { return options.fullscreen; }

    // The window's icon from RGBA pixels (rows top first); false when there is no window.
    bool SetIcon(const unsigned char* rgba, int width, int height);

    // The display's refresh rate in Hz, 60 when unknown.
    int displayRefreshRate() const;

    // Called with false when the window loses input focus and true when it gets it back. Unset,
    // the current World broadcasts it to components as OnApplicationFocus.
    std::function<void(bool)> onFocusChanged;
    // Called after the drawable size changed, with the new pixel size.
    std::function<void(int, int)> onResized;
    // Every SDL event is offered here first (input reads mouse, touch and keys from it).
    std::function<void(const SDL_Event&)> onEvent;

    SDL_Window* sdlWindow() const { return window; }

private:
    void UpdateSizes();

    WindowOptions options;
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    bool sdlVideo = false;
    bool quit = false;
    bool hasFocus = true;
    bool isMinimized = false;
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    VSyncMode vsyncActual = VSyncMode::Off;
};

// Keeps the loop from spinning: sleeps until the next frame is due when a cap is set. With a working
// vsync the swap waits and no cap is needed; with none the pacer supplies one.
class FramePacer {
public:
    using Clock = std::function<double()>;                 // seconds, monotonic
    using Sleeper = std::function<void(double seconds)>;

    FramePacer();                                          // steady clock, real sleep
    FramePacer(Clock clock, Sleeper sleeper);              // injected (tests)

    // Frames per second; 0 = uncapped. Setting the same rate again changes nothing.
    void SetTargetFrameRate(int fps);
    int targetFrameRate() const { return fps; }

    // Call once per frame after presenting. Sleeps off the rest of the frame's budget and returns
    // the seconds since the previous call (the frame's delta, clamped to [0, 0.25]).
    double EndFrame();

    // Vsync may be granted and still not hold (a plain X server, some drivers): the swap returns at
    // once and the loop would spin a core. Call once per frame after EndFrame with whether vsync
    // is believed on and the display's rate. Over the first frames it measures when each swap
    // returned; returns true once, when the swaps did not keep to the display's beat, and the
    // caller then turns vsync off so the sleeping cap takes over. Logs the chosen pacing once.
    // A swap that waits returns on the display's refresh: the gaps between returns are whole
    // periods whatever the frame costs. A frame slower than the period without vsync has gaps of
    // its own length, which fall anywhere between refreshes.
    bool VSyncFailed(bool vsyncClaimed, int displayRate);
    // How closely TIMES (seconds) keep to a beat of PERIOD: 1 when all fall on it, near 0 when
    // they are spread over it (the length of the mean of their phases as unit vectors).
    static double BeatAlignment(const double* times, int count, double period);
    double lastInterval() const { return interval; }

    // Chooses the cap from the options and what vsync actually did: an explicit --fps-cap wins; a
    // windowed run without vsync caps at the display rate, with vsync a tenth above it; offscreen and headless runs are uncapped
    // unless told (they are batch runs that should finish fast).
    static int ChooseCap(const WindowOptions& options, VSyncMode actual, int displayRate);

private:
    Clock clock;
    Sleeper sleeper;
    int fps = 0;
    double last = -1;
    double nextDue = -1;
    double interval = 0;  // seconds from the previous EndFrame to this one's start, before sleeping
    double arrival = 0;   // clock at this EndFrame's start: just after the swap
    // The vsync probe: a few frames to settle, then PROBE_FRAMES intervals.
    static constexpr int PROBE_WARMUP = 10;
    static constexpr int PROBE_FRAMES = 30;
    int probed = 0;
    bool probeDone = false;
    double samples[PROBE_FRAMES] = {};     // gaps between swap returns
    double arrivals[PROBE_FRAMES + 1] = {};  // the swap returns themselves
    double costs[PROBE_FRAMES] = {};         // each frame's own time, swap included, before sleeping
};

}  // namespace engine
