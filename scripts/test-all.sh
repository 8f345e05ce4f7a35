#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then AddressSanitizer + UBSan; then
# fuzzes the readers of the save files for a minute (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== release build and tests"
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release

echo "== sanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize

echo "== fuzzing the save files' readers"
bash scripts/fuzz.sh
