/*
 * Opens the SDL window with its OpenGL ES 3.0 context, parses the window flags, turns SDL events
 * into state and callbacks, and paces the frames. Create runs Destroy first and so can be
 * repeated; sizes read from SDL pass through UpdateSizes into the shared Screen values. SetVSync
 * reports the mode really obtained, from which ChooseCap derives a frame cap. FramePacer::EndFrame
 * leaves its timings in members that VSyncFailed reads, so the two must be called in that order
 * each frame while the probe runs.
 */
#include "engine/platform/window.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace engine {
namespace {

// Accepts 0 to 100000 with nothing after the digits, so "12a" fails. A number too large for long
// comes back from strtol as LONG_MAX and fails the range test. out is written only on success.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 100000) return false;
    out = int(v);
    return true;
}

const char* VSyncName(VSyncMode m) {
    switch (m) {
        case VSyncMode::Off: return "off";
        case VSyncMode::On: return "on";
        case VSyncMode::Adaptive: return "adaptive";
    }
    return "?";
}

// A remembered place is used only while a good part of the window lands on a display that is
// still there.
bool PlacedOnADisplay(const WindowOptions& o) {
    if (o.x == WindowOptions::CENTERED || o.y == WindowOptions::CENTERED || o.mode != WindowMode::Windowed) return false;
    const SDL_Rect want{o.x, o.y, o.width, o.height};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect bounds, overlap;
        // At least 100 by 100 units must show on one display. A 1280-wide window at x = 1850 on a
        // single 1920-wide display shows only 70, so it is centred instead.
        if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_IntersectRect(&want, &bounds, &overlap) && overlap.w >= 100 &&
            overlap.h >= 100)
            return true;
    }
    return false;
}

}  // namespace

// These hold until Window::Create fills them in. Width and height are drawable pixels, which on a
// high-DPI display differ from window units.
int Screen::width = 1280;
int Screen::height = 720;
float Screen::uiScale = 1.0f;
float Screen::userUIScale = 1.0f;
float Screen::pixelRatio = 1.0f;

// True means the flag was recognised, not that its value was good: the caller must also look at
// error. A flag with a value leaves i on that value, so the caller's own increment moves past it.
// False leaves i and o untouched.
bool ParseWindowFlag(const std::vector<std::string>& args, size_t& i, WindowOptions& o, std::string& error) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    std::string v;
    if (a == "--fullscreen") {
        o.fullscreen = true;
    } else if (a == "--offscreen") {
        o.mode = WindowMode::Offscreen;
    } else if (a == "--headless") {
        o.mode = WindowMode::Headless;
    } else if (a == "--window") {
        if (!value(v)) return true;
        auto x = v.find_first_of("xX");
        int w = 0, h = 0;
        // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
        // "720x2" is not a number. Both halves are checked before o is touched, so a bad value
        // never leaves half a size behind.
        if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
            w < 64 || h < 64 || w > 16384 || h > 16384) {
            error = "--window expects WIDTHxHEIGHT (64..16384), got '" + v + "'";
            return true;
        }
        o.width = w;
        o.height = h;
    } else if (a == "--vsync") {
        if (!value(v)) return true;
        if (v == "on") o.vsync = VSyncMode::On;
        else if (v == "off") o.vsync = VSyncMode::Off;
        else if (v == "adaptive") o.vsync = VSyncMode::Adaptive;
        else error = "--vsync expects on, off or adaptive, got '" + v + "'";
    } else if (a == "--fps-cap") {
        if (!value(v)) return true;
        int n = 0;
        // 0 is valid and means no explicit cap; ChooseCap then picks one itself.
        if (!ParseInt(v, n) || n > 1000) error = "--fps-cap expects a number 0..1000, got '" + v + "'";
        else o.fpsCap = n;
    } else if (a == "--ui-scale") {
        if (!value(v)) return true;
        char* end = nullptr;
        float f = std::strtof(v.c_str(), &end);
        // The range test is written as a negation so that "nan", which strtof accepts, is refused
        // too: every comparison with NaN is false.
        if (v.empty() || *end != '\0' || !(f >= 0.5f && f <= 4.0f)) error = "--ui-scale expects 0.5..4, got '" + v + "'";
        else o.uiScale = f;
    } else {
        return false;
    }
    return true;
}

