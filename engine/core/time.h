#pragma once
// Frame time, as the frame loop sets it. Inside FixedUpdate, deltaTime is the fixed step.

namespace engine {

struct Time {
    static float deltaTime;          // scaled seconds of this frame (fixed step inside FixedUpdate)
    static float unscaledDeltaTime;  // real seconds of this frame, clamped by maximumDeltaTime
    static float timeScale;          // [Limit: >= 0]
    static float time;               // scaled seconds since start
    static float unscaledTime;       // unscaled seconds since start
    static float realtimeSinceStartup;
    static float fixedDeltaTime;     // seconds per fixed step
    static float fixedTime;          // scaled time at the current fixed step
    static float maximumDeltaTime;   // a frame longer than this counts as this long
    static int frameCount;           // frames begun since start
    static bool inFixedTimeStep;

    static void Reset();   // also lets go of every pause hold
};

// Who is holding game time still. Each hold is independent: the pause overlay and a window
// that lost focus may overlap, and time runs again only when both have let go.
enum class PauseHold : unsigned { Overlay = 1u, Focus = 2u };

// While any hold is on, Time::timeScale is 0: fixed steps (physics, triggers), scaled tweens,
// animators, particles, navigation agents and WaitForSeconds routines stand still; unscaled
// time, unscaled tweens and the UI run on. Releasing the last hold puts back the scale the game
// had when the first was taken.
struct TimePause {
    static void Hold(PauseHold hold);
    static void Release(PauseHold hold);
    static bool IsHeld();
    static bool IsHeld(PauseHold hold);
};

}  // namespace engine
