#!/usr/bin/env bash
# Wall time of the balancing lab: 8 seeds x both bot profiles x at most 90 game minutes, once on
# every core and once on two (taskset), as the lab itself reports it.
#   bench/tools/balance_lab.sh [build-dir]
set -euo pipefail
build=${1:-build/release}
lab="$build/tools/balance/portivo-balance"
game="$build/app/portivo"
for exe in "$lab" "$game"; do
    [[ -x $exe ]] || { echo "balance_lab.sh: $exe is missing (build the release preset first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
"$lab" --game "$game" --out "$work/all" --seeds 8 --minutes 90 -j "$cores" | grep " wall " | sed "s/^/all $cores cores: /"
taskset -c 0,1 "$lab" --game "$game" --out "$work/two" --seeds 8 --minutes 90 -j 2 | grep " wall " | sed "s/^/two cores: /"
