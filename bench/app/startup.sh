#!/usr/bin/env bash
# Start-up of the game offscreen against a minimal SDL + GLES 3 program (bench/app/minimal_gl.cpp)
# that opens the same kind of window and context and presents one cleared frame. Both are timed
# the same way: from the moment this script launches them to the end of their first frame (after
# glFinish), as each reports on stderr with PORTIVO_FIRST_FRAME_STAMP set; also until they exit.
# Medians of N runs, alternated.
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
export PORTIVO_FIRST_FRAME_STAMP=1

now_us() { echo "${EPOCHREALTIME/./}"; }   # no fork: bash's own clock
# Prints "<launch to first frame us> <launch to exit us>" for one run of "$@".
run() {
    local t0 t1 err stamp
    err=$(mktemp)
    t0=$(now_us)
    "$@" >/dev/null 2>"$err" || { echo "startup.sh: $* failed:" >&2; cat "$err" >&2; rm -f "$err"; exit 1; }
    t1=$(now_us)
    stamp=$(sed -n 's/.*first frame at \([0-9]*\) us.*/\1/p' "$err" | head -1)
    rm -f "$err"
    [[ -n $stamp ]] || { echo "startup.sh: $1 did not report its first frame" >&2; exit 1; }
    echo "$((stamp - t0)) $((t1 - t0))"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] / 1000 }'; }

"$game" --offscreen --frames 1 --mute --data-dir "$data" >/dev/null 2>&1   # warms the file cache, writes the save
gf=() ge=() mf=() me=()
for ((i = 0; i < runs; ++i)); do
    read -r f e < <(run "$game" --offscreen --frames 1 --mute --data-dir "$data")
    gf+=("$f") ge+=("$e")
    read -r f e < <(run "$minimal" --offscreen)
    mf+=("$f") me+=("$e")
done
m() { printf '%s\n' "$@" | median; }
cpus=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //')
awk -v gf="$(m "${gf[@]}")" -v ge="$(m "${ge[@]}")" -v mf="$(m "${mf[@]}")" -v me="$(m "${me[@]}")" -v n="$runs" \
    -v cpus="$cpus" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    printf "CPUs %s, load average %s, medians of %d\n", cpus, load, n
    printf "                     to first frame   to exit\n"
    printf "game                 %8.1f ms   %8.1f ms\n", gf, ge
    printf "minimal SDL + GLES   %8.1f ms   %8.1f ms\n", mf, me
    printf "ratio                %8.2f      %8.2f\n", gf / mf, ge / me }'
