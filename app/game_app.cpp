#include "app/game_app.h"

#include "app/batch_step.h"
#include "app/build_info.h"
#include "app/desktop_window.h"
#include "app/registration.h"
#include "app/replay_session.h"
#include "app/run_report.h"
#include "app/settings_apply.h"
#include "app/startup_check.h"

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/startup_clock.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/sdl_gamepad.h"
#include "engine/input/sdl_input.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"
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
#include "framework/tween/tween.h"
#include "game/ui/ui_pause.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fmt/format.h>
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

// The window's ring of its last minutes.
constexpr float RING_SECONDS = 10 * 60.0f;
constexpr float RING_ERROR_SPACING = 60.0f;   // seconds between the ring files errors write
constexpr size_t RING_FILES_KEPT = 5;

// Writes the ring into the data folder as replay-<UTC time>.ptvr, keeping the newest few, and
// says where.
void WriteRingReplay(const ReplayRecorder& recorder, const engine::World& world, const char* why) {
    const Replay replay = recorder.Current(world);
    const std::string dir = engine::Application::persistentDataPath();
    std::error_code ec;
    std::vector<std::filesystem::path> old;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("replay-") && name.ends_with(".ptvr")) old.push_back(entry.path());
    }
    std::sort(old.begin(), old.end());
    while (old.size() >= RING_FILES_KEPT) {
        std::filesystem::remove(old.front(), ec);
        old.erase(old.begin());
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string path = dir + "replay-" + stamp + ".ptvr";
    std::string error;
    if (!WriteReplayFile(path, replay, error)) {
        std::fprintf(stderr, "portivo: %s\n", error.c_str());
        return;
    }
    const std::string line = fmt::format("the last {:.0f} s of play are in the replay {} ({}); play it with --replay", recorder.heldSeconds(),
                                         path, why);
    std::fprintf(stderr, "portivo: %s\n", line.c_str());
    engine::Log::Info("[Replay]: " + line);
}

// A crash writes the window's ring before the program ends.
struct RingForCrash {
    const ReplayRecorder* recorder = nullptr;
    const engine::World* world = nullptr;
} ringForCrash;

[[noreturn]] void OnTerminate() {
    if (ringForCrash.recorder && ringForCrash.world) {
        const RingForCrash ring = ringForCrash;
        ringForCrash = {};   // a second failure while writing does not loop
        WriteRingReplay(*ring.recorder, *ring.world, "a crash");
    }
    std::abort();
}

// How the replay went: the first checkpoint the game missed, or that all matched. With
// --verify a miss (or a replay cut short) is a failure.
int ReportReplay(const ReplayPlayer& player, bool verify) {
    const Replay& r = player.data();
    if (const auto& d = player.divergence()) {
        std::fprintf(stderr,
                     "portivo: the replay diverged at frame %u (game time %.2f s): state %016llx, recorded %016llx; %d "
                     "checkpoint(s) before it matched\n",
                     d->frame, static_cast<double>(d->gameSeconds), static_cast<unsigned long long>(d->actual),
                     static_cast<unsigned long long>(d->expected), player.checkpointsMatched());
        return verify ? 1 : 0;
    }
    if (!player.Done()) {
        std::fprintf(stderr, "portivo: the replay stopped at frame %u of %zu\n", player.frameIndex(), r.frameDeltas.size());
        return verify ? 1 : 0;
    }
    if (verify)
        std::printf("portivo: replay verified: %zu frames, %d checkpoints match\n", r.frameDeltas.size(), player.checkpointsMatched());
    return 0;
}

// This run's log file: the three runs before it are kept beside it; the first line says which
// build wrote it.
void OpenRunLog(const AppOptions& o) {
    const std::string folder = engine::Application::logPath();
    if (!engine::Application::EnsureDirectory(folder)) return;
    std::string error;
    const std::string header = fmt::format("[Application]: Portivo {} (revision {}), log level {}", BuildVersion(), BuildRevision(),
                                           engine::LogLevelName(o.logLevel));
    if (!engine::Log::OpenRotated(folder, 3, header, error)) engine::Log::WarningF("[Application]: log file: {}", error);
}

