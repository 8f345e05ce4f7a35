#!/bin/sh
# Peak resident memory (VmHWM) of the game in a real X window (Xvfb, 1280x720), playing level 1
# with everything bought (a save made by portivo_full_harbour_save), after SECONDS seconds.
# Usage: bench/app/window_memory.sh [build folder] [seconds]   (default: build/release, 20)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$(cd "${1:-$root/build/release}" && pwd)"
seconds="${2:-20}"
portivo="$build/app/portivo"
maker="$build/bench/app/portivo_full_harbour_save"
for exe in "$portivo" "$maker"; do
    [ -x "$exe" ] || { echo "window_memory.sh: $exe is missing (build the release preset first)" >&2; exit 1; }
done
if [ -z "$PORTIVO_IN_XVFB" ]; then
    PORTIVO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
"$maker" "$work/data" >/dev/null
XDG_CONFIG_HOME="$work/config" "$portivo" --window 1280x720 --mute --data-dir "$work/data" >"$work/log" 2>&1 &
pid=$!
sleep "$seconds"
field() { awk -v f="$1:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
hwm=$(field VmHWM)
rss=$(field VmRSS)
files=$(field RssFile)   # mapped libraries: the driver and its compiler (libLLVM) above all
anon=$(field RssAnon)    # the heap and the driver's buffers and textures
kill -TERM "$pid"
wait "$pid" || true
echo "everything bought, in a window for ${seconds} s: peak resident (VmHWM) ${hwm} MB, resident now ${rss} MB (goal: peak <= 150 MB)"
echo "resident now: ${files} MB mapped files (libraries), ${anon} MB heap and GL buffers"
