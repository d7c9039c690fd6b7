#!/usr/bin/env bash
# The program for Windows: cross-compiles everything with mingw-w64, Trevnik.exe
# included, and runs the tests under Wine in a fresh Wine prefix inside the
# build folder. The tests that draw windows use an Xvfb that this stage starts.
# Usage: tests/stages/10-windows.sh [BUILD_FOLDER]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build-windows}")

# locales: the tests that start Trevnik.exe in a language make its locale
# with localedef from the package's sources.
tools/install-deps.sh gettext g++-mingw-w64-x86-64-posix wine wine64 googletest python3-pil xvfb wixl msitools osslsigncode \
    openssl locales

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DTREVNIK_BUILD_BENCH=OFF -DTREVNIK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --build "$build" --target package >/dev/null
# What a Windows player unzips: the program and the licences of its fonts.
package=$(ls "$build"/Trevnik-*-win64.zip)
listing=$(cmake -E chdir "$build" cmake -E tar tf "$package")
for member in Trevnik.exe FONTS.md licences/OFL-Quicksand.txt licences/OFL-Liberation.txt licences/LICENSE-Liberation.txt \
    licences/GPL-2.txt; do
    if ! grep -qx "$member" <<<"$listing"; then
        echo "$package lacks $member; it holds:" >&2
        echo "$listing" >&2
        exit 1
    fi
done

# Beside it, the Windows Installer package of the same files.
msi=${package%.zip}.msi
[[ -f $msi ]] || { echo "the package target made no $msi" >&2; exit 1; }
version=$(sed -n 's/^project(Trevnik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ $version == *.*.* ]] || version+=.0
tests/windows/msi-tables.sh "$msi" "$version" packaging/windows/Trevnik.wxs

# A fresh prefix for every run, so that no state of an earlier run (a
# shortcut, a registry value) can make a test pass.
rm -rf "$build/wine"
echo "Making the Wine prefix"
cmake/wine-run.sh "$build"

# Leave no wineserver behind.
trap 'WINEPREFIX="$build/wine/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

# The tests that draw get an X server of their own, large enough for the main
# window at 144 DPI; cmake/wine-run.sh hands it to Wine as DISPLAY. Each test
# runs once: a fault that shows in some runs only, a torn file in the killed
# save test say, fails the stage.
cd "$build"
XVFB_SCREEN=1920x1200x24 "$OLDPWD/tests/desktop/with-xvfb.sh" sh -c \
    'TREVNIK_WINE_DISPLAY="$DISPLAY" exec ctest --output-on-failure -j"$(nproc)"'
