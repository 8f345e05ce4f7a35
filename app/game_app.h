#pragma once

#include "app/options.h"

namespace portivo {

// Runs the game with these options until it quits; returns the process exit code.
int RunGame(const AppOptions& options);

// Set by a SIGINT/SIGTERM/SIGHUP handler; the loop ends at the next frame and quits cleanly.
void RequestQuitFromSignal();

}  // namespace portivo
