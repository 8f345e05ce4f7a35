/*
 * Decides per frame how fast a desktop window runs and whether it draws, and handles its
 * fullscreen and screenshot keys. Events come in first: they refresh lastEvent through NoteEvent,
 * and OnEvent may only set a flag. The loop then picks a cap from AwayFrameCap or RestCap, feeds
 * back measured costs with AddFrameCost and asks ShouldDraw. AfterDraw runs last, before the
 * buffer swap, and turns a pending flag into a file and a notice. Times passed in as now must come
 * from the same clock as Now().
 */
#include "app/desktop_window.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "framework/localization/localization.h"
#include "framework/ui/ui_notice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <system_error>

#include <time.h>

namespace portivo {
namespace {

bool IsAltEnter(const SDL_Keysym& k) { return (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0; }

// The path as the player knows it: the home folder as "~".
std::string ForDisplay(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (home && home[0] && path.rfind(home, 0) == 0 && path.size() > std::char_traits<char>::length(home))
        return "~" + path.substr(std::char_traits<char>::length(home));
    return path;
}

}  // namespace

DesktopWindow::DesktopWindow() {
    // Text that is not a number reads as 0 and negatives are raised to 0, both of which leave the
    // statistics off.
    if (const char* v = std::getenv("PORTIVO_FRAME_STATS")) statsPeriod = std::max(0.0, std::atof(v));
}

void DesktopWindow::CountFrame(int frameCap, bool drawn) {
    if (statsPeriod <= 0) return;
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    // The first call only opens the interval and is not counted, so statsFrames equals the number
    // of gaps between frames and the mean is exact.
    if (statsStart < 0) {
        statsStart = now;
        return;
    }
    ++statsFrames;
    statsDrawn += drawn ? 1 : 0;
    if (now - statsStart < statsPeriod) return;
    engine::Log::InfoF("[Window]: frame stats: {} frames in {:.2f} s, {:.1f} ms a frame (cap {}), {} drawn", statsFrames,
                       now - statsStart, 1000.0 * (now - statsStart) / statsFrames, frameCap, statsDrawn);
    statsStart = now;
    statsFrames = 0;
    statsDrawn = 0;
}

double DesktopWindow::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double DesktopWindow::ProcessCpuSeconds() {
    timespec t{};
    // A negative result marks a failed reading; AddFrameCost drops negative costs.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return -1.0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Play resets stillSince, so each new standstill gets its own settling time. Stopping at 100.0 s
// with no later event or animation draws until 100.75 s, then about every 2 s, counted from the
// last drawn frame.
bool DesktopWindow::ShouldDraw(bool still, bool animating, double now) {
    if (!still) {
        stillSince = -1;
        lastDraw = now;
        return true;
    }
    if (stillSince < 0) stillSince = now;
    const bool draw = animating || now - stillSince < STILL_SETTLE_SECONDS || now - lastEvent < STILL_SETTLE_SECONDS ||
                      now - lastDraw >= STILL_REDRAW_SECONDS;
    if (draw) lastDraw = now;
    return draw;
}

void DesktopWindow::AddFrameCost(double cpuSeconds) {
    // Written as a negation so that NaN is rejected along with negative costs.
    if (!(cpuSeconds >= 0.0)) return;
    // The array is a ring: once it is full, the oldest cost is overwritten.
    costs[costNext] = cpuSeconds;
    costNext = (costNext + 1) % COST_FRAMES;
    costCount = std::min(costCount + 1, COST_FRAMES);
}

// Uses the median cost, so a few slow frames do not lower the rate. With a median of 0.04 s, 0.5 /
// 0.04 gives 12 frames per second, and a cap of 60 becomes 12; at 0.1 s the result 5 is raised to
// 10.
int DesktopWindow::RestCap(int cap, double now) const {
    // The ring must be full first, since the median below reads all COST_FRAMES entries.
    if (now - lastEvent < REST_SECONDS || costCount < COST_FRAMES) return cap;
    double sorted[COST_FRAMES];
    // nth_element reorders its input, and costs must keep its ring order.
    std::copy(costs, costs + COST_FRAMES, sorted);
    std::nth_element(sorted, sorted + COST_FRAMES / 2, sorted + COST_FRAMES);
    const double cost = sorted[COST_FRAMES / 2];
    if (!(cost > 0.0)) return cap;
    const int affordable = std::max(REST_MIN_FPS, static_cast<int>(REST_CPU / cost));
    // A cap of 0 means no limit, so a plain minimum would wrongly keep it at 0.
    return cap > 0 ? std::min(cap, affordable) : affordable;
}

bool DesktopWindow::OnEvent(const SDL_Event& e, engine::Window& window) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keysym& k = e.key.keysym;
    if (k.mod & KMOD_CTRL) return false;  // Ctrl+F9..F12 open the debug pages
    const bool fullscreenKey = k.scancode == SDL_SCANCODE_F11 || IsAltEnter(k);
    const bool screenshotKey = k.scancode == SDL_SCANCODE_F12;
    if (!fullscreenKey && !screenshotKey) return false;
    // Repeats and key releases do nothing here but still return true, so holding F11 toggles once
    // and the game gets no stray half of the key press.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (fullscreenKey) {
            window.SetFullscreen(!window.fullscreen());
            engine::Log::InfoF("[Window]: fullscreen {}", window.fullscreen() ? "on" : "off");
        } else {
            // Only noted here; the picture is taken in AfterDraw, once a frame has been drawn.
            screenshotRequested = true;
        }
    }
    return true;
}

