#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test headless: first the extra stages in tests/stages/ (each builds
# what it needs in a folder of its own), then the main test suite.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh gettext qt6-translations-l10n libbenchmark-dev xvfb libglib2.0-bin xdotool openbox libxcb1-dev orca speech-dispatcher at-spi2-core dbus-daemon dbus-session-bus-common python3 locales
cmake -S . -B build -DTREVNIK_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"

for stage in tests/stages/*.sh; do
    [[ -e "$stage" ]] || continue
    echo "=== ${stage}"
    started=$SECONDS
    bash "$stage"
    echo "=== ${stage}: passed in $((SECONDS - started)) s"
done

echo "=== main test suite"
cd build
ctest --output-on-failure -j"$(nproc)"
