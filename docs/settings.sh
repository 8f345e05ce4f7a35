#!/bin/sh
# Regenerates the pictures of the settings panel over a lived-in harbour, in a real window under
# Xvfb, on a 16:9 screen (1280x720) and on a phone held upright (720x1560), with the default
# settings (a throw-away config folder).
# Usage: docs/settings.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 240 --data-dir "$work/data" >/dev/null 2>&1
for size in 1280x720 720x1560; do
    cp -r "$work/data" "$work/run"
    xvfb-run -a -s "-screen 0 ${size}x24" "$portivo" --window "$size" --seed 2 --frames 200 --show-page settings \
        --data-dir "$work/run" --screenshot "$root/docs/settings_panel_${size}.png" >/dev/null 2>&1
    rm -rf "$work/run"
    echo "wrote $root/docs/settings_panel_${size}.png"
done
