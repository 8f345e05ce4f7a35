/*
 * Checks how window flags are parsed, how the frame pacer picks a cap, judges vsync and sleeps,
 * and how a window behaves with and without GL. The pacer tests hand it a clock and a sleep
 * function that share one variable, so sleeping just moves that variable on, and frame times can
 * be worked out by hand without real waiting. The window tests open a Window and send events
 * through SDL's queue, which reach the game when PollEvents runs. Application's flags and the
 * current World are static and outlive a window, so these tests set them back at the end.
 */
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace engine {
namespace {

// Runs every argument through ParseWindowFlag, which has to move i past a flag's value itself.
// What it refuses goes to rest one argument at a time, so an unknown flag and its value both end
// up there. The error string is handed on without being emptied first.
WindowOptions Parse(std::vector<std::string> args, std::string& error, std::vector<std::string>* rest = nullptr) {
    WindowOptions o;
    for (size_t i = 0; i < args.size(); ++i)
        if (!ParseWindowFlag(args, i, o, error) && rest) rest->push_back(args[i]);
    return o;
}

TEST(WindowFlags, GoodValues) {
    std::string error;
    std::vector<std::string> rest;
    WindowOptions o = Parse({"--window", "800x600", "--vsync", "off", "--fps-cap", "30", "--fullscreen", "--seed", "7",
                             "--offscreen", "--ui-scale", "1.5"},
                            error, &rest);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.vsync, VSyncMode::Off);
    EXPECT_EQ(o.fpsCap, 30);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.mode, WindowMode::Offscreen);
    EXPECT_FLOAT_EQ(o.uiScale, 1.5f);
    EXPECT_EQ(rest, (std::vector<std::string>{"--seed", "7"}));   // not ours: left for the app
    EXPECT_EQ(Parse({"--headless"}, error).mode, WindowMode::Headless);
    EXPECT_EQ(Parse({"--vsync", "adaptive"}, error).vsync, VSyncMode::Adaptive);
}

// Covers values that are missing, incomplete, not numbers or out of range. A flag at the very end
// of the list has no next argument to read and must give a message too.
TEST(WindowFlags, BadValuesGiveAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--window", "800"}, {"--window", "0x600"}, {"--window", "axb"}, {"--window", "99999x600"}, {"--window"},
        {"--vsync", "sometimes"}, {"--fps-cap", "-5"}, {"--fps-cap", "fast"}, {"--fps-cap", "5000"},
        {"--ui-scale", "9"}, {"--ui-scale"},
    };
    for (const auto& c : cases) {
        std::string error;
        WindowOptions o = Parse(c, error);
        EXPECT_FALSE(error.empty()) << c[0] << (c.size() > 1 ? " " + c[1] : "");
        // A refused size must not be half applied: "800" without a height may not leave 800 behind
        // as the width.
        EXPECT_EQ(o.width, WindowOptions{}.width);   // defaults kept
    }
}

// All rows assume a 75 Hz display, the last argument of ChooseCap. The safety cap is about a tenth
// above it (82.5, rounded to 83), so a swap that really waits sets the pace and the cap only acts
// when it does not.
TEST(FramePacer, ChoosesACapThatNeverSpins) {
    WindowOptions o;
    const struct {
        WindowMode mode;
        int fpsCap;
        VSyncMode actual;
        int expect;
    } cases[] = {
        {WindowMode::Windowed, 0, VSyncMode::Adaptive, 83},   // the swap waits; a safety cap above it
        {WindowMode::Windowed, 0, VSyncMode::On, 83},
        {WindowMode::Windowed, 0, VSyncMode::Off, 75},        // no vsync: the display's rate
        {WindowMode::Windowed, 30, VSyncMode::On, 30},        // asked for
        {WindowMode::Offscreen, 0, VSyncMode::Off, 0},        // batch runs finish fast
        {WindowMode::Headless, 0, VSyncMode::Off, 0},
        {WindowMode::Headless, 20, VSyncMode::Off, 20},
    };
    for (const auto& c : cases) {
        o.mode = c.mode;
        o.fpsCap = c.fpsCap;
        EXPECT_EQ(FramePacer::ChooseCap(o, c.actual, 75), c.expect);
    }
}