bool DesktopWindow::ApplyIcon(engine::Window& window) {
    const std::string path = engine::Application::assetsPath() + "sprites/window_icon.png";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    // The open check comes first, so a missing file is never decoded and the log names the right
    // reason.
    if (!in.is_open() || !engine::DecodeImage(bytes, w, h, rgba, error)) {
        engine::Log::WarningF("[Window]: No icon from {}: {}", path, in.is_open() ? error : "cannot open it");
        return false;
    }
    return window.SetIcon(rgba.data(), w, h);
}

int DesktopWindow::AwayFrameCap(bool focused, bool minimised, bool paused) {
    // The order matters: a minimised window stays at its own rate whatever its focus, and leaving
    // the window outranks the pause menu.
    if (minimised) return MINIMISED_FPS;
    if (!focused) return UNFOCUSED_FPS;
    if (paused) return PAUSED_FPS;
    return 0;
}

void DesktopWindow::AfterDraw(engine::Renderer& renderer) {
    if (!screenshotRequested) return;
    // Cleared before saving, so a failed write is reported once and not tried again every frame.
    screenshotRequested = false;
    std::string errorKey, where;
    const std::string path = SaveScreenshot(renderer, errorKey, where);
    if (path.empty()) {
        // The error key names a localized text, and the shortened path fills its placeholder.
        const std::string message = Orvanta::Localization::Format(errorKey, ForDisplay(where));
        engine::Log::ErrorF("[Screenshot]: {}", message);
        Orvanta::UINotice::Show(message);
        return;
    }
    engine::Log::InfoF("[Screenshot]: saved to {}", path);
    Orvanta::UINotice::Show(Orvanta::Localization::Format("notice.screenshot_saved", ForDisplay(path)));
}

std::string DesktopWindow::ScreenshotFolder() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    // Unset, empty and relative values all fall through to the data folder.
    if (pictures && pictures[0] == '/') {
        std::string folder = pictures;
        if (folder.back() != '/') folder.push_back('/');
        return folder + "portivo/";
    }
    return engine::Application::persistentDataPath();
}

std::string DesktopWindow::NextScreenshotPath(const std::string& folder, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string base = folder + "portivo-" + stamp;
    std::string path = base + ".png";
    std::error_code ec;
    // Two shots in the same second share a stamp, so the second gets "-2". The error_code overload
    // keeps a failed lookup from throwing; it counts as not existing and ends the search.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

std::string DesktopWindow::SaveScreenshot(engine::Renderer& renderer, std::string& errorKey, std::string& where) {
    const std::string folder = ScreenshotFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories sets no error for a folder that is already there, so its return value is
    // not used.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        errorKey = "notice.screenshot_no_folder";
        where = folder;
        return {};
    }
    const std::string path = NextScreenshotPath(folder, std::time(nullptr));
    if (!renderer.SaveScreenshot(path)) {
        errorKey = "notice.screenshot_not_written";
        where = path;
        return {};
    }
    return path;
}

}  // namespace portivo
