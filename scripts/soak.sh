#!/usr/bin/env bash
# The long soak: HOURS of game time (default 10) of headless autoplay in one process, then the
# memory and money checks of tests/app/soak_check.cpp. Ten game hours take about a minute and a
# half of wall time on the release build.
#   scripts/soak.sh [HOURS]
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-10}
build=build/release
if [ ! -x "$build/tests/app/soak_check" ] || [ ! -x "$build/app/portivo" ]; then
  cmake --preset release
  cmake --build --preset release -j "$(nproc)" --target portivo soak_check
fi
"$build/tests/app/soak_check" "$build/app/portivo" "$hours" "$build/soak-$hours"
