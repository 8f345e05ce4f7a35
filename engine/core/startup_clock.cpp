/*
 * Measures elapsed time from a point captured during static initialisation, on the steady clock so
 * that adjusting the system time cannot bend the figure.
 */
#include "engine/core/startup_clock.h"

#include "engine/core/log.h"

#include <chrono>

namespace engine::StartupClock {

namespace {
using Clock = std::chrono::steady_clock;
// Runs before every other static initialiser of the program.
__attribute__((init_priority(101))) const Clock::time_point processStart = Clock::now();
}  // namespace

double SinceStart() { return std::chrono::duration<double, std::milli>(Clock::now() - processStart).count(); }

int64_t WallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Mark(std::string_view what) {
    // Tests the level first, so nothing is formatted when Debug lines are off.
    if (Log::MinimumLevel() <= LogLevel::Debug) Log::Debug(fmt::format("[Startup]: {} at {:.1f} ms", what, SinceStart()));
}

}  // namespace engine::StartupClock
