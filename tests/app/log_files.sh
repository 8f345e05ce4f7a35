#!/usr/bin/env bash
# The game's log as a player finds it: --print-paths names it, each run starts a fresh
# portivo.log with the three runs before kept as portivo.1.log .. portivo.3.log, and --log-level
# decides what the file and the console get.
# Usage: log_files.sh PORTIVO WORKDIR
set -u
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
logs=$work/state/portivo
fail() { echo "FAIL: $*"; exit 1; }

"$game" --print-paths | grep -qF "$logs/portivo.log" || fail "--print-paths does not name $logs/portivo.log: $("$game" --print-paths)"

for run in 1 2 3 4 5; do
    "$game" --headless --frames 5 --seed "$run" --data-dir "$work/data" 2>/dev/null || fail "run $run failed"
done
[ "$(ls "$logs" | sort | tr '\n' ' ')" = "portivo.1.log portivo.2.log portivo.3.log portivo.log " ] ||
    fail "expected this run and three before, found: $(ls "$logs")"
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]{12} info  \[Application\]: Portivo ' "$logs/portivo.log" ||
    fail "no timestamped header: $(head -3 "$logs/portivo.log")"
grep -q 'info  \[Save Controller\]: Game is saved!' "$logs/portivo.log" || fail "the default level keeps info lines"

err=$("$game" --headless --frames 5 --data-dir "$work/data" --log-level error 2>&1) || fail "--log-level error run failed"
grep -q 'Game is saved' <<<"$err" && fail "--log-level error still prints info lines: $err"
n=$(grep -c ' info  ' "$logs/portivo.log")
[ "$n" -eq 1 ] || fail "--log-level error: expected only the header at info, got $n lines: $(cat "$logs/portivo.log")"
grep -q 'log level error' "$logs/portivo.log" || fail "the header does not name the level"

"$game" --headless --frames 5 --log-level loud >/dev/null 2>&1
[ $? -eq 2 ] || fail "a wrong --log-level is not a usage error"
echo "ok"
