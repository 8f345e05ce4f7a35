/*
 * Defines the shared clock values and the pause that sets timeScale to zero. The holds are bits in
 * one mask: the first one taken saves the scale, and the last one released restores it.
 */
#include "engine/core/time.h"

namespace engine {

float Time::deltaTime = 0.0f;
float Time::unscaledDeltaTime = 0.0f;
float Time::timeScale = 1.0f;
float Time::time = 0.0f;
float Time::unscaledTime = 0.0f;
float Time::realtimeSinceStartup = 0.0f;
float Time::fixedDeltaTime = 0.02f;
float Time::fixedTime = 0.0f;
float Time::maximumDeltaTime = 0.25f;
int Time::frameCount = 0;
bool Time::inFixedTimeStep = false;

namespace {
unsigned pauseHolds = 0;
float scaleBeforePause = 1.0f;
}  // namespace

void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    timeScale = 1.0f;
    time = unscaledTime = realtimeSinceStartup = fixedTime = 0.0f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 0.25f;
    frameCount = 0;
    inFixedTimeStep = false;
    pauseHolds = 0;
    scaleBeforePause = 1.0f;
}

void TimePause::Hold(PauseHold hold) {
    // A second hold must not save again, or it would store the 0 set by the first.
    if (pauseHolds == 0) {
        scaleBeforePause = Time::timeScale;
        Time::timeScale = 0.0f;
    }
    pauseHolds |= static_cast<unsigned>(hold);
}

void TimePause::Release(PauseHold hold) {
    // Releasing a hold that is not on must not reach the restore, or an old saved scale would
    // replace the current one.
    if (!(pauseHolds & static_cast<unsigned>(hold))) return;
    pauseHolds &= ~static_cast<unsigned>(hold);
    if (pauseHolds == 0) Time::timeScale = scaleBeforePause;
}

bool TimePause::IsHeld() { return pauseHolds != 0; }
bool TimePause::IsHeld(PauseHold hold) { return (pauseHolds & static_cast<unsigned>(hold)) != 0; }

}  // namespace engine
