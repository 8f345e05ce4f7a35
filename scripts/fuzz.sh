#!/usr/bin/env bash
# Fuzzes the readers of the files the game finds in its data folder (the save, StoreData.dat,
# their backups and checksums), in its config folder (settings.json), its models (.glb) and the
# replays it plays, with libFuzzer, AddressSanitizer and UBSan, for a bounded time.
# A crash, a broken promise (the fuzzer aborts) or a hang is a failure; the input that caused
# it is kept in build/fuzz/artifacts/ and shown in hex.
#
#   scripts/fuzz.sh              each fuzzer 60 s, all at once
#   PORTIVO_FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${PORTIVO_FUZZ_SECONDS:-60}
build=build/fuzz
seeds=tests/framework/save

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPORTIVO_SAVE_FUZZ=ON -DPORTIVO_TESTS=ON -DPORTIVO_BENCH=OFF >/dev/null
cmake --build "$build" --target portivo_fuzzers -j "$(nproc)"

# Fresh corpora each run: new inputs go into the first folder, the seeds are read only.
rm -rf "$build/corpus" "$build/artifacts"
mkdir -p "$build/corpus/save" "$build/corpus/store" "$build/corpus/file" "$build/corpus/settings" "$build/corpus/glb" \
    "$build/corpus/replay" "$build/artifacts"
cp $seeds/golden/*save*.bin $seeds/fuzz_seeds/save/* "$build/corpus/save/"
cp $seeds/golden/*store*.bin "$build/corpus/store/"
cp $seeds/fuzz_seeds/file/* "$build/corpus/file/"
cp tests/framework/prefs/fuzz_seeds/* "$build/corpus/settings/"
cp tests/engine/render/fuzz_seeds/*.glb "$build/corpus/glb/"
# The game's own models, when there are any.
cp assets/models/*.glb "$build/corpus/glb/" 2>/dev/null || true
cp tests/app/fuzz_seeds/replay/* "$build/corpus/replay/"
# A save the game writes today, when the game is built.
if [ -x build/release/app/portivo ]; then
    data=$(mktemp -d)
    if build/release/app/portivo --headless --autoplay --sim-seconds 300 --seed 11 --data-dir "$data" >/dev/null 2>&1 &&
        [ -f "$data/save" ]; then
        cp "$data/save" "$build/corpus/save/fresh_game_save.bin"
    fi
    rm -rf "$data"
fi

run() {
    local name=$1 corpus=$2 dir=framework/save
    [ "$corpus" = settings ] && dir=framework/prefs
    [ "$corpus" = glb ] && dir=engine/render
    [ "$corpus" = replay ] && dir=app
    "$build/tests/$dir/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 "$build/corpus/$corpus" \
        >"$build/$name.log" 2>&1
}

declare -A pids
for f in save_decode_fuzzer:save store_decode_fuzzer:store save_file_fuzzer:file settings_read_fuzzer:settings glb_read_fuzzer:glb \
    replay_read_fuzzer:replay; do
    run "${f%%:*}" "${f##*:}" &
    pids[${f%%:*}]=$!
done
failed=0
for name in "${!pids[@]}"; do
    if wait "${pids[$name]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$' || echo '?')
        echo "$name: no failure in ${seconds} s ($runs inputs)"
    else
        failed=1
        echo "$name: FAILED"
        tail -n 40 "$build/$name.log"
        for a in "$build/artifacts/$name-"*; do
            [ -f "$a" ] || continue
            echo "input $a:"
            od -A x -t x1z -v "$a" | head -n 64
        done
    fi
done
exit $failed
