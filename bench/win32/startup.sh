#!/usr/bin/env bash
# Start-up of Trevnik.exe against the one-label Win32 window, under Wine on a
# private Xvfb, both started by wine64 with one wineserver already running:
# time from exec until the window's first complete frame (its last change
# before it settled), until its first non-black frame, and peak resident
# memory. Both run stripped of their debugging information, as packaged. The
# two alternate, the one that goes first changing every round; one warm-up
# run of each is not counted. Prints min, median and max, the median of the
# per-round ratios and the ratio of the medians, then the size of Trevnik.exe
# and the DLLs it imports. Never fails on a time: only when a program does
# not start or paint.
#
# Usage: bench/win32/startup.sh [--rounds N] [--build DIR] [--watch DIR] [--quick]
#   --rounds N   rounds of both programs (default 30)
#   --build DIR  the Windows cross build, with Trevnik.exe and bench/win32 (default build-windows)
#   --watch DIR  a Linux build with bench/startup_watch (default build-bench)
#   --quick      3 rounds, to show that the measurement works
# Hold it to two cores with taskset -c 2,3 bench/win32/startup.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=30
build="$root/build-windows"
watchBuild="$root/build-bench"
quick=0
while [[ $# -gt 0 ]]; do
    case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --watch) watchBuild=$(cd "$2" && pwd); shift 2 ;;
    --quick) quick=1; rounds=3; shift ;;
    *) echo "usage: $0 [--rounds N] [--build DIR] [--watch DIR] [--quick]" >&2; exit 2 ;;
    esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: --rounds needs a positive number" >&2; exit 2; }

program="$build/Trevnik.exe"
baseline="$build/bench/win32/trevnik_baseline_window.exe"
watch="$watchBuild/bench/startup_watch"
for f in "$program" "$baseline" "$watch"; do
    [[ -f "$f" ]] || { echo "startup.sh: $f is missing; build the cross build and the Linux benchmarks first" >&2; exit 1; }
