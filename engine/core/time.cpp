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

void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    timeScale = 1.0f;
    time = unscaledTime = realtimeSinceStartup = fixedTime = 0.0f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 0.25f;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace engine