// A start that fails tells it on stderr, in the log and, for a player who started the game from
// a desktop menu and sees no terminal, in a dialog (only for a window, when a display may be
// there; if SDL cannot show it, stderr and the log still say it). Returns the exit code, 1.
int FailToStart(const AppOptions& o, SDL_Window* parent, const std::string& message) {
    std::fprintf(stderr, "portivo: %s\n", message.c_str());
    engine::Log::WriteToFile(engine::LogLevel::Error, message);
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && v[0];
    };
    if (o.window.mode == engine::WindowMode::Windowed && (set("DISPLAY") || set("WAYLAND_DISPLAY"))) {
        const std::string text = "Portivo cannot start: " + message + "\n\nThe log: " + engine::Application::logPath() + "portivo.log";
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Portivo", text.c_str(), parent) != 0)
            engine::Log::WriteToFile(engine::LogLevel::Warning, fmt::format("[Application]: no dialog: {}", SDL_GetError()));
    }
    return 1;
}

}  // namespace

void RequestQuitFromSignal() { signalQuit.store(true); }

int RunGame(const AppOptions& given) {
    using engine::Log;
    AppOptions o = given;
    Log::SetMinimumLevel(o.logLevel);
    OpenRunLog(o);
    engine::StartupClock::Mark("main");
    std::string assetsError;
    if (!engine::Application::LocateAssets(o.assetsDir, assetsError)) return FailToStart(o, nullptr, assetsError);
    // A replay brings its own seed, settings and save, and plays in a folder of its own.
    ReplayPlayer player;
    const bool replaying = !o.replay.empty();
    if (replaying) {
        std::string error;
        if (!player.Load(o.replay, engine::Application::assetsPath(), error) || !player.Prepare(o, error)) {
            std::fprintf(stderr, "portivo: %s\n", error.c_str());
            return 1;
        }
    }
    struct ScratchCleanup {
        std::string dir;
        ~ScratchCleanup() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } scratch{player.scratchFolder()};
    if (!o.dataDir.empty()) engine::Application::SetPersistentDataPathOverride(o.dataDir);

    uint32_t seed = o.seed ? *o.seed
                           : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::InitState(seed);
    if (replaying) {
        engine::Random::SetState(player.data().randomState);
        player.HoldNavigation();
    }
    // A window always keeps its last minutes as a replay, for F8, an error or a crash to write.
    ReplayRecorder replayRecorder;
    const bool ringInWindow = o.record.empty() && !replaying && o.window.mode == engine::WindowMode::Windowed;
    if (!o.record.empty() || ringInWindow) replayRecorder.Begin(o, seed, engine::Application::persistentDataPath());
    if (ringInWindow) replayRecorder.KeepLast(RING_SECONDS);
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
    if (!window.Create(windowOptions)) return FailToStart(o, nullptr, "cannot open the window (try --offscreen or --headless)");
    engine::StartupClock::Mark("window");
    engine::Renderer renderer;
    bool rendering = window.hasGL() && renderer.Init();
    if (window.hasGL() && !rendering) {
        FailToStart(o, window.sdlWindow(), "the renderer could not start");
        window.Destroy();
        return 1;
    }
    engine::StartupClock::Mark("renderer");
    if (rendering) engine::InstallCanvasDrawing();
    if (window.sdlWindow()) engine::SetDisplayDpiFromSdl(window.sdlWindow());
    if (replaying && o.window.mode != engine::WindowMode::Windowed) player.ApplyScreen();
    if (window.sdlWindow()) engine::StartSdlGamepads();
    const bool windowed = o.window.mode == engine::WindowMode::Windowed;
    if (windowed) DesktopWindow::ApplyIcon(window);
    DesktopWindow desktop;
    // A replay in a window: the recorded input plays, the player's keys steer the playback
    // (Space pauses, 1, 2 and 4 set the speed).
    bool replayPaused = false;
    int replaySpeed = 1;
    bool ringWanted = false;
    window.onEvent = [&window, &desktop, windowed, replaying, &replayPaused, &replaySpeed, &ringWanted](const SDL_Event& e) {
        if (windowed) desktop.NoteEvent(DesktopWindow::Now());
        if (windowed && desktop.OnEvent(e, window)) return;
        if (!replaying && e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F8) ringWanted = true;
        if (replaying) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                switch (e.key.keysym.sym) {
                    case SDLK_SPACE: replayPaused = !replayPaused; break;
                    case SDLK_1: replaySpeed = 1; break;
                    case SDLK_2: replaySpeed = 2; break;
                    case SDLK_4: replaySpeed = 4; break;
                    default: break;
                }
            }
            return;
        }
        engine::FeedSdlEvent(e, {window.width(), window.height(), window.drawableWidth(), window.drawableHeight()});
    };
    // Focus reaches the game through the event stream, so a replay loses it where the run did.
    window.onFocusChanged = [replaying](bool focus) {
        engine::Input::Observe({engine::InputEventType::Focus, focus ? 1 : 0, engine::Vector2(0.0f)});
        if (engine::World* w = engine::World::CurrentOrNull(); w && !replaying) w->BroadcastApplicationFocus(focus);
    };
    // Only a window the player can leave pauses when left.
    Orvanta::Portivo::UIPause::SetPauseOnFocusLoss(windowed);
    engine::ScreenSettings::currentRefreshRate = window.displayRefreshRate();
    engine::Audio::BeginInit(engine::Application::isHeadless);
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
            FailToStart(o, window.sdlWindow(), "cannot read the scene file " + engine::Application::assetsPath() + o.bootScene);
            engine::World::SetCurrent(nullptr);
            return 1;
        }
        engine::StartupClock::Mark("scene loaded");
        StartupCheck startup;
        std::string startupError;
        if (!startup.AfterBoot(world, o.bootScene, startupError)) {
            FailToStart(o, window.sdlWindow(), startupError);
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
        // A player's window (not a counted run taking a picture) may skip frames nobody needs.
        const bool playerWindow = windowed && !fixedStep && !replaying;
        double lastCpu = -1.0;
        int frames = 0;
        double firstFrameMs = -1.0;
        // Start-up benchmarks compare this stamp with their own clock at launch.
        const bool firstFrameStamp = std::getenv("PORTIVO_FIRST_FRAME_STAMP") != nullptr;
        NavigationBuildWait navigationWait;
        // A replay waits for each navigation build as batch runs do, so the one its recording
        // took in on a frame is there to take (the swap gate holds the later ones back).
        const bool waitForNavigation = fixedStep || replaying;
        // An error in the log writes the window's last minutes once a minute at most.
        std::atomic<bool> errorLogged{false};
        const int errorSink = ringInWindow ? Log::AddSink([&errorLogged](engine::LogLevel level, std::string_view) {
            if (level == engine::LogLevel::Error) errorLogged.store(true);
        })
                                           : -1;
        float lastRingWrite = -RING_ERROR_SPACING;
        ringForCrash = {ringInWindow ? &replayRecorder : nullptr, &world};
        const auto previousTerminate = std::set_terminate(OnTerminate);
        engine::Vector2 lastScreen(float(engine::Screen::width), float(engine::Screen::height));
        for (;;) {
            window.PollEvents();
            engine::Audio::Poll();
            if (window.quitRequested() || signalQuit.load() || engine::Application::isQuitting) break;
            if (const engine::Vector2 screen(float(engine::Screen::width), float(engine::Screen::height)); screen != lastScreen) {
                engine::Input::Observe({engine::InputEventType::ScreenSize, 0, screen});
                lastScreen = screen;
            }
            // A window the player has left runs at a few frames a second (minimised: drawing
            // nothing); the pause menu over a frozen harbour at a steady 30.
            const int awayCap =
                windowed ? DesktopWindow::AwayFrameCap(window.focused(), window.minimized(), Orvanta::Portivo::UIPause::IsPaused())
                         : 0;
            const int playCap = engine::FramePacer::ChooseCap(windowOptions, window.vsync(), window.displayRefreshRate());
            int cap = awayCap > 0 && (playCap == 0 || awayCap < playCap) ? awayCap : playCap;
            const double now = DesktopWindow::Now();
            if (playerWindow && awayCap == 0) {
                // A key, finger or stick held still sends no events, but the player is playing.
                if (engine::Input::pressedPointerCount() > 0 || engine::Input::MovementAxis() != engine::Vector2(0.0f) ||
                    engine::Input::GamepadMovement() != engine::Vector2(0.0f))
                    desktop.NoteEvent(now);
                cap = desktop.RestCap(cap, now);
            }
            pacer.SetTargetFrameRate(cap);
            double dt = pacer.EndFrame();
            if (playerWindow) {
                const double cpu = DesktopWindow::ProcessCpuSeconds();
                if (drawing && lastCpu >= 0.0 && cpu >= 0.0) desktop.AddFrameCost(cpu - lastCpu);
                lastCpu = cpu;
            }
            // A paused or left game shows the same picture: drawn again only when something
            // on it can have changed.
            const bool still = playerWindow && (Orvanta::Portivo::UIPause::IsPaused() || !window.focused());
            drawing = !(windowed && window.minimized()) &&
                      (!playerWindow || desktop.screenshotPending() ||
                       desktop.ShouldDraw(still, Orvanta::Tween::ActiveUnscaledCount() > 0, now));
            desktop.CountFrame(pacer.targetFrameRate(), drawing);
            const bool vsyncClaimed = windowed && window.vsync() != engine::VSyncMode::Off;
            // Throttled frames say nothing about the swap; the probe waits for the player to return.
            if (awayCap == 0 && pacer.VSyncFailed(vsyncClaimed, window.displayRefreshRate())) window.SetVSync(engine::VSyncMode::Off);
            // A window replays at the recorded pace times the chosen speed; headless, one frame a turn.
            const int ticks = !replaying ? 1 : !windowed ? 1 : replayPaused ? 0 : replaySpeed;
            for (int t = 0; t < ticks && !(replaying && player.Done()); ++t) {
                if (waitForNavigation) navigationWait.BeforeFrame(world);
                float tickDt = fixedStep ? 1.0f / 60.0f : static_cast<float>(dt);
                if (replaying) tickDt = player.BeforeFrame(world);
                replayRecorder.BeforeFrame(tickDt);
                world.Tick(tickDt);
                replayRecorder.AfterFrame(world);
                if (replaying) player.AfterFrame(world);
                ++frames;
            }
            bool last = (replaying && player.Done()) || (o.frames >= 0 && frames >= o.frames) ||
                        (o.simSeconds >= 0 && engine::Time::time >= o.simSeconds) ||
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
            if (firstFrameMs < 0.0 && frames > 0) {
                // The picture is only there once the driver has drawn it.
                if (rendering && drawing) glFinish();
                firstFrameMs = engine::StartupClock::SinceStart();
                engine::StartupClock::Mark("first frame");
                if (firstFrameStamp)
                    std::fprintf(stderr, "portivo: first frame at %lld us (wall clock), %.1f ms after start\n",
                                 static_cast<long long>(engine::StartupClock::WallMicroseconds()), firstFrameMs);
            }
            settings.AfterFrame(frames);
            if (!startup.AfterFrame(frames, last, startupError)) {
                FailToStart(o, window.sdlWindow(), startupError);
                exitCode = 1;
                break;
            }
            if (ringInWindow) {
                const bool onError = errorLogged.exchange(false) &&
                                     engine::Time::realtimeSinceStartup - lastRingWrite >= RING_ERROR_SPACING;
                if (ringWanted || onError) {
                    WriteRingReplay(replayRecorder, world, ringWanted ? "F8" : "an error in the log");
                    lastRingWrite = engine::Time::realtimeSinceStartup;
                    ringWanted = false;
                }
            }
            if (last) break;
        }
        std::set_terminate(previousTerminate);
        ringForCrash = {};
        if (errorSink >= 0) Log::RemoveSink(errorSink);

        // The replay ends on the state after the last frame, before quitting saves anything.
        if (ringInWindow) {
            replayRecorder.Finish(world);
        } else if (replayRecorder.active()) {
            const Replay replay = replayRecorder.Finish(world);
            std::string error;
            if (!WriteReplayFile(o.record, replay, error)) {
                std::fprintf(stderr, "portivo: %s\n", error.c_str());
                exitCode = 1;
            } else {
                Log::Info(fmt::format("[Replay]: {} frames written to {}", replay.frameDeltas.size(), o.record));
            }
        }
        if (replaying) {
            player.Stop();
            exitCode = std::max(exitCode, ReportReplay(player, o.verify));
        }
        // Quitting by any road (window closed, frame count, signal) lets the game save first.
        world.BroadcastApplicationQuit();
        settings.RememberWindow();
        Orvanta::Prefs::Flush();
        engine::Font::WriteCaches();   // letters of another script baked this run
        if (!ReportFailedSaves()) exitCode = 1;
        bot.Uninstall();
        if (!o.report.empty()) {
            nlohmann::ordered_json report = recorder.Build();
            if (firstFrameMs >= 0.0) report["startup"] = {{"firstFrameMs", firstFrameMs}};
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
    // Before the other subsystems: a start still under way on its own thread is waited for.
    engine::Audio::Shutdown();
    engine::CloseSdlGamepads();
    if (rendering) renderer.Shutdown();
    window.Destroy();
    Log::OpenFile("");
    return exitCode;
}

}  // namespace portivo
