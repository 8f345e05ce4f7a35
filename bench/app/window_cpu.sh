#!/bin/sh
# The game's CPU use in a real X window (Xvfb), default settings: at rest in play, with the pause
# overlay up, with the focus elsewhere and hidden (unmapped, as minimised), each over SECONDS
# seconds, with the frame interval the game measured meanwhile and how many of those frames it
# drew. Needs xvfb-run, a C compiler and
# the X11 headers (for bench/app/xwin.c, built into a temporary folder).
# Usage: bench/app/window_cpu.sh [build folder] [seconds]   (default: build/release, 20)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
portivo="$(cd "${1:-$root/build/release}" && pwd)/app/portivo"
seconds="${2:-20}"
if [ -z "$PORTIVO_IN_XVFB" ]; then
    PORTIVO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cc -O1 -o "$work/xwin" "$root/bench/app/xwin.c" -lX11
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    before=$(ticks)
    : >"$work/stats"
    tail -n 0 -f "$work/log" >"$work/stats" &
    tailer=$!
    sleep "$seconds"
    after=$(ticks)
    kill "$tailer"
    cpu=$(awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }')
    frame=$(grep "frame stats" "$work/stats" | tail -n 1 |
        sed 's/.*frames in \([0-9.]*\) s, \([0-9.]*\) ms a frame (cap \([0-9]*\)), \([0-9]*\) drawn.*/\2 ms a frame, cap \3, \4 drawn in \1 s/')
    echo "$1: ${cpu}% of a core; ${frame:-no frames drawn}"
}
PORTIVO_FRAME_STATS=5 XDG_CONFIG_HOME="$work/config" "$portivo" --data-dir "$work/data" >"$work/log" 2>&1 &
pid=$!
sleep 10   # start-up and the first frames, the vsync probe included
"$work/xwin" Portivo focus
sleep 2
measure "at rest in play"
"$work/xwin" Portivo key Escape
sleep 2
measure "paused (overlay up)"
"$work/xwin" Portivo key Escape
sleep 1
"$work/xwin" Portivo focus-away
sleep 2
measure "focus elsewhere (paused, throttled)"
"$work/xwin" Portivo unmap
sleep 2
measure "hidden (draws nothing)"
"$work/xwin" Portivo has-icon | sed 's/^/window /'
grep "frame pacing" "$work/log" | sed 's/^/log: /'
