#!/bin/sh
# Runs a command on an X server of its own: an Xvfb on a display number that
# no other server uses, stopped afterwards; XVFB_SCREEN sets its screen
# (default 1280x1024x24). Without Xvfb the command is skipped (exit 77),
# except under CI, where that is a failure.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    if [ -n "${CI:-}" ]; then
        echo "Xvfb is not installed (package xvfb)" >&2
        exit 1
    fi
    echo "Xvfb is not installed (package xvfb): skipped" >&2
    exit 77
fi

work=$(mktemp -d)
# -displayfd: Xvfb picks a free display itself and writes its number once
# it takes clients.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${XVFB_SCREEN:-1280x1024x24}" 3>"$work/display" 2>"$work/log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

tries=0
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/log" >&2
        exit 1
    fi
    sleep 0.05
done

# The private server has no session bus, and libdbus would start one for it
# (X11 autolaunch); the command needs none.
status=0
DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$@" || status=$?
exit "$status"
