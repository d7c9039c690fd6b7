#!/usr/bin/env bash
# Start-up of the program against the baseline window, on a private Xvfb:
# time from exec until the main window is mapped and its first frame is on
# the screen, and peak resident memory. The two programs alternate, the one
# that goes first changing every round; one warm-up run of each is not
# counted. Prints min, median and max of each and the ratios of the medians.
# Never fails on a time: only when a program does not start or paint.
#
# Usage: bench/startup.sh [--rounds N] [--build DIR] [--quick]
#   --rounds N   rounds of both programs (default 20)
#   --build DIR  build folder holding Trevnik and bench/ (default build-bench)
#   --quick      3 rounds, to show that the measurement works
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=20
build="$root/build-bench"
quick=0
while [[ $# -gt 0 ]]; do
    case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --quick) quick=1; rounds=3; shift ;;
    *) echo "usage: $0 [--rounds N] [--build DIR] [--quick]" >&2; exit 2 ;;
    esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "startup.sh: --rounds needs a positive number" >&2; exit 2; }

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

# A copy of the program in a folder of its own, so that its score file is
# made there and not beside the build.
mkdir "$scratch/program"
cp "$program" "$scratch/program/Trevnik"

# Both windows are 1129 x 697 in the back colour FF FF C0; the pixel near the
# bottom-right corner shows the back colour once the first frame is there.
measure() {  # measure NAME EXECUTABLE
    local line
    if ! line=$(cd "$scratch/program" && "$watch" 1129x697 1120,690 FFFFC0 -- "$2" 2>"$scratch/$1.err"); then
        echo "startup.sh: $1 did not show its window:" >&2
        cat "$scratch/$1.err" >&2
        exit 1
    fi
    echo "$line" >>"$scratch/$1.runs"
}

measure trevnik "$scratch/program/Trevnik"
measure baseline "$baseline"
rm -f "$scratch"/*.runs
for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2)); then
        measure trevnik "$scratch/program/Trevnik"
        measure baseline "$baseline"
    else
        measure baseline "$baseline"
        measure trevnik "$scratch/program/Trevnik"
    fi
done

field() {  # field NAME KEY: the values of KEY, one a line
    sed -n "s/.*\\b$2=\\([0-9.-]*\\).*/\\1/p" "$scratch/$1.runs"
}
stats() {  # stats [PRINTF-FORMAT]: min median max of the numbers on stdin
    sort -g | awk -v f="${1:-%.1f}" '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf f " " f " " f "\n", v[1], m, v[NR] }'
}
mean() {
    awk '{ s += $1 } END { printf "%.0f\n", NR ? s / NR : 0 }'
}

read -r tMin tMed tMax < <(field trevnik paint_ms | stats)
read -r bMin bMed bMax < <(field baseline paint_ms | stats)
read -r tMapMin tMap tMapMax < <(field trevnik map_ms | stats)
read -r bMapMin bMap bMapMax < <(field baseline map_ms | stats)
read -r _ tCpu _ < <(field trevnik cpu_ms | stats)
read -r _ bCpu _ < <(field baseline cpu_ms | stats)
read -r _ tRss _ < <(field trevnik hwm_kb | stats %.0f)
read -r _ bRss _ < <(field baseline hwm_kb | stats %.0f)

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "rounds: $rounds of each, display $DISPLAY"
printf '%-10s %32s %12s %10s %14s\n' "" "exec to painted, ms (min med max)" "mapped, med" "CPU, med" "peak RSS, kB"
printf '%-10s %10s %10s %10s %12s %10s %14s\n' Trevnik "$tMin" "$tMed" "$tMax" "$tMap" "$tCpu" "$tRss"
printf '%-10s %10s %10s %10s %12s %10s %14s\n' baseline "$bMin" "$bMed" "$bMax" "$bMap" "$bCpu" "$bRss"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
echo "start-up median ratio: $(ratio "$tMed" "$bMed") (target <= 1.2)"
echo "CPU time median ratio: $(ratio "$tCpu" "$bCpu") (CPU used until the frame was seen)"
echo "peak RSS median ratio: $(ratio "$tRss" "$bRss") (target <= 1.25)"
echo "watcher: one pixel read every 500 us after the map; mean read $(field trevnik probe_us | mean) us" \
    "x $(field trevnik probes | mean) reads (Trevnik), $(field baseline probe_us | mean) us" \
    "x $(field baseline probes | mean) reads (baseline)"
if ((quick)); then
    echo "quick mode: too few rounds to judge the figures"
fi
