#!/bin/sh
# Runs a command inside a root folder, as root, with a clean environment.
# Usage: unshare --mount --pid --fork --kill-child [...] enter-root.sh ROOT COMMAND...
#
# Meant to be pid 1 of a new pid namespace in a private mount namespace: the
# mounts made here are the namespace's and vanish with it, and when the
# command ends (or unshare is killed) so does every process it left, so no
# path out of the caller leaves a mount or a process behind.
set -eu
root=$1
shift
[ "$$" -eq 1 ] || { echo "enter-root.sh: not in a pid namespace of its own" >&2; exit 1; }

mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
# A /dev of its own with the few nodes a Debian system needs, rather than the
# machine's, so that nothing inside reaches the machine's devices.
mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
mknod -m 666 "$root/dev/null" c 1 3
mknod -m 666 "$root/dev/zero" c 1 5
mknod -m 666 "$root/dev/full" c 1 7
mknod -m 666 "$root/dev/random" c 1 8
mknod -m 666 "$root/dev/urandom" c 1 9
mknod -m 666 "$root/dev/tty" c 5 0
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/shm" "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"

# Nothing of the caller's environment (its display, bus, PATH) comes in.
exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"
