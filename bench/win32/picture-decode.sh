#!/usr/bin/env bash
# Runs trevnik_picture_decode_bench under Wine, the build-time bitmaps and the
# system's decoder alternately in fresh processes, under one running
# wineserver, and prints the medians in microseconds.
# Usage: bench/win32/picture-decode.sh [BUILD_FOLDER] [ROUNDS]   (build-windows, 30)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-windows}")
rounds=${2:-30}
bench="$build/bench/win32/trevnik_picture_decode_bench.exe"
[[ -x "$bench" ]] || { echo "picture-decode.sh: build $bench first" >&2; exit 1; }
cmake/wine-run.sh "$build"
export WINEPREFIX="$build/wine/prefix"
# One server for every run; one that an earlier measurement left running,
# to end by itself, serves as well.
/usr/lib/wine/wineserver -p 2>/dev/null || true
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
results=$(mktemp)
for ((i = 0; i <= rounds; i++)); do
    if ((i % 2)); then order="baked system"; else order="system baked"; fi
    for mode in $order; do
        line=$(cmake/wine-run.sh "$build" "$bench" "$mode" | tr -d '\r')
        # The first round warms the caches and is not counted.
        ((i > 0)) && echo "$line" >>"$results"
    done
done
for mode in baked system; do
    grep "^$mode " "$results" | awk '{print $2}' | sort -n |
        awk -v m="$mode" '{a[NR] = $1} END {printf "%-7s median %8.1f us  min %8.1f  max %8.1f  (%d runs)\n", m, (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2), a[1], a[NR], NR}'
done
rm -f "$results"
