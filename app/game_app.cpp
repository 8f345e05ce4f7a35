#include "app/game_app.h"

#include "app/batch_step.h"
#include "app/desktop_window.h"
#include "app/registration.h"
#include "app/run_report.h"
#include "app/settings_apply.h"
#include "app/startup_check.h"

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/sdl_gamepad.h"
#include "engine/input/sdl_input.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui_draw.h"
#include "framework/ads/ads_manager.h"
#include "framework/localization/localization.h"
#include "framework/prefs/prefs.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_writer.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/bonus/treasure_chest_behaviour.h"
#include "framework/ui/ui_controller.h"
#include "game/flow/game_controller.h"
#include "game/ui/ui_pause.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace portivo {
namespace {

std::atomic<bool> signalQuit{false};

void OnSignal(int) { signalQuit.store(true); }

// Test-only knobs of the save path, read from the environment (the crash-consistency and soak
// harnesses under tests/ use them; players never need them):
//   PORTIVO_AUTOSAVE_SECONDS=S   the periodic save every S seconds of game time, not every 30
//   PORTIVO_SAVE_JOURNAL=FILE    the writer appends "write|done|fail NAME DIGEST SIZE" per file write
//   PORTIVO_SAVE_SLOW_US=N       the writer sleeps N microseconds before and after each file write
void ApplySaveTestKnobs() {
    if (const char* v = std::getenv("PORTIVO_AUTOSAVE_SECONDS")) {
        const double seconds = std::atof(v);
        if (seconds > 0) Orvanta::SaveController::SetAutoSaveDelay(static_cast<float>(seconds));
    }
    if (const char* v = std::getenv("PORTIVO_SAVE_JOURNAL"))
        if (!Orvanta::SaveWriter::Instance().SetJournal(v)) std::fprintf(stderr, "portivo: cannot open the save journal %s\n", v);
    if (const char* v = std::getenv("PORTIVO_SAVE_SLOW_US")) Orvanta::SaveWriter::Instance().SetTestDelayMicroseconds(std::atoi(v));
}

// Lets the writer finish, then tells the player (and the exit code) about any file whose last
// write failed: the progress since its last good write is gone.
bool ReportFailedSaves() {
    Orvanta::SaveWriter::Instance().Shutdown();
    std::vector<std::string> failed = Orvanta::SaveWriter::Instance().FailedPaths();
    if (failed.empty() && Orvanta::Portivo::GameController::QuitSaveFailed())
        failed.push_back(Orvanta::Serializer::GetPersistentDataPath() + Orvanta::SaveController::SAVE_FILE_NAME);
    for (const std::string& path : failed)
        std::fprintf(stderr, "portivo: the game could not be saved to %s; the progress since the last save is lost (the log says why)\n",
                     path.c_str());
    return failed.empty();
}

}  // namespace

void RequestQuitFromSignal() { signalQuit.store(true); }

