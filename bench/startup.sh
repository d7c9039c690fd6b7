#!/usr/bin/env bash
# Start-up of the program against the baseline window, on a private Xvfb:
# time from exec until the main window is mapped, until it shows its first
# non-black frame and until its back colour is on the screen, and peak
# resident memory. A third run each round starts the program with a huge
# score file (one good line, then one line that fills the file; sparse, so
# that it takes no disk). The runs of a round take turns at going first; one
# warm-up run of each is not counted. Prints min, median and max, the median
# of the per-round ratios and the ratio of the medians. Never fails on a time:
# only when a program does not start or paint.
#
# Usage: bench/startup.sh [--rounds N] [--build DIR] [--score-file-mb N] [--quick]
#   --rounds N          rounds (default 30)
#   --build DIR         build folder holding Trevnik and bench/ (default build-bench)
#   --score-file-mb N   size of the huge score file (default 1024)
#   --quick             3 rounds, to show that the measurement works
# Hold it to two cores with taskset -c 2,3 bench/startup.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=30
build="$root/build-bench"
hugeMb=1024
quick=0
while [[ $# -gt 0 ]]; do
    case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --score-file-mb) hugeMb=$2; shift 2 ;;
    --quick) quick=1; rounds=3; shift ;;
    *) echo "usage: $0 [--rounds N] [--build DIR] [--score-file-mb N] [--quick]" >&2; exit 2 ;;
    esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: --rounds needs a positive number" >&2; exit 2; }
[[ $hugeMb =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: --score-file-mb needs a positive number" >&2; exit 2; }

program="$build/Trevnik"
baseline="$build/bench/baseline_window"
watch="$build/bench/startup_watch"
for f in "$program" "$baseline" "$watch"; do
    [[ -x "$f" ]] || { echo "startup.sh: $f is missing; build the Release tree first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is missing (tools/install-deps.sh xvfb)" >&2; exit 1; }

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

# Xvfb picks a free display itself and writes its number once it accepts
# connections; -noreset keeps the server state the same across clients.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [[ -s "$scratch/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$scratch/display" ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
export QT_QPA_PLATFORM=xcb
# The private server has no session bus; without this libdbus would try to
# start one for it in every run of both programs.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Copies of the program in folders of their own, so that their score files
# are there and not beside the build: the usual eleven lines in one, made by
# the first run, and the huge file in the other.
mkdir "$scratch/program" "$scratch/huge"
cp "$program" "$scratch/program/Trevnik"
cp "$program" "$scratch/huge/Trevnik"
printf '2,5,1,4\r\n3,2,1,' >"$scratch/huge/MultData.txt"
truncate -s "${hugeMb}M" "$scratch/huge/MultData.txt"

# Every window is 1129 x 697 in the back colour FF FF C0; the pixel near the
# bottom-right corner shows the back colour once the first frame is there.
measure() {  # measure NAME EXECUTABLE
    local line
    if ! line=$(cd "$(dirname "$2")" && "$watch" 1129x697 1120,690 FFFFC0 -- "$2" 2>"$scratch/$1.err"); then
        echo "startup.sh: $1 did not show its window:" >&2
        cat "$scratch/$1.err" >&2
        exit 1
    fi
    echo "$line" >>"$scratch/$1.runs"
}

names=(trevnik huge baseline)
declare -A executable=([trevnik]="$scratch/program/Trevnik" [huge]="$scratch/huge/Trevnik" [baseline]="$baseline")
for name in "${names[@]}"; do
    measure "$name" "${executable[$name]}"
done
rm -f "$scratch"/*.runs
for ((round = 0; round < rounds; ++round)); do
    for ((i = 0; i < ${#names[@]}; ++i)); do
        name=${names[$(((round + i) % ${#names[@]}))]}
        measure "$name" "${executable[$name]}"
    done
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
mean() {
    awk '{ s += $1 } END { printf "%.0f\n", NR ? s / NR : 0 }'
}
# ratio A B [FORMAT]: A / B, to two places unless FORMAT says otherwise
ratio() { awk -v a="$1" -v b="$2" -v f="${3:-%.2f}" 'BEGIN { printf f, (b > 0) ? a / b : 0 }'; }
roundRatio() {  # roundRatio KEY A B: median over the rounds of A's value / B's
    paste -d ' ' <(field "$2" "$1") <(field "$3" "$1") | awk '{ printf "%.4f\n", ($2 > 0) ? $1 / $2 : 0 }' |
        median %.2f
}

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "rounds: $rounds of each, display $DISPLAY; huge score file: $hugeMb MB"
printf '%-22s %32s %13s %10s %9s %13s\n' "" "first frame, ms (min med max)" "back colour" "mapped" "CPU" "peak RSS"
printf '%-22s %32s %13s %10s %9s %13s\n' "" "" "med, ms" "med, ms" "med, ms" "med, kB"
declare -A label=([trevnik]="Trevnik" [huge]="Trevnik, huge file" [baseline]="baseline")
for name in "${names[@]}"; do
    read -r fMin fMed fMax < <(field "$name" frame_ms | stats)
    printf '%-22s %10s %10s %10s %13s %10s %9s %13s\n' "${label[$name]}" "$fMin" "$fMed" "$fMax" \
        "$(field "$name" paint_ms | median)" "$(field "$name" map_ms | median)" \
        "$(field "$name" cpu_ms | median)" "$(field "$name" hwm_kb | median %.0f)"
done
medianOf() { field "$1" "$2" | median "${3:-%.1f}"; }
echo "first frame, Trevnik / baseline: median of the per-round ratios $(roundRatio frame_ms trevnik baseline)" \
    "(target <= 1.10), ratio of the medians $(ratio "$(medianOf trevnik frame_ms)" "$(medianOf baseline frame_ms)")"
echo "back colour, Trevnik / baseline: median of the per-round ratios $(roundRatio paint_ms trevnik baseline)," \
    "ratio of the medians $(ratio "$(medianOf trevnik paint_ms)" "$(medianOf baseline paint_ms)")"
echo "CPU time, Trevnik / baseline: median of the per-round ratios $(roundRatio cpu_ms trevnik baseline)" \
    "(CPU used until the frame was seen)"
# Three places: the target lies within the second place's rounding.
echo "peak RSS, Trevnik / baseline: $(ratio "$(medianOf trevnik hwm_kb %.0f)" "$(medianOf baseline hwm_kb %.0f)" %.3f)" \
    "(target <= 1.05)"
echo "huge score file / usual one: first frame $(roundRatio frame_ms huge trevnik)," \
    "peak RSS $(ratio "$(medianOf huge hwm_kb %.0f)" "$(medianOf trevnik hwm_kb %.0f)") (targets <= 1.10)"
echo "watcher: a copy of the area drawn per report of the server, after the map; mean" \
    "$(field trevnik grab_us | mean) us x $(field trevnik grabs | mean) (Trevnik)," \
    "$(field baseline grab_us | mean) us x $(field baseline grabs | mean) (baseline)"
if ((quick)); then
    echo "quick mode: too few rounds to judge the figures"
fi
