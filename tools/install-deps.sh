#!/usr/bin/env bash
# Installs the Debian packages named on the command line, and those every
# build needs, when any is missing; uses sudo unless run as root.
# Usage: tools/install-deps.sh [package ...]
set -euo pipefail

packages=(
    cmake g++ make
    qt6-base-dev libfontconfig-dev
    libgtest-dev
    fonts-liberation fonts-liberation2 fonts-quicksand fonts-dejavu-core python3-fonttools
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq </dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
