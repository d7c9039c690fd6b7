#!/usr/bin/env bash
# Installs what is missing, builds Trevnik and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh gettext
cmake -S . -B build >/dev/null
cmake --build build --target Trevnik -j"$(nproc)"
exec build/Trevnik
