#!/usr/bin/env bash
# The .deb as a player gets it: its download and installed size, and the installed game's
# start-up, from launch to exit after its first frame offscreen, run from / (median of N runs).
#   bench/app/installed.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G DEB >/dev/null 2>&1
deb=$(ls "$work"/out/*.deb)
dpkg -x "$deb" "$work/root"
game=$work/root/usr/bin/portivo
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
unset PORTIVO_ASSETS

us() {
    local t0 t1
    t0=$(date +%s%N)
    (cd / && "$@") >/dev/null 2>&1 || { echo "installed.sh: $* failed" >&2; exit 1; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] / 1000 }'; }
us "$game" --offscreen --frames 1 --mute --data-dir "$work/data" >/dev/null   # file cache, first save
# A player's first start bakes the fonts into the cache folder; later starts read them back.
first=() later=()
for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/cache"
    first+=("$(us "$game" --offscreen --frames 1 --mute --data-dir "$work/data")")
    later+=("$(us "$game" --offscreen --frames 1 --mute --data-dir "$work/data")")
done
cold=$(printf '%s\n' "${first[@]}" | median)
median=$(printf '%s\n' "${later[@]}" | median)
printf "package: %s, %d KiB to download, %s KiB installed\n" "$(basename "$deb")" $(($(stat -c %s "$deb") / 1024)) \
    "$(dpkg-deb -f "$deb" Installed-Size)"
printf "installed game, start to first frame offscreen and quit: %.1f ms, %.1f ms with an empty cache folder (medians of %d)\n" \
    "$median" "$cold" "$runs"
