#!/usr/bin/env bash
# The settings folder as the program meets it:
#   1. a config folder that cannot be made: the game starts, runs, exits 0 and says why once;
#   2. --ui-scale, --mute and --fps-cap win for the run and leave settings.json as it was.
set -u
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

touch "$work/plain-file"
out=$(XDG_CONFIG_HOME="$work/plain-file" "$game" --headless --frames 30 --data-dir "$work/data" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc with an unusable settings folder: $out"
n=$(grep -c '^portivo: settings cannot be saved in' <<<"$out")
[ "$n" -eq 1 ] || fail "expected one line saying why, got $n: $out"

mkdir -p "$work/config/portivo"
settings="$work/config/portivo/settings.json"
printf '{"format": "portivo-settings", "version": 1, "uiScale": 1.25, "mute": false, "frameCap": 0}\n' >"$settings"
before=$(cat "$settings")
XDG_CONFIG_HOME="$work/config" "$game" --headless --frames 30 --ui-scale 2 --mute --fps-cap 20 --data-dir "$work/data" >/dev/null 2>&1 ||
    fail "the run with overrides failed"
[ "$(cat "$settings")" = "$before" ] || fail "the command line's values were written: $(cat "$settings")"
echo "ok"