int RunGame(const AppOptions& o) {
    using engine::Log;
    if (!o.dataDir.empty()) engine::Application::SetPersistentDataPathOverride(o.dataDir);
    std::string assetsError;
    if (!engine::Application::LocateAssets(o.assetsDir, assetsError)) {
        std::fprintf(stderr, "portivo: %s\n", assetsError.c_str());
        return 1;
    }
    if (engine::Application::EnsureDirectory(engine::Application::logPath()))
        Log::OpenFile(engine::Application::logPath() + "portivo.log");

    uint32_t seed = o.seed ? *o.seed
                           : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::InitState(seed);
    engine::Time::Reset();
    engine::Application::isHeadless = o.window.mode == engine::WindowMode::Headless;
    engine::Application::isQuitting = false;

    RegisterAllTypes();
    ApplySaveTestKnobs();
    // Reaches the game controller when the game scene is built.
    Orvanta::Portivo::GameController::SetCleanStartOverride(o.cleanStart);
    Orvanta::UIController::SetStartDebugPage(o.showPage);

    // The player's settings fill in what the command line left out.
    engine::WindowOptions windowOptions = o.window;
    MergeSettings(o, windowOptions);

    engine::Window window;
    if (!window.Create(windowOptions)) {
        std::fprintf(stderr, "portivo: cannot open the window (try --offscreen or --headless)\n");
        return 1;
    }
    engine::Renderer renderer;
    bool rendering = window.hasGL() && renderer.Init();
    if (window.hasGL() && !rendering) {
        std::fprintf(stderr, "portivo: the renderer could not start\n");
        return 1;
    }
    if (rendering) engine::InstallCanvasDrawing();
    if (window.sdlWindow()) engine::SetDisplayDpiFromSdl(window.sdlWindow());
    if (window.sdlWindow()) engine::StartSdlGamepads();
    const bool windowed = o.window.mode == engine::WindowMode::Windowed;
    if (windowed) DesktopWindow::ApplyIcon(window);
    DesktopWindow desktop;
    window.onEvent = [&window, &desktop, windowed](const SDL_Event& e) {
        if (windowed && desktop.OnEvent(e, window)) return;
        engine::FeedSdlEvent(e, {window.width(), window.height(), window.drawableWidth(), window.drawableHeight()});
    };
    // Only a window the player can leave pauses when left.
    Orvanta::Portivo::UIPause::SetPauseOnFocusLoss(windowed);
    engine::ScreenSettings::currentRefreshRate = window.displayRefreshRate();
    engine::Audio::Init(engine::Application::isHeadless);
    SettingsApplier settings(window, windowOptions);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);  // the terminal went away: quit and save, as on SIGTERM

    // A player's window keeps navigation rebuilds out of its frames; batch runs wait for them.
    engine::nav::NavBuildWorker::SetLowPriority(o.window.mode == engine::WindowMode::Windowed && o.frames < 0);

    int exitCode = 0;
    {
        engine::World world;
        engine::World::SetCurrent(&world);
        bool drawing = true;   // off while the window is minimised: no GL work at all
        if (rendering)
            world.AddPhaseHook(engine::Phase::Render, [&] {
                if (drawing) engine::SceneRenderer::Render(renderer, engine::Time::time);
            });

        // The bot does not sit through adverts unless asked to.
        if (o.adSeconds >= 0)
            Orvanta::AdsManager::SetVideoLength(static_cast<float>(o.adSeconds));
        else if (o.autoplay)
            Orvanta::AdsManager::SetVideoLength(0.0f);
        Orvanta::Localization::SetCommandLineLanguage(o.language);
        if (!engine::SceneLoader::Load(o.bootScene)) {
            std::fprintf(stderr, "portivo: cannot read the scene file %s%s\n", engine::Application::assetsPath().c_str(),
                         o.bootScene.c_str());
            engine::World::SetCurrent(nullptr);
            return 1;
        }
        StartupCheck startup;
        std::string startupError;
        if (!startup.AfterBoot(world, o.bootScene, startupError)) {
            std::fprintf(stderr, "portivo: %s\n", startupError.c_str());
            world.Clear();
            engine::World::SetCurrent(nullptr);
            return 1;
        }

        RunRecorder recorder;
        recorder.Install(world);
        Orvanta::Portivo::AutoplayBot bot;
        bot.SetProfile(o.botProfile == "strong" ? Orvanta::Portivo::AutoplayBot::Profile::Strong
                                                : Orvanta::Portivo::AutoplayBot::Profile::Casual);
        if (o.autoplay) bot.Install(world);

        engine::FramePacer pacer;
        // Batch runs (headless, offscreen) step exact frames; a window follows the clock.
        const bool fixedStep = o.window.mode != engine::WindowMode::Windowed || o.frames >= 0;
        int frames = 0;
        NavigationBuildWait navigationWait;
        for (;;) {
            window.PollEvents();
            if (window.quitRequested() || signalQuit.load() || engine::Application::isQuitting) break;
            // A window the player has left runs at a few frames a second (minimised: drawing
            // nothing); the pause menu over a frozen harbour at a steady 30.
            const int awayCap =
                windowed ? DesktopWindow::AwayFrameCap(window.focused(), window.minimized(), Orvanta::Portivo::UIPause::IsPaused())
                         : 0;
            drawing = !(windowed && window.minimized());
            const int playCap = engine::FramePacer::ChooseCap(windowOptions, window.vsync(), window.displayRefreshRate());
            pacer.SetTargetFrameRate(awayCap > 0 && (playCap == 0 || awayCap < playCap) ? awayCap : playCap);
            double dt = pacer.EndFrame();
            desktop.CountFrame(pacer.targetFrameRate());
            const bool vsyncClaimed = windowed && window.vsync() != engine::VSyncMode::Off;
            // Throttled frames say nothing about the swap; the probe waits for the player to return.
            if (awayCap == 0 && pacer.VSyncFailed(vsyncClaimed, window.displayRefreshRate())) window.SetVSync(engine::VSyncMode::Off);
            if (fixedStep) navigationWait.BeforeFrame(world);
            world.Tick(fixedStep ? 1.0f / 60.0f : static_cast<float>(dt));
            ++frames;
            bool last = (o.frames >= 0 && frames >= o.frames) || (o.simSeconds >= 0 && engine::Time::time >= o.simSeconds) ||
                        (o.stopOnComplete && recorder.CompletedAt() >= 0.0) ||
                        ((o.stopOnChest || o.stopOnHat) &&
                         (!o.stopOnChest || Orvanta::Portivo::TreasureChestBehaviour::OpenedCount() > 0) &&
                         (!o.stopOnHat || bot.HatsBought() > 0));
            if (last && rendering && !o.screenshot.empty()) {
                if (!renderer.SaveScreenshot(o.screenshot)) {
                    std::fprintf(stderr, "portivo: cannot write the screenshot %s\n", o.screenshot.c_str());
                    exitCode = 1;
                }
            }
            if (rendering && drawing) desktop.AfterDraw(renderer);
            if (drawing) window.Swap();
            settings.AfterFrame(frames);
            if (!startup.AfterFrame(frames, last, startupError)) {
                std::fprintf(stderr, "portivo: %s\n", startupError.c_str());
                exitCode = 1;
                break;
            }
            if (last) break;
        }

        // Quitting by any road (window closed, frame count, signal) lets the game save first.
        world.BroadcastApplicationQuit();
        settings.RememberWindow();
        Orvanta::Prefs::Flush();
        if (!ReportFailedSaves()) exitCode = 1;
        bot.Uninstall();
        if (!o.report.empty()) {
            nlohmann::ordered_json report = recorder.Build();
            // What the bot paid for in the store, apart from hats a chest gave.
            if (o.autoplay) {
                report["store"]["boughtByBot"] = bot.HatsBought();
                report["botProfile"] = o.botProfile;
            }
            if (!WriteReport(o.report, report)) exitCode = 1;
        }
        recorder.Uninstall();
        world.Clear();
        engine::World::SetCurrent(nullptr);
    }
    engine::CloseSdlGamepads();
    engine::Audio::Shutdown();
    if (rendering) renderer.Shutdown();
    window.Destroy();
    Log::OpenFile("");
    return exitCode;
}

}  // namespace portivo