std::string DescribePaths() {
    return "saves:    " + Application::persistentDataPath() + "\n" +
           "settings: " + Application::configPath() + "\n" +
           "log:      " + Application::logPath() + "portivo.log (the runs before: portivo.1.log to portivo.3.log)\n" +
           "cache:    " + Application::cachePath() + "\n" +
           "data:     " + Application::assetsPath() + "\n";
}

std::string VersionText() {
    SDL_version linked;
    // Asks the SDL library loaded at run time, which can differ from the headers the program was
    // built with.
    SDL_GetVersion(&linked);
    return std::string("Portivo ") + PORTIVO_VERSION + " (SDL " + std::to_string(linked.major) + "." +
           std::to_string(linked.minor) + "." + std::to_string(linked.patch) + ", OpenGL ES 3.0)\n";
}

Window::~Window() { Destroy(); }

// On false nothing is left open: each failure after SDL has started goes through Destroy. The
// options are stored before anything else because SetVSync, UpdateSizes and SetFullscreen read
// them later.
bool Window::Create(const WindowOptions& opts) {
    Destroy();
    options = opts;
    options.uiScale = std::clamp(options.uiScale, 0.5f, 4.0f);
    quit = false;
    hasFocus = true;
    isMinimized = false;

    // A headless run never starts SDL. The requested size stands in for both the window and the
    // drawable, so code that reads Screen still gets usable numbers.
    if (options.mode == WindowMode::Headless) {
        Application::isHeadless = true;
        windowW = drawableW = options.width;
        windowH = drawableH = options.height;
        Screen::width = drawableW;
        Screen::height = drawableH;
        Screen::uiScale = uiScale();
        Screen::userUIScale = options.uiScale;
        Screen::pixelRatio = 1.0f;
        return true;
    }
    Application::isHeadless = false;

    // --offscreen wins over an SDL_VIDEODRIVER in the environment; a windowed run after an
    // offscreen one (tests) goes back to the usual driver choice.
    if (options.mode == WindowMode::Offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // EGL everywhere: the same GLES path on X11, Wayland and offscreen.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Losing focus must not minimise a fullscreen game behind the player's back.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::ErrorF("[Window]: Cannot start SDL video: {}", SDL_GetError());
        return false;
    }
    // Records that one SDL subsystem reference is held, so that Destroy gives back exactly one,
    // and none when the start failed.
    sdlVideo = true;

    // SDL uses these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // High DPI is allowed, so the drawable may have more pixels than the window has units;
    // UpdateSizes reads both. An offscreen window is neither resizable nor fullscreen, whatever
    // the options say.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.mode == WindowMode::Windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window = SDL_CreateWindow(options.title.c_str(), PlacedOnADisplay(options) ? options.x : SDL_WINDOWPOS_CENTERED,
                              PlacedOnADisplay(options) ? options.y : SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
        Log::ErrorF("[Window]: Cannot open a window: {}", SDL_GetError());
        Destroy();
        return false;
    }
    glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        Log::ErrorF("[Window]: Cannot create an OpenGL ES 3.0 context: {}", SDL_GetError());
        Destroy();
        return false;
    }
    // The swap interval belongs to the current context, so this must come before SetVSync.
    SDL_GL_MakeCurrent(window, glContext);
    SetVSync(options.vsync);
    UpdateSizes();
    Log::InfoF("[Window]: {} {}x{} (drawable {}x{}), vsync {}", SDL_GetCurrentVideoDriver(), windowW, windowH,
               drawableW, drawableH, VSyncName(vsyncActual));
    return true;
}

