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

    static void Reset();
};

}  // namespace engine
