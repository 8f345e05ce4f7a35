#!/usr/bin/env bash
# Start-up of the game offscreen against a minimal SDL + GLES 3 program (bench/app/minimal_gl.cpp)
# that opens the same kind of window and context and presents one cleared frame. Both are timed
# the same way, from launch to exit after their first frame; medians of N runs, alternated.
#   taskset -c 0,1 bench/app/startup.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-11}
game="$build/app/portivo"
minimal="$build/bench/app/portivo_minimal_gl"
for exe in "$game" "$minimal"; do
    [[ -x $exe ]] || { echo "startup.sh: $exe is missing (build the release preset first)" >&2; exit 1; }
done
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

us() {   # microseconds one run of "$@" takes
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "startup.sh: $* failed" >&2; exit 1; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] / 1000 }'; }

"$game" --offscreen --frames 1 --mute --data-dir "$data" >/dev/null 2>&1   # warms the file cache, writes the save
g=() m=()
for ((i = 0; i < runs; ++i)); do
    g+=("$(us "$game" --offscreen --frames 1 --mute --data-dir "$data")")
    m+=("$(us "$minimal" --offscreen)")
done
gm=$(printf '%s\n' "${g[@]}" | median)
mm=$(printf '%s\n' "${m[@]}" | median)
awk -v g="$gm" -v m="$mm" -v n="$runs" 'BEGIN {
    printf "game, start to first frame and quit: %.1f ms (median of %d)\n", g, n
    printf "minimal SDL + GLES program:          %.1f ms (median of %d)\n", m, n
    printf "ratio: %.2f\n", g / m }'
