#!/bin/sh
# Runs TEST under Wine with the places a Windows program may not write, made
# on the Linux side: Wine run as root enforces neither a folder's ACLs nor a
# file's read-only mark. Under TREVNIK_CLOSED_PLACES (a host path):
#   closed/empty/Trevnik.exe                 on a read-only bind mount
#   closed/scores/{Trevnik.exe,MultData.txt} on the same mount
#   immutable/{Trevnik.exe,MultData.txt}     the score file immutable, in a
#                                            folder that may be written
# Each MultData.txt holds 3 right and 1 wrong answer of the 7 times table.
# Usage: closed-places.sh BUILD_FOLDER DRIVER TEST
set -eu
build=$1
driver=$2
test=$3
if [ "$(id -u)" -ne 0 ]; then
    echo "closed-places.sh: the read-only mount and the immutable file need root" >&2
    exit 77
fi

top=$(mktemp -d /tmp/trevnik-closed-XXXXXX)
cleanup() {
    chattr -i "$top/immutable/MultData.txt" 2>/dev/null || true
    umount "$top/closed" 2>/dev/null || true
    rm -rf "$top"
}
trap cleanup EXIT

mkdir -p "$top/closed/empty" "$top/closed/scores" "$top/immutable"
for folder in closed/empty closed/scores immutable; do
    cp "$driver" "$top/$folder/Trevnik.exe"
done
for folder in closed/scores immutable; do
    printf '2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,3,1,2\r\n8,0,0,0\r\n9,0,0,0\r\n10,0,0,0\r\n11,0,0,0\r\n12,0,0,0\r\n' \
        >"$top/$folder/MultData.txt"
done
mount --bind "$top/closed" "$top/closed"
mount -o remount,bind,ro "$top/closed"
chattr +i "$top/immutable/MultData.txt"

TREVNIK_CLOSED_PLACES="$top" "$(dirname "$0")/../../cmake/wine-run.sh" "$build" "$test"
