#!/usr/bin/env bash
# Builds the benchmarks and the program in Release in build-bench/, runs each
# benchmark program once with a minimal iteration count and the start-up
# measurement in its quick mode (with the 1 GB score file too); then the same
# for Windows: the cross build in build-bench-windows/, its start-up, score
# file and picture measurements under Wine in their quick modes. All to show that they
# work. Times are printed, never judged: the stage fails only when a benchmark
# does not run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench

tools/install-deps.sh gettext libbenchmark-dev libx11-dev libxext-dev libxdamage-dev xvfb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTREVNIK_WERROR=ON -DTREVNIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target Trevnik baseline_window startup_watch score_file_bench convert_bench

for bench in score_file_bench convert_bench; do
    out="$build/bench/$bench.json"
    # Google Benchmark 1.7 takes the minimum time in seconds, without a unit.
    "$build/bench/$bench" --benchmark_min_time=0.01 --benchmark_out="$out" --benchmark_out_format=json
    if grep -q '"error_occurred": true' "$out"; then
        echo "$bench: a benchmark reported an error" >&2
        exit 1
    fi
done

bench/startup.sh --quick --build "$build"

# Windows, under Wine.
windows=build-bench-windows
tools/install-deps.sh gettext g++-mingw-w64-x86-64-posix wine wine64 python3-pil
cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DTREVNIK_WERROR=ON -DTREVNIK_BUILD_TESTS=OFF -DTREVNIK_BUILD_BENCH=ON >/dev/null
cmake --build "$windows" -j"$(nproc)" --target Trevnik trevnik_baseline_window trevnik_score_file_bench \
    trevnik_score_place_bench trevnik_picture_decode_bench
bench/win32/startup.sh --quick --build "$windows" --watch "$build"
cmake/wine-run.sh "$windows" "$windows/bench/win32/trevnik_score_file_bench.exe" 20
cmake/wine-run.sh "$windows" "$windows/bench/win32/trevnik_score_place_bench.exe" 20
bench/win32/picture-decode.sh "$windows" 2