// The context goes before the window it was made for, and the subsystem last. Each handle is
// cleared after release, so a second call does nothing; Create, its failure paths and the
// destructor all rely on that.
void Window::Destroy() {
    if (glContext) SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlVideo = false;
}

// Returns the mode in force, which can be weaker than the one wanted: adaptive falls back to on,
// and on falls back to off. Callers should pace by the result, not by the request.
VSyncMode Window::SetVSync(VSyncMode wanted) {
    if (!glContext) return vsyncActual = VSyncMode::Off;
    // The offscreen swap never waits for a display; asking for vsync there would only lie.
    if (options.mode == WindowMode::Offscreen) {
        SDL_GL_SetSwapInterval(0);
        return vsyncActual = VSyncMode::Off;
    }
    if (wanted == VSyncMode::Adaptive) {
        // An interval of -1 is SDL's adaptive vsync, which swaps a late frame at once. Drivers
        // without it return an error, and plain vsync is tried next.
        if (SDL_GL_SetSwapInterval(-1) == 0) return vsyncActual = VSyncMode::Adaptive;
        wanted = VSyncMode::On;
    }
    if (wanted == VSyncMode::On) {
        if (SDL_GL_SetSwapInterval(1) == 0) return vsyncActual = VSyncMode::On;
        Log::Warning("[Window]: vsync is not available; the frame rate is capped instead");
    }
    SDL_GL_SetSwapInterval(0);
    return vsyncActual = VSyncMode::Off;
}

void Window::GetPosition(int& x, int& y) const {
    x = y = 0;
    if (window) SDL_GetWindowPosition(window, &x, &y);
}

void Window::SetUserUIScale(float s) {
    options.uiScale = std::clamp(s, 0.5f, 4.0f);
    Screen::uiScale = uiScale();
    Screen::userUIScale = options.uiScale;
}

// Does nothing for headless and offscreen runs. The option changes only once SDL has agreed, so
// after a failure it still describes the real window.
void Window::SetFullscreen(bool on) {
    if (!window || options.mode != WindowMode::Windowed) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::WarningF("[Window]: Cannot change fullscreen: {}", SDL_GetError());
        return;
    }
    options.fullscreen = on;
    UpdateSizes();
}

bool Window::SetIcon(const unsigned char* rgba, int width, int height) {
    if (!window || !rgba || width <= 0 || height <= 0) return false;
    // rgba must hold width * height * 4 bytes with no padding between rows. The surface borrows
    // those pixels, so freeing it leaves the caller's buffer alone; the const_cast only satisfies
    // SDL's signature.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        Log::WarningF("[Window]: Cannot make the icon: {}", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    return true;
}

int Window::displayRefreshRate() const {
    if (!window) return 60;
    SDL_DisplayMode m;
    int display = SDL_GetWindowDisplayIndex(window);
    // SDL reports a refresh rate of 0 when it does not know it, so that case also falls through to
    // 60.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &m) == 0 && m.refresh_rate > 0) return m.refresh_rate;
    return 60;
}

