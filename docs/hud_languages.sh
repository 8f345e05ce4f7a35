#!/bin/sh
# Regenerates the pictures of the harbour's HUD in German and in Russian, on a 16:9 screen
# (1280x720) and on a phone held upright (720x1560). The bot first plays headless for a while,
# then the counter is set to 1250, a sum that shows the language's decimal separator (1,25K).
# Usage: docs/hud_languages.sh [build folder]   (default: build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
portivo="${1:-$root/build/release}/app/portivo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$portivo" --headless --autoplay --clean-start --seed 1 --sim-seconds 420 --data-dir "$work/data" >/dev/null 2>&1
save="$(dirname "$portivo")/../tools/portivo-save/portivo-save"
"$save" dump "$work/data/save" 2>/dev/null | python3 -c '
import json, sys
d = json.load(sys.stdin)
def walk(o):
    if isinstance(o, dict):
        if o.get("class") == "Currency.Save": o["fields"]["amount"] = 1250
        for v in o.values(): walk(v)
    elif isinstance(o, list):
        for v in o: walk(v)
walk(d)
json.dump(d, sys.stdout)' >"$work/save.json"
"$save" pack "$work/save.json" "$work/data/save" >/dev/null
for size in 1280x720 720x1560; do
    for lang in de ru; do
        cp -r "$work/data" "$work/run"
        "$portivo" --offscreen --window "$size" --seed 2 --frames 240 --language "$lang" --data-dir "$work/run" \
            --screenshot "$root/docs/hud_${lang}_${size}.png" >/dev/null 2>&1
        rm -rf "$work/run"
        echo "wrote $root/docs/hud_${lang}_${size}.png"
    done
done
