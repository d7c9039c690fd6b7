#!/usr/bin/env bash
# Runs a program of the Windows cross build under Wine, in a Wine prefix and a
# home folder of the build folder's own, so that tests never touch the user's
# ~/.wine or desktop. Makes the prefix on first use; the home folder's Desktop
# must exist before that, or Wine gives the prefix a desktop folder of its own
# instead of linking it to $HOME/Desktop.
# Usage: wine-run.sh BUILD_FOLDER [PROGRAM ARG...]
# Without a program it only makes the prefix.
set -euo pipefail
build=$(cd "$1" && pwd)
shift

wine_root="$build/wine"
export WINEPREFIX="$wine_root/prefix"
export HOME="$wine_root/home"
export WINEDEBUG=-all
# No .NET or Gecko installer dialogs, and no menu entries on the real desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# No windows on the user's screen: only on the X server that the Windows
# stage starts for the tests that draw (TREVNIK_WINE_DISPLAY).
unset DISPLAY WAYLAND_DISPLAY
# Wine takes its ANSI code page from the locale; the tests expect the Western
# one, 1252, which Wine uses for the C locale.
export LC_ALL=C.UTF-8

wine=/usr/lib/wine/wine64

if [[ ! -f "$WINEPREFIX/.trevnik-ready" ]]; then
    mkdir -p "$HOME/Desktop"
    # ctest starts several tests at once; only one of them makes the prefix.
    exec 9>"$wine_root/lock"
    flock 9
    if [[ ! -f "$WINEPREFIX/.trevnik-ready" ]]; then
        rm -rf "$WINEPREFIX"
        if ! "$wine" wineboot --init >"$wine_root/wineboot.log" 2>&1 </dev/null; then
            echo "wine-run.sh: cannot make the Wine prefix $WINEPREFIX; see $wine_root/wineboot.log" >&2
            exit 1
        fi
        # The tests' X server has no window manager, and Wine waits two
        # seconds for one whenever a window it leaves to one hides: Wine
        # places the windows itself, which nothing on the Win32 side sees.
        if ! "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
            >>"$wine_root/wineboot.log" 2>&1 </dev/null; then
            echo "wine-run.sh: cannot set up the Wine prefix $WINEPREFIX; see $wine_root/wineboot.log" >&2
            exit 1
        fi
        /usr/lib/wine/wineserver -w
        touch "$WINEPREFIX/.trevnik-ready"
    fi
    exec 9>&-
fi

[[ $# -eq 0 ]] && exit 0
# A program run without a display may start the session's desktop without
# one, and that outlives it by a second or two; a program started with a
# display in that time joins it, and none of its windows can be made (error
# 1400). So a run without a display has the prefix to itself until that
# desktop, explorer.exe, has gone, and the runs with one share it.
# The lock is this script's: the program and the session's services it
# starts (which may outlive it) do not inherit it.
exec 8>"$wine_root/session.lock"
status=0
if [[ -n "${TREVNIK_WINE_DISPLAY:-}" ]]; then
    flock -s 8
    export DISPLAY="$TREVNIK_WINE_DISPLAY"
    "$wine" "$@" 8>&- || status=$?
    exit "$status"
fi
desktop_running() {
    local process
    for process in /proc/[0-9]*; do
        if tr '\0' '\n' 2>/dev/null <"$process/cmdline" | grep -qi 'explorer\.exe' &&
            tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            return 0
        fi
    done
    return 1
}
flock 8
"$wine" "$@" 8>&- || status=$?
while desktop_running; do
    sleep 0.1
done
exit "$status"
