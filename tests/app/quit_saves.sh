#!/usr/bin/env bash
# The program's quit roads and their save: SIGHUP quits and saves like SIGTERM, and a final save
# that cannot be written (the data folder is a file) ends the process non-zero with a message.
# Usage: quit_saves.sh PORTIVO WORKDIR
set -u
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
export XDG_STATE_HOME=$work/state
fail() { echo "FAIL: $*"; exit 1; }

# SIGHUP: a running game quits cleanly, exit 0, and the save is on disk.
"$game" --headless --autoplay --clean-start --seed 3 --data-dir "$work/data" 2>"$work/hup.err" &
pid=$!
for _ in $(seq 100); do
    grep -q "Created clear save" "$work/hup.err" 2>/dev/null && break
    sleep 0.05
done
sleep 0.2
kill -HUP "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "SIGHUP: exit code $rc"
[ -f "$work/data/save" ] || fail "SIGHUP: no save file"
grep -q "\[Save Controller\]: Game is saved!" "$work/hup.err" || fail "SIGHUP: no save logged"

# The data folder is a file: nothing can be saved, and the exit says so.
echo "not a folder" > "$work/file"
"$game" --headless --frames 30 --clean-start --data-dir "$work/file" 2>"$work/file.err"
rc=$?
[ "$rc" -ne 0 ] || fail "unwritable save: exit code 0"
grep -q "portivo: the game could not be saved to $work/file/save" "$work/file.err" || {
    cat "$work/file.err"
    fail "unwritable save: no message on stderr"
}
echo "ok"
