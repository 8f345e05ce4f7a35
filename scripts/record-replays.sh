#!/usr/bin/env bash
# Records the replays under tests/replays/ again with the release build (after a change to the
# game's data or rules that changes how a game plays). Takes a minute or two.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset release --target portivo
cmake -DPORTIVO=build/release/app/portivo -DOUT=tests/replays -P tests/replays/record.cmake
