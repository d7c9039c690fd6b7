#!/usr/bin/env bash
# Installs what is missing, builds Trevnik and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Trevnik -j"$(nproc)"
exec build/Trevnik
