#!/usr/bin/env bash
# The non-graphical program for Windows: cross-compiles platform/, quiz/,
# desktop/ and their tests with mingw-w64 and runs the tests under Wine in a
# fresh Wine prefix inside the build folder.
# Usage: tests/stages/10-windows.sh [BUILD_FOLDER]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build-windows}")

tools/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DTREVNIK_WITH_QT=OFF -DTREVNIK_BUILD_BENCH=OFF -DTREVNIK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# A fresh prefix for every run, so that no state of an earlier run (a
# shortcut, a registry value) can make a test pass.
rm -rf "$build/wine"
echo "Making the Wine prefix"
cmake/wine-run.sh "$build"

status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)") || status=$?
# Leave no wineserver behind.
WINEPREFIX="$build/wine/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
exit "$status"