TEST(FramePacer, FallsBackToTheSleepingCapWhenVSyncDoesNotHold) {
    // Synthetic frames at 60 Hz: the frame's own work, then a swap that waits for the next
    // refresh (vsync holding) or returns at once; the loop's clock reads carry some jitter.
    constexpr double P = 1.0 / 60.0;
    // claimed is what the pacer is told about vsync, waits is what the simulated swap really does.
    // fails says whether one failure is expected, and logged is a part of the single log line that
    // must appear.
    struct Case {
        const char* what;
        bool claimed, waits;
        double workFrom, workTo;   // seconds of work per frame, drawn evenly between
        double jitter;             // seconds either way on each clock reading
        bool fails;
        const char* logged;
    };
    // With 0.4 ms of work and no wait, the 66 cap alone spaces the frames 1/66 s = 15.2 ms apart,
    // quicker than the 16.7 ms refresh. Slow frames cannot be told by length: 25 ms of work with a
    // waiting swap ends at 33.3 ms, on a refresh, while 30.3 ms without one is about 1.8 refreshes
    // and drifts against the beat.
    const Case cases[] = {
        {"a swap that returns at once", true, false, 0.0004, 0.0004, 0, true, "vsync does not hold (frames 15.2 ms apart, 0.4 ms each"},
        {"a quick swap that returns at once, jittery", true, false, 0.0001, 0.0003, 0.00005, true, "vsync does not hold"},
        {"a swap that waits for the display", true, true, 0.004, 0.004, 0, false, "vsync holds (frames 16.7 ms apart"},
        {"a waiting swap, work and clock jittery", true, true, 0.002, 0.012, 0.0008, false, "vsync holds (frames 16."},
        {"a slow renderer behind a working vsync", true, true, 0.025, 0.025, 0, false, "vsync holds (frames 33.3 ms apart, 33.3 ms each"},
        {"a very slow renderer behind a working vsync", true, true, 0.070, 0.085, 0.0005, false, "vsync holds"},
        {"a frame slower than the display, no wait", true, false, 0.0303, 0.0303, 0, true, "vsync does not hold (frames 30.3 ms apart"},
        {"an 85 ms frame, no wait", true, false, 0.085, 0.085, 0, true, "vsync does not hold (frames 85.0 ms apart"},
        {"a slow frame of varying cost, no wait", true, false, 0.028, 0.040, 0.0003, true, "vsync does not hold"},
        {"vsync off from the start", false, false, 0.0004, 0.0004, 0, false, "vsync off, frames capped at 60 per second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        // Seeded afresh with the same number for each case, so a case's draws do not depend on the
        // cases before it.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> work(c.workFrom, c.workTo), noise(-c.jitter, c.jitter);
        double now = 1.0;
        // The noise is added to each reading only and never to now, so clock errors do not build
        // up over the frames.
        FramePacer p([&] { return now + noise(random); }, [&](double s) { now += s; });
        p.SetTargetFrameRate(c.claimed ? 66 : 60);  // the caps ChooseCap gives at 60 Hz
        int failures = 0;
        for (int frame = 0; frame < 100; ++frame) {
            now += work(random);
            // Rounds up to a whole refresh: 4 ms of work from 1.0 gives 60.24 periods, so the swap
            // returns at 61, or 1.0167 s. The small subtraction keeps a time already on a refresh
            // from being pushed a full period on by rounding error.
            if (c.waits) now = std::ceil(now / P - 1e-9) * P;   // returns on the next refresh
            p.EndFrame();
            if (p.VSyncFailed(c.claimed, 60)) ++failures;
        }
        // VSyncFailed is asked after all 100 frames but may report a failure just once, even
        // though the cap stays as it was.
        EXPECT_EQ(failures, c.fails ? 1 : 0);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.logged)) << c.logged << "; got " << (log.Lines().empty() ? std::string() : log.Lines()[0].text);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// Think of each time as an angle on a circle one period long. Whole periods, even with some
// skipped as in onBeat, share one angle and give 1. The quarter steps point four ways and the half
// steps two opposite ways, so both sum to nothing.
TEST(FramePacer, BeatAlignmentSeesWholePeriodsAndSpreadPhases) {
    const double P = 0.01;
    const double onBeat[] = {5.0, 5.01, 5.03, 5.04, 5.07};
    const double spread[] = {5.0, 5.0025, 5.005, 5.0075};   // a quarter period apart: cancel out
    const double half[] = {5.0, 5.005, 5.01, 5.015};
    EXPECT_NEAR(FramePacer::BeatAlignment(onBeat, 5, P), 1.0, 1e-6);
    EXPECT_NEAR(FramePacer::BeatAlignment(spread, 4, P), 0.0, 1e-6);
    EXPECT_NEAR(FramePacer::BeatAlignment(half, 4, P), 0.0, 1e-6);
    // No samples or a period of zero must give a plain 0, not the result of a division by zero.
    EXPECT_EQ(FramePacer::BeatAlignment(onBeat, 0, P), 0.0);
    EXPECT_EQ(FramePacer::BeatAlignment(onBeat, 5, 0.0), 0.0);
}

TEST(FramePacer, SleepsOffTheRestOfTheFrame) {
    double now = 0;
    std::vector<double> sleeps;
    FramePacer p([&] { return now; }, [&](double s) {
        sleeps.push_back(s);
        now += s;
    });
    p.SetTargetFrameRate(50);   // 20 ms
    // The first call has no earlier frame to measure from, so it returns 0 and starts the grid at
    // time 0.
    EXPECT_DOUBLE_EQ(p.EndFrame(), 0.0);
    now += 0.005;   // a 5 ms frame
    p.SetTargetFrameRate(50);   // the loop may set it every frame: the cadence holds
    double dt = p.EndFrame();
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(sleeps[0], 0.015, 1e-9);
    EXPECT_NEAR(dt, 0.020, 1e-9);
    // The clock now reads 0.050 against a due time of 0.040. The next due time stays 0.060, so the
    // frame ending at 0.051 sleeps 9 ms.
    now += 0.030;   // 10 ms late: no sleep, and the next frame gets back onto the 20 ms grid
    p.EndFrame();
    EXPECT_EQ(sleeps.size(), 1u);
    now += 0.001;
    p.EndFrame();
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_NEAR(sleeps[1], 0.009, 1e-9);
    // The clock reads 0.160 with 0.080 due. The grid restarts there, so the frame ending at 0.161
    // sleeps until 0.180, which is 19 ms.
    now += 0.100;   // far behind (a hitch): start a fresh grid rather than race to catch up
    p.EndFrame();
    now += 0.001;
    p.EndFrame();
    ASSERT_EQ(sleeps.size(), 3u);
    EXPECT_NEAR(sleeps[2], 0.019, 1e-9);

    p.SetTargetFrameRate(0);   // uncapped: never sleeps
    for (int i = 0; i < 3; ++i) {
        now += 0.001;
        p.EndFrame();
    }
    EXPECT_EQ(sleeps.size(), 3u);
}

TEST(Window, HeadlessHasNoGlButRuns) {
    Window w;
    WindowOptions o;
    o.mode = WindowMode::Headless;
    o.width = 640;
    o.height = 480;
    ASSERT_TRUE(w.Create(o));
    EXPECT_FALSE(w.hasGL());
    EXPECT_TRUE(Application::isHeadless);
    EXPECT_EQ(Screen::width, 640);
    // Polling and swapping have to be harmless without GL, so that a main loop can run unchanged.
    w.PollEvents();
    w.Swap();
    EXPECT_FALSE(w.quitRequested());
    w.Destroy();
    // A static flag: left set, it would make later tests in this process look headless.
    Application::isHeadless = false;
}

// Keeps every call in order, so a repeated or missing notification shows up as well as a wrong
// value.
struct FocusProbe : Component {
    std::vector<bool> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f); }
};