// Reads the size in window units and in pixels: a 1280x720 window at double scale has a 2560x1440
// drawable, and Screen gets the latter. If SDL gives no usable drawable size, the window size
// takes its place.
void Window::UpdateSizes() {
    if (!window) return;
    SDL_GetWindowSize(window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    if (drawableW <= 0 || drawableH <= 0) {
        drawableW = windowW;
        drawableH = windowH;
    }
    Screen::width = drawableW;
    Screen::height = drawableH;
    Screen::uiScale = uiScale();
    Screen::userUIScale = options.uiScale;
    Screen::pixelRatio = pixelRatio();
}

void Window::PollEvents() {
    if (!sdlVideo) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The hook sees every event first, before the state kept here changes in response to it.
        if (onEvent) onEvent(e);
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                Application::isQuitting = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_FOCUS_GAINED: {
                        bool now = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                        // Only a real change is passed on, so a repeated gain or loss is dropped.
                        // A set onFocusChanged replaces the broadcast to the world, so that
                        // handler must tell the world itself if it should know.
                        if (now != hasFocus) {
                            hasFocus = now;
                            if (onFocusChanged) onFocusChanged(now);
                            else if (World* w = World::CurrentOrNull()) w->BroadcastApplicationFocus(now);
                        }
                        break;
                    }
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: {
                        // SDL sends both SIZE_CHANGED and RESIZED for one resize by the user.
                        // Comparing with the old drawable size keeps onResized from firing twice.
                        int oldW = drawableW, oldH = drawableH;
                        UpdateSizes();
                        if ((oldW != drawableW || oldH != drawableH) && onResized) onResized(drawableW, drawableH);
                        break;
                    }
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: isMinimized = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED: isMinimized = false; break;
                    // SDL follows the closing of the last window with SDL_QUIT; both set the same
                    // flags, so the order and the repeat are harmless.
                    case SDL_WINDOWEVENT_CLOSE:
                        quit = true;
                        Application::isQuitting = true;
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

void Window::Swap() {
    if (window && glContext) SDL_GL_SwapWindow(window);
}

// ---------------------------------------------------------------------------------------------

FramePacer::FramePacer()
    : clock([] {
          using namespace std::chrono;
          // Seconds on the steady clock, which never jumps when the system time is changed.
          return duration<double>(steady_clock::now().time_since_epoch()).count();
      }),
      sleeper([](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

FramePacer::FramePacer(Clock c, Sleeper s) : clock(std::move(c)), sleeper(std::move(s)) {}

void FramePacer::SetTargetFrameRate(int f) {
    // Zero and negative rates both mean no cap, so ScreenSettings' default of -1 can be passed in
    // as it is. A real change clears nextDue, and the next EndFrame starts a new schedule.
    f = std::max(0, f);
    if (f == fps) return;   // callers may set it every frame; keep the cadence
    fps = f;
    nextDue = -1;
}

// Returns the seconds from the end of the previous frame to the end of this one, sleep included,
// and 0 for the first. Interval and arrival are taken before the sleep, so VSyncFailed can judge
// the swap apart from the cap.
double FramePacer::EndFrame() {
    double now = clock();
    interval = last < 0 ? 0.0 : now - last;  // before any sleep: what the frame and its swap took
    arrival = now;
    if (fps > 0) {
        double period = 1.0 / fps;
        // At 50 fps the period is 20 ms. Due at 1.020 and called at 1.015, it sleeps 5 ms and the
        // next due time is 1.040. Called at 1.030 it does not sleep but keeps 1.040, catching up;
        // called at 1.050, more than a period late, it restarts at 1.070 and does not rush out a
        // burst of frames.
        if (nextDue < 0 || now - nextDue > period) nextDue = now + period;   // first frame, or fell behind
        else {
            if (nextDue > now) {
                // The sleep may overshoot, so the clock is read again for dt. The due time
                // advances from the schedule and not from the wake-up, which keeps overshoots from
                // adding up.
                sleeper(nextDue - now);
                now = clock();
            }
            nextDue += period;
        }
    }
    double dt = last < 0 ? 0.0 : now - last;
    last = now;
    // A long stall reaches the game as at most a quarter of a second: a 3 s load returns 0.25.
    // Since last holds the true time, the rest is dropped and not handed to later frames.
    return std::clamp(dt, 0.0, 0.25);
}

// Treats each time as an angle within the period, adds the unit vectors and returns the length of
// their mean: 1 when all times share a phase, near 0 when they are spread out. With a 20 ms
// period, times 0, 20 and 60 ms give 1, while 0 and 10 ms point opposite ways and give 0. As
// angles wrap, a time just before a beat counts as close to one just after it.
double FramePacer::BeatAlignment(const double* times, int count, double period) {
    if (count <= 0 || !(period > 0.0)) return 0.0;
    constexpr double TURN = 6.283185307179586;
    double c = 0.0, s = 0.0;
    for (int i = 0; i < count; ++i) {
        // Relative to the first: the absolute clock is large and the phase wants its fraction.
        const double phase = std::fmod(times[i] - times[0], period) / period * TURN;
        c += std::cos(phase);
        s += std::sin(phase);
    }
    return std::sqrt(c * c + s * s) / count;
}

// Meant to be called once per frame, after EndFrame. It returns true only on the frame that
// completes the probe, and only if the claimed vsync does not hold; the caller must act on that
// one answer, as later calls return false while probeDone stays set.
bool FramePacer::VSyncFailed(bool vsyncClaimed, int displayRate) {
    if (probeDone) return false;
    if (!vsyncClaimed) {
        probeDone = true;
        if (fps > 0) Log::InfoF("[Window]: frame pacing: vsync off, frames capped at {} per second by sleeping", fps);
        return false;
    }
    if (++probed <= PROBE_WARMUP) {
        // Each warm-up frame overwrites slot 0, so the last of them becomes the starting point of
        // the first measured gap.
        arrivals[0] = arrival;
        return false;
    }
    const int n = probed - PROBE_WARMUP;   // 1..PROBE_FRAMES
    arrivals[n] = arrival;
    samples[n - 1] = arrivals[n] - arrivals[n - 1];
    costs[n - 1] = interval;
    if (n < PROBE_FRAMES) return false;
    probeDone = true;
    // PROBE_FRAMES gaps need one more arrival than that. Only samples and costs are sorted below;
    // arrivals stay in time order.
    const double alignment = BeatAlignment(arrivals, PROBE_FRAMES + 1, 1.0 / (displayRate > 0 ? displayRate : 60));
    std::sort(samples, samples + PROBE_FRAMES);
    std::sort(costs, costs + PROBE_FRAMES);
    // Medians, so that a few slow frames during loading do not decide the result.
    const double median = samples[PROBE_FRAMES / 2], cost = costs[PROBE_FRAMES / 2];
    // At 60 Hz the period is 16.7 ms, so a median gap of 10 ms or more passes the first test. A
    // game that makes only every second refresh, 33.3 ms apart, passes both, because whole
    // multiples of the period share a phase.
    const double period = 1.0 / (displayRate > 0 ? displayRate : 60);
    // Both: a swap that waits keeps the frames most of a period apart at least (a spinning one
    // without a cap is far quicker), and its returns keep to the display's beat however long
    // the frame took.
    const bool holds = median >= 0.6 * period && alignment >= 0.7;
    Log::InfoF("[Window]: frame pacing: vsync {} (frames {:.1f} ms apart, {:.1f} ms each before sleeping, {:.0f} % on the "
               "beat of {} Hz){}",
               holds ? "holds" : "does not hold", median * 1000.0, cost * 1000.0, alignment * 100.0, displayRate,
               holds ? "" : "; frames are capped by sleeping");
    return !holds;
}

int FramePacer::ChooseCap(const WindowOptions& o, VSyncMode actual, int displayRate) {
    // An explicit cap wins in every mode; without one, headless and offscreen runs are uncapped.
    if (o.fpsCap > 0) return o.fpsCap;
    if (o.mode != WindowMode::Windowed) return 0;
    const int rate = displayRate > 0 ? displayRate : 60;
    // Without vsync the cap is the display's rate itself. Otherwise the added tenth is rounded up:
    // 60 gives 66 and 144 gives 159.
    if (actual == VSyncMode::Off) return rate;
    // With vsync a safety cap a tenth above the display's rate: never reached while the swap
    // waits, and a swap that does not wait still cannot spin a core.
    return rate + (rate + 9) / 10;
}

}  // namespace engine
