#!/usr/bin/env bash
# Remakes docs/balance/: the balancing lab over 8 seeds of both bot profiles (90 game minutes at
# most), its HTML report and JSON summary, and a PNG of the report's main chart drawn by headless
# Chromium. Run from the source folder after `cmake --workflow --preset release`.
#   scripts/balance-report.sh [-j N]
set -euo pipefail
build=build/release
out=docs/balance
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/balance/portivo-balance" --game "$build/app/portivo" --out "$work/lab" --seeds 8 --minutes 90 "$@" || true
mkdir -p "$out"
cp "$work/lab/balance.html" "$out/balance.html"
cp "$work/lab/balance.json" "$out/balance.json"
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync "--user-data-dir=$work/profile" --hide-scrollbars)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
# The top of the page: the title, the legend and the money earned over time.
chromium "${flags[@]}" --window-size=960,470 "--screenshot=$out/balance_money.png" "file://$PWD/$out/balance.html" 2>/dev/null
echo "wrote $out/balance.html, $out/balance.json and $out/balance_money.png"
