#!/usr/bin/env bash
# Record and replay: the size of a replay per minute of play and the speed of a headless replay
# in game seconds per wall second, for the casual and the strong bot from a clean start.
#   taskset -c 0 bench/app/replay.sh [build-dir] [game-minutes]
set -euo pipefail
build=${1:-build/release}
minutes=${2:-30}
game="$build/app/portivo"
[[ -x $game ]] || { echo "replay.sh: $game is missing (build the release preset first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=$((minutes * 60))
for profile in casual strong; do
    "$game" --headless --autoplay --bot-profile "$profile" --clean-start --seed 11 --sim-seconds "$seconds" \
        --data-dir "$work/$profile-rec" --record "$work/$profile.ptvr" >/dev/null 2>&1
    t0=$(date +%s%N)
    "$game" --headless --replay "$work/$profile.ptvr" --verify --data-dir "$work/$profile-play" >/dev/null 2>&1 ||
        { echo "replay.sh: the $profile replay did not verify" >&2; exit 1; }
    t1=$(date +%s%N)
    bytes=$(stat -c %s "$work/$profile.ptvr")
    awk -v p="$profile" -v b="$bytes" -v m="$minutes" -v ns=$((t1 - t0)) -v s="$seconds" 'BEGIN {
        printf "%-6s %d game min: %d bytes, %.1f KB per game minute; replayed in %.2f s, %.0f game s per wall s\n",
               p, m, b, b / 1024 / m, ns / 1e9, s / (ns / 1e9) }'
done