TEST(Window, OffscreenFocusAndQuitEventsReachTheGame) {
    World world;
    // Set before the probe is created, because GameObject::Create is not told which world to use.
    World::SetCurrent(&world);
    auto* probe = GameObject::Create("Probe")->AddComponent<FocusProbe>();
    Window w;
    WindowOptions o;
    o.mode = WindowMode::Offscreen;
    PORTIVO_OPEN_OFFSCREEN(w, o);
    EXPECT_TRUE(w.hasGL());
    EXPECT_EQ(w.drawableWidth(), o.width);
    EXPECT_EQ(w.vsync(), VSyncMode::Off);   // the offscreen swap never waits

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // The event carries this window's ID, as a real focus event from SDL would.
    e.window.windowID = SDL_GetWindowID(w.sdlWindow());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    w.PollEvents();
    EXPECT_FALSE(w.focused());
    // Exactly one entry: opening the window must not have sent a focus call of its own.
    EXPECT_EQ(probe->seen, std::vector<bool>{false});
    // The same event can be changed and sent again because SDL_PushEvent copies it into the queue.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    w.PollEvents();
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    w.PollEvents();
    EXPECT_TRUE(w.quitRequested());
    w.Destroy();
    Application::isQuitting = false;
    // The objects are removed while their world is still the current one; probe must not be used
    // after this.
    world.Clear();
    World::SetCurrent(nullptr);
}

}  // namespace
}  // namespace engine
