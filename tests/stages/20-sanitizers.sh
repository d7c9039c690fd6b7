#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs every test but the fuzz
# replays (the fuzz stage runs those under the same sanitizers). Any report,
# a leak included, fails the stage; none comes from Qt, fontconfig or GLib
# with the packages tools/install-deps.sh installs, so nothing is suppressed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-asan

tools/install-deps.sh gettext qt6-translations-l10n

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTREVNIK_WERROR=ON -DTREVNIK_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$build"
ctest -LE fuzz -j"$(nproc)" --output-on-failure | tee ctest.log
echo "sanitizers: $(grep -Eo '[0-9]+ tests failed out of [0-9]+' ctest.log | sed 's/ tests failed out of / of /;s/$/ tests failed/') under AddressSanitizer and UndefinedBehaviorSanitizer"
