#include "app/desktop_window.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "framework/localization/localization.h"
#include "framework/ui/ui_notice.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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

bool DesktopWindow::OnEvent(const SDL_Event& e, engine::Window& window) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keysym& k = e.key.keysym;
    if (k.mod & KMOD_CTRL) return false;  // Ctrl+F9..F12 open the debug pages
    const bool fullscreenKey = k.scancode == SDL_SCANCODE_F11 || IsAltEnter(k);
    const bool screenshotKey = k.scancode == SDL_SCANCODE_F12;
    if (!fullscreenKey && !screenshotKey) return false;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (fullscreenKey) {
            window.SetFullscreen(!window.fullscreen());
            engine::Log::InfoF("[Window]: fullscreen {}", window.fullscreen() ? "on" : "off");
        } else {
            screenshotRequested = true;
        }
    }
    return true;
}

int DesktopWindow::AwayFrameCap(bool focused, bool minimised) {
    if (minimised) return MINIMISED_FPS;
    if (!focused) return UNFOCUSED_FPS;
    return 0;
}

void DesktopWindow::AfterDraw(engine::Renderer& renderer) {
    if (!screenshotRequested) return;
    screenshotRequested = false;
    std::string errorKey, where;
    const std::string path = SaveScreenshot(renderer, errorKey, where);
    if (path.empty()) {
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
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

std::string DesktopWindow::SaveScreenshot(engine::Renderer& renderer, std::string& errorKey, std::string& where) {
    const std::string folder = ScreenshotFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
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
