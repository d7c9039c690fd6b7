#!/usr/bin/env bash
# Runs a program of the Windows cross build under Wine at another DPI. Wine
# reads the DPI from the prefix's registry when a process starts, so this
# runs in a copy of the build's prefix with that one value changed, and no
# test that runs beside it sees another DPI. The copy hard-links the
# prefix's files except the ones Wine rewrites in place (the registry and the
# .ini files), so it costs neither time nor space.
# Usage: at-dpi.sh BUILD_FOLDER DPI PROGRAM [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../cmake/wine-run.sh"
build=$(cd "$1" && pwd)
dpi=$2
shift 2

# The build's own prefix first, made as every test makes it.
"$wine_run" "$build"

source_prefix="$build/wine/prefix"
copy_root="$build/wine/dpi$dpi"
copy_prefix="$copy_root/wine/prefix"
mkdir -p "$copy_root"
exec 9>"$copy_root/lock"
flock 9
if [[ ! -f "$copy_prefix/.trevnik-ready" || "$source_prefix/.trevnik-ready" -nt "$copy_prefix/.trevnik-ready" ]]; then
    WINEPREFIX="$copy_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$copy_root/wine"
    mkdir -p "$copy_root/wine/home/Desktop"
    # Wine's server replaces a registry file whole when it saves it, so the
    # copy is never half written, even while other tests run.
    # Other tests may be making and deleting files in it meanwhile; what
    # matters is that the registry and the system folder are there.
    cp -al "$source_prefix" "$copy_prefix" 2>/dev/null || true
    for needed in user.reg system.reg userdef.reg drive_c/windows/system32; do
        if [[ ! -e "$copy_prefix/$needed" ]]; then
            echo "at-dpi.sh: could not copy $source_prefix" >&2
            exit 1
        fi
    done
    rm -f "$copy_prefix/wineserver" "$copy_prefix/.trevnik-ready"
    while IFS= read -r -d '' file; do
        cp "$file" "$file.copy"
        mv -f "$file.copy" "$file"
    done < <(find "$copy_prefix" -type f \( -name '*.reg' -o -name '*.ini' \) -print0)
    value=$(printf 'dword:%08x' "$dpi")
    # Every place Wine keeps it: the desktop's value, which sets the system
    # DPI, and the two the font code reads.
    awk -v value="$value" '
        /^\[/ { desktop = /^\[Control Panel\\\\Desktop\] / }
        /^"LogPixels"=/ { if (!desktop) print "\"LogPixels\"=" value; next }
        { print }
        desktop && /^#time=/ { print "\"LogPixels\"=" value }
    ' "$copy_prefix/user.reg" >"$copy_prefix/user.reg.new"
    mv "$copy_prefix/user.reg.new" "$copy_prefix/user.reg"
    sed -i "s/^\"LogPixels\"=dword:[0-9a-f]*/\"LogPixels\"=$value/" "$copy_prefix/system.reg"
    touch "$copy_prefix/.trevnik-ready"
fi
exec 9>&-

exec "$wine_run" "$copy_root" "$@"
