#pragma once
// What a desktop window does beyond the game: F11 and Alt+Enter toggle fullscreen, F12 takes a
// screenshot into the pictures folder, and a window the player is not looking at runs slowly
// (unfocused) or draws nothing at all (minimised). Batch runs (headless, offscreen) have none of it.

#include <ctime>
#include <string>

union SDL_Event;

namespace engine {
class Renderer;
class Window;
}  // namespace engine

namespace portivo {

class DesktopWindow {
public:
    // Frames per second while the window has no focus: enough for the pause overlay to fade in.
    static constexpr int UNFOCUSED_FPS = 5;
    // Minimised: nothing is drawn; the loop only wakes for events and the game's clock.
    static constexpr int MINIMISED_FPS = 5;

    // Gives WINDOW the game's icon (assets/sprites/window_icon.png); a missing or broken picture
    // is logged and the window keeps the system's.
    static bool ApplyIcon(engine::Window& window);

    // Handles the window's own keys; true when the event was one (the game never sees it).
    bool OnEvent(const SDL_Event& event, engine::Window& window);

    // The pause menu over a frozen harbour needs no more than this to answer at once.
    static constexpr int PAUSED_FPS = 30;

    // The frame cap while the player is away or the game is paused, or 0 while it is played.
    static int AwayFrameCap(bool focused, bool minimised, bool paused = false);

    // Call after the frame is drawn and before it is presented: writes a requested screenshot
    // and tells the player where it went (log and an on-screen notice), or why it could not.
    void AfterDraw(engine::Renderer& renderer);
    bool screenshotPending() const { return screenshotRequested; }

    // Where F12 screenshots go: $XDG_PICTURES_DIR/portivo/ when that is set to an absolute
    // path, else the game's data folder. Ends with '/'.
    static std::string ScreenshotFolder();
    // A file in FOLDER named after the local time NOW that does not exist yet
    // ("portivo-2026-12-24-193005.png", then "-2", "-3", ...).
    static std::string NextScreenshotPath(const std::string& folder, std::time_t now);
    // Writes the frame on screen to the screenshot folder. The written path, or empty with the
    // string key of the reason in ERROR_KEY and the folder or file it concerns in WHERE.
    static std::string SaveScreenshot(engine::Renderer& renderer, std::string& errorKey, std::string& where);

    // For measurements (bench/app/window_cpu.sh): with PORTIVO_FRAME_STATS=S in the
    // environment, every S seconds the log gets the frames drawn and their mean interval.
    DesktopWindow();
    void CountFrame(int frameCap, bool drawn = true);

    // Whether to draw this frame. A window whose game stands still (paused, or the player away)
    // shows the same picture frame after frame: it is drawn for a short while after it stopped
    // and after each event (a key, the pointer, the window shown again), while an interface
    // animation runs, and otherwise once every STILL_REDRAW_SECONDS, so a notice still fades.
    static constexpr double STILL_SETTLE_SECONDS = 0.75;
    static constexpr double STILL_REDRAW_SECONDS = 2.0;
    bool ShouldDraw(bool still, bool animating, double now);
    // Seconds on a steady clock, and the processor seconds the whole process has used.
    static double Now();
    static double ProcessCpuSeconds();
    // Any event the window gets: input, focus, exposure.
    void NoteEvent(double now) { lastEvent = now; }

    // At rest in play (no event for REST_SECONDS), frames whose processor time would take more
    // than REST_CPU of a core at the chosen rate lower the rate, down to REST_MIN_FPS: a slow
    // (software) renderer does not keep whole cores busy while nobody plays. A renderer with
    // cheap frames is never slowed.
    static constexpr double REST_SECONDS = 3.0;
    static constexpr double REST_CPU = 0.5;
    static constexpr int REST_MIN_FPS = 10;
    // The processor seconds (every thread) the last drawn frame took.
    void AddFrameCost(double cpuSeconds);
    // The cap to use now instead of CAP (frames per second, 0 = none).
    int RestCap(int cap, double now) const;

private:
    static constexpr int COST_FRAMES = 31;
    double costs[COST_FRAMES] = {};
    int costCount = 0, costNext = 0;
    double lastEvent = -1e9;
    double lastDraw = -1e9;
    double stillSince = -1;   // when the game last came to stand still; -1 while it plays
    int statsDrawn = 0;
    bool screenshotRequested = false;
    double statsPeriod = 0;
    double statsStart = -1;
    int statsFrames = 0;
};

}  // namespace portivo
