#pragma once
// How long the process took to get somewhere: milliseconds since the earliest point of the program
// (its first static initialiser, before main; the loader's own work before it is not counted).

#include <cstdint>
#include <string_view>

namespace engine::StartupClock {

double SinceStart();   // milliseconds
// The wall clock (CLOCK_REALTIME) in microseconds, for comparing with a launcher's own clock.
int64_t WallMicroseconds();
// A Debug line "[Startup]: WHAT at N ms".
void Mark(std::string_view what);

}  // namespace engine::StartupClock
