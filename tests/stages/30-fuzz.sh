#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, replays each target's committed
# corpus, then fuzzes each for TREVNIK_FUZZ_SECONDS (30) seconds. An input
# that breaks a target is copied into its corpus folder, so that it is
# replayed from then on, and fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-fuzz
seconds=${TREVNIK_FUZZ_SECONDS:-30}
targets=(fuzz_score_file fuzz_number)
fuzzdir=tests/reliability/fuzz

tools/install-deps.sh gettext clang-14 libclang-rt-14-dev

# The libraries get the fuzzer's coverage hooks; the targets link libFuzzer.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTREVNIK_FUZZ=ON -DTREVNIK_WITH_QT=OFF -DTREVNIK_BUILD_BENCH=OFF -DTREVNIK_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Each target runs in the background with its own log; they run side by side.
run() {
    local target=$1 program=$build/tests/reliability/$1 corpus=$fuzzdir/corpus/$1
    local work=$build/corpus/$1 artifacts=$build/artifacts/$1
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts"
    # Replay: each committed input once.
    "$program" -artifact_prefix="$artifacts/" "$corpus"/* >"$build/$target.replay.log" 2>&1 || return 1
    # New inputs go to the work folder; the committed corpus only seeds it.
    "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -dict="$fuzzdir/${target#fuzz_}.dict" -artifact_prefix="$artifacts/" \
        "$work" "$corpus" >"$build/$target.log" 2>&1
}

pids=()
for target in "${targets[@]}"; do
    run "$target" &
    pids+=($!)
done

failed=0
summary=()
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if ! wait "${pids[$i]}"; then
        failed=1
        echo "--- $target failed:"
        tail -n 40 "$build/$target.replay.log" "$build/$target.log" 2>/dev/null || true
        grep -h -E "invariant broken|ERROR: |runtime error" "$build/$target.replay.log" "$build/$target.log" 2>/dev/null || true
    fi
    replayed=$(ls "$fuzzdir/corpus/$target" | wc -l)
    shopt -s nullglob
    for input in "$build/artifacts/$target"/*; do
        kept="$fuzzdir/corpus/$target/$(basename "$input")"
        cp "$input" "$kept"
        echo "kept the failing input as $kept"
        failed=1
    done
    shopt -u nullglob
    tried=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" 2>/dev/null | tail -n 1)
    summary+=("$target ${replayed} corpus inputs replayed, ${tried:-0} inputs tried in at most ${seconds} s")
done
line="fuzz:"
for part in "${summary[@]}"; do
    line+=" $part;"
done
echo "${line%;}"
exit "$failed"
