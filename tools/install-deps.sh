#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Trevnik
# need, when any is missing. Usage: tools/install-deps.sh [run|test]
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev
    libgtest-dev
    fonts-liberation fonts-liberation2 fonts-quicksand fonts-dejavu-core
)
if [[ "${1:-run}" == test ]]; then
    packages+=(libbenchmark-dev)
fi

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
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