done
for tool in Xvfb x86_64-w64-mingw32-strip x86_64-w64-mingw32-objdump /usr/lib/wine/wine64; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb=""
cleanup() {
    if [[ -n "$xvfb" ]]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [[ -s "$scratch/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$scratch/display" ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }

# The build folder's own Wine prefix, made on first use, and the environment
# that cmake/wine-run.sh gives the programs it runs; wine64 is started
# directly, so that no shell stands between the exec and the program.
"$root/cmake/wine-run.sh" "$build"
export WINEPREFIX="$build/wine/prefix"
export HOME="$build/wine/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY
export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
# One wineserver for all the runs; it ends by itself a few seconds after the
# last one (or it is another's, already running, that goes on).
/usr/lib/wine/wineserver -p5
# The windows as on a desktop with a window manager: Wine makes each an X
# window of its client area's size, which is what the watcher looks for. The
# prefix leaves them unmanaged for the tests, whose server has none.
"$root/cmake/wine-run.sh" "$build" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1

# Stripped copies in folders of their own, so that the score file is made
# there and not beside the build.
mkdir "$scratch/program" "$scratch/baseline"
x86_64-w64-mingw32-strip -o "$scratch/program/Trevnik.exe" "$program"
x86_64-w64-mingw32-strip -o "$scratch/baseline/Baseline.exe" "$baseline"

# Both windows have a client area of 1129 x 697 in the back colour FF FF C0.
measure() {  # measure NAME EXECUTABLE
    local line
    if ! line=$(cd "$(dirname "$2")" &&
        "$watch" 1129x697 1120,690 FFFFC0 --settle-ms 500 -- /usr/lib/wine/wine64 "$(basename "$2")" \
            2>"$scratch/$1.err"); then
        echo "startup.sh: $1 did not show its window:" >&2
        cat "$scratch/$1.err" >&2
        exit 1
    fi
    echo "$line" >>"$scratch/$1.runs"
}

measure trevnik "$scratch/program/Trevnik.exe"
measure baseline "$scratch/baseline/Baseline.exe"
rm -f "$scratch"/*.runs
for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2)); then
        measure trevnik "$scratch/program/Trevnik.exe"
        measure baseline "$scratch/baseline/Baseline.exe"
    else
        measure baseline "$scratch/baseline/Baseline.exe"
        measure trevnik "$scratch/program/Trevnik.exe"
    fi
done

field() {  # field NAME KEY: the values of KEY, one a line, a line a round
    sed -n "s/.*\\b$2=\\([0-9.-]*\\).*/\\1/p" "$scratch/$1.runs"
}
stats() {  # stats [PRINTF-FORMAT]: min median max of the numbers on stdin
    sort -g | awk -v f="${1:-%.1f}" '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf f " " f " " f "\n", v[1], m, v[NR] }'
}
median() {  # median [PRINTF-FORMAT]: of the numbers on stdin
    stats "${1:-%.1f}" | { read -r _ m _; echo "$m"; }
}
# ratio A B [FORMAT]: A / B, to two places unless FORMAT says otherwise
ratio() { awk -v a="$1" -v b="$2" -v f="${3:-%.2f}" 'BEGIN { printf f, (b > 0) ? a / b : 0 }'; }
roundRatio() {  # roundRatio KEY: median over the rounds of Trevnik's value / the baseline's
    paste -d ' ' <(field trevnik "$1") <(field baseline "$1") | awk '{ printf "%.4f\n", ($2 > 0) ? $1 / $2 : 0 }' |
        median %.2f
}
medianOf() { field "$1" "$2" | median "${3:-%.1f}"; }

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
    "$(/usr/lib/wine/wine64 --version 2>/dev/null || echo Wine)"
echo "rounds: $rounds of each, display $DISPLAY"
printf '%-10s %33s %13s %10s %9s %13s\n' "" "complete frame, ms (min med max)" "first frame" "mapped" "CPU" "peak RSS"
printf '%-10s %33s %13s %10s %9s %13s\n' "" "" "med, ms" "med, ms" "med, ms" "med, kB"
for name in trevnik baseline; do
    read -r cMin cMed cMax < <(field "$name" complete_ms | stats)
    printf '%-10s %11s %10s %10s %13s %10s %9s %13s\n' "$([[ $name == trevnik ]] && echo Trevnik.exe || echo baseline)" \
        "$cMin" "$cMed" "$cMax" "$(medianOf "$name" frame_ms)" "$(medianOf "$name" map_ms)" \
        "$(medianOf "$name" cpu_ms)" "$(medianOf "$name" hwm_kb %.0f)"
done
echo "complete frame, Trevnik.exe / baseline: median of the per-round ratios $(roundRatio complete_ms)" \
    "(target <= 1.10), ratio of the medians $(ratio "$(medianOf trevnik complete_ms)" "$(medianOf baseline complete_ms)")"
echo "first frame, Trevnik.exe / baseline: median of the per-round ratios $(roundRatio frame_ms)"
# Three places: the target lies within the second place's rounding.
echo "peak RSS, Trevnik.exe / baseline: $(ratio "$(medianOf trevnik hwm_kb %.0f)" "$(medianOf baseline hwm_kb %.0f)" %.3f)" \
    "(target <= 1.05)"
echo "watcher: $(field trevnik grabs | awk '{ s += $1 } END { printf "%.0f", NR ? s / NR : 0 }') copies of" \
    "drawn areas per run of Trevnik.exe, $(field baseline grabs | awk '{ s += $1 } END { printf "%.0f", NR ? s / NR : 0 }')" \
    "of the baseline"
echo "Trevnik.exe: $(stat -c %s "$program") bytes as built, $(stat -c %s "$scratch/program/Trevnik.exe") stripped;" \
    "imports $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | paste -sd ' ')"
if ((quick)); then
    echo "quick mode: too few rounds to judge the figures"
fi
