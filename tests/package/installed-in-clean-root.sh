#!/usr/bin/env bash
# Proves a Trevnik .deb on a Debian 12 that has never seen the build: makes a
# clean root with mmdebstrap from the archive this machine uses, installs the
# package there with apt (its dependencies from the archive, no
# recommendations), plays one answer as a normal user from the package's
# desktop entry on an Xvfb inside the root, and purges the package again.
# Needs root; the machine itself gets nothing but mmdebstrap.
# Usage: tests/package/installed-in-clean-root.sh PACKAGE.deb
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
build=$project/build-cleanroot
root=$build/root
logs=$build/logs
user=pupil
title='^Zorvels from '
# In the root; the test's files go there so that apt reads the package from
# a folder its sandbox user may enter.
inside=/srv/trevnik-test

exec 6>&1 7>&2
started=$SECONDS
step_started=$SECONDS
current="checking the arguments"
child=
child_kind=

step() {
    [[ $current == "checking the arguments" ]] || echo "    ($((SECONDS - step_started)) s)"
    current=$1
    step_started=$SECONDS
    echo "--- $current"
}

fail() {
    echo "$*" >&2
    exit 1
}

# Mounts under the root that outlived their namespace; there should be none,
# as every mount here is made in a private mount namespace.
stray_mounts() {
    findmnt -rn -o TARGET | awk -v r="$root" 'index($0, r "/") == 1 || $0 == r' | sort -r
}

finish() {
    local status=$?
    # mmdebstrap, when stopped, signals its whole process group, this
    # script too: the cleanup must not be cut short by that.
    trap '' INT TERM
    trap - EXIT
    # Whatever a command's output went to, the verdict goes to the caller's.
    exec 1>&6 2>&7
    if [[ -n $child ]]; then
        # unshare ignores SIGTERM while it waits, and once it is killed its
        # --kill-child takes the whole namespace with it; mmdebstrap is
        # given a moment to clean up.
        if [[ $child_kind == root ]]; then
            kill -KILL "$child" 2>/dev/null || true
        else
            kill "$child" 2>/dev/null || true
            local i
            for ((i = 0; i < 300; i++)); do
                kill -0 "$child" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$child" 2>/dev/null || true
        fi
        wait "$child" 2>/dev/null || true
    fi
    local mounts
    mounts=$(stray_mounts)
    if [[ -n $mounts ]]; then
        echo "unmounting what was left under $root:" >&2
        echo "$mounts" >&2
        while read -r m; do umount -l "$m" || true; done <<<"$mounts"
        status=1
    fi
    if [[ $status -eq 0 ]]; then
        rm -rf --one-file-system "$root"
        echo "installed-in-clean-root: passed in $((SECONDS - started)) s"
    else
        echo "installed-in-clean-root: FAILED while $current (after $((SECONDS - started)) s);" \
            "logs in $logs, the root is kept in $root" >&2
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# run KIND COMMAND...: runs the command in the background so that the traps
# above can stop it; KIND is "root" for unshare into the root. The script's
# own descriptors stay out: mmdebstrap hands the lowest free one to a shell,
# which takes no number above 9.
run() {
    child_kind=$1
    shift
    "$@" </dev/null 6>&- 7>&- 9>&- &
    child=$!
    local status=0
    wait "$child" || status=$?
    child=
    child_kind=
    return "$status"
}

# Runs a command inside the root. --sandbox: also without the network and
# with a host name and System V IPC of its own, for the game's desktop.
in_root() {
    local namespaces=(--mount --pid --fork --kill-child)
    if [[ $1 == --sandbox ]]; then
        namespaces+=(--net --uts --ipc)
        shift
    fi
    run root unshare "${namespaces[@]}" sh "$here/enter-root.sh" "$root" "$@"
}

# The machine's sources for bookworm (and its updates and security), so the
# root comes from the same archive; other sources (a vendor's) stay out.
debian_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        if grep -Eq '^[[:space:]]*Suites:(.*[[:space:]])?bookworm(-updates|-security)?([[:space:]]|$)' "$f" ||
            grep -Eq '^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+[[:space:]]+bookworm(-updates|-security)?[[:space:]]' "$f"; then
            echo "$f"
        fi
    done
}

db() {
    dpkg-query --admindir="$root/var/lib/dpkg" "$@"
}

# Each path of the listing with its kind (d, f or l) as it is in the root.
kinds() {
    local p
    while IFS= read -r p; do
        if [[ -L $root$p ]]; then echo "l $p"
        elif [[ -d $root$p ]]; then echo "d $p"
        elif [[ -e $root$p ]]; then echo "f $p"
        else echo "- $p"
        fi
    done
}

usr_listing() {
    (cd "$root" && find usr -printf '%p\t%y\t%s\t%m\t%U:%G\t%T@\t%C@\n') | LC_ALL=C sort
}

[[ $# -eq 1 ]] || fail "usage: $0 PACKAGE.deb"
deb=$(realpath -e "$1" 2>/dev/null) || fail "no package at '$1'"
[[ $(id -u) -eq 0 ]] || fail "$0 needs root: mmdebstrap, chroot and the namespaces"

# One run at a time: a second would remove the root under the first.
mkdir -p "$build"
exec 9>"$build/lock"
if ! flock -n 9; then
    echo "waiting for another run to finish with $build"
    flock -w 900 9 || fail "another run has held $build for 15 minutes"
fi

step "installing what the test needs on this machine"
"$project/tools/install-deps.sh" mmdebstrap python3
package=$(dpkg-deb -f "$deb" Package) || fail "$deb is not a Debian package"
echo "package $package $(dpkg-deb -f "$deb" Version) from $deb"

step "making a clean Debian 12 root in $root"
[[ -z $(stray_mounts) ]] || fail "something is mounted under $root: $(stray_mounts)"
rm -rf --one-file-system "$root" "$logs"
mkdir -p "$logs"
mapfile -t sources < <(debian_sources)
[[ ${#sources[@]} -gt 0 ]] || fail "no source for bookworm in /etc/apt/sources.list{,.d}"
echo "sources: ${sources[*]}"
# unshare mode, run as root, keeps the machine's user ids and makes its
# mounts in a namespace of its own, so an interrupted run leaves none. The
# package lists stay, so that the package is installed against the same
# archive state without a second update.
run other mmdebstrap --mode=unshare --variant=apt --include=xvfb,xdotool \
    --skip=cleanup/apt/lists bookworm "$root" "${sources[@]}" >"$logs/mmdebstrap.log" 2>&1 ||
    fail "mmdebstrap failed: $(tail -n 20 "$logs/mmdebstrap.log")"
echo "$(db -W -f '.\n' | wc -l) packages"

step "installing $(basename "$deb") with apt inside the root"
mkdir -m 755 "$root$inside"
cp "$deb" "$here/play-in-root.sh" "$root$inside/"
chmod 644 "$root$inside/$(basename "$deb")"
in_root sh -c 'cd "$1" && apt install -y --no-install-recommends "./$2"' sh "$inside" "$(basename "$deb")" \
    >"$logs/install.log" 2>&1 || fail "apt could not install the package: $(tail -n 20 "$logs/install.log")"
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$logs/install.log" || true
[[ $(db -W -f '${db:Status-Abbrev}' "$package") == "ii " ]] ||
    fail "$package is not installed: $(db -W -f '${db:Status-Abbrev}' "$package" 2>&1)"
in_root dpkg --audit >"$logs/audit.log" 2>&1 || fail "dpkg --audit: $(cat "$logs/audit.log")"
[[ ! -s $logs/audit.log ]] || fail "dpkg --audit: $(cat "$logs/audit.log")"
# What the build needs (tools/install-deps.sh) must not have come along.
build_packages=$(db -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' |
    grep -E -- '-dev$|^(cmake|make|g\+\+|gcc|cpp|clang|binutils|qt6-base-dev-tools)(-[0-9.]+)?$' || true)
[[ -z $build_packages ]] || fail "build packages came with the package:
$(sed 's/^/    /' <<<"$build_packages")"
db -L "$package" | grep -v '^/\.$' | kinds >"$logs/installed"
grep '^- ' "$logs/installed" && fail "listed by dpkg -L but missing in the root"
echo "$(grep -c '^[fl] ' "$logs/installed") files installed"

step "creating the user $user"
in_root useradd --create-home --user-group --shell /bin/bash "$user" >"$logs/useradd.log" 2>&1 ||
    fail "useradd: $(cat "$logs/useradd.log")"
home=$(awk -F: -v u="$user" '$1 == u { print $6 }' "$root/etc/passwd")
uid=$(awk -F: -v u="$user" '$1 == u { print $3 }' "$root/etc/passwd")
scores=$home/.local/share/Trevnik/MultData.txt

step "playing one answer as $user, started from the desktop entry"
mapfile -t entries < <(sed -n 's|^f \(/usr/share/applications/[^/]*\.desktop\)$|\1|p' "$logs/installed")
[[ ${#entries[@]} -eq 1 ]] ||
    fail "the package installs ${#entries[@]} desktop entries in /usr/share/applications, not one: ${entries[*]}"
echo "desktop entry ${entries[0]}: $(grep -m1 '^Exec=' "$root${entries[0]}")"
/usr/bin/python3 "$here/desktop_exec.py" "$root" "${entries[0]}" >"$root$inside/launch" ||
    fail "a launcher would not start ${entries[0]}"
# Eleven CR LF lines, table 7 on the sixth: one incorrect answer, score -1;
# after the restart two, score -2.
for wrong in 1 2; do
    for n in 2 3 4 5 6 7 8 9 10 11 12; do
        if [[ $n -eq 7 ]]; then printf '7,0,%d,-%d\r\n' "$wrong" "$wrong"; else printf '%d,0,0,0\r\n' "$n"; fi
    done >"$root$inside/expected$wrong"
done
usr_listing >"$logs/usr-before"
played=0
in_root --sandbox bash "$inside/play-in-root.sh" "$user" "$title" "$scores" "$inside/expected1" "$inside/expected2" \
    "$inside/launch" \
    >"$logs/play.log" 2>&1 || played=$?
sed 's/^/    /' "$logs/play.log"
[[ $played -eq 0 ]] || fail "the game as $user failed (above)"

step "checking the score file and /usr"
cmp "$root$scores" "$root$inside/expected2" ||
    fail "$scores is not eleven CR LF lines with two incorrect answers of the 7 times table: $(od -An -c "$root$scores")"
# By number: the names outside the root are the machine's.
[[ $(stat -c %u "$root$scores") == "$uid" ]] ||
    fail "$scores belongs to uid $(stat -c %u "$root$scores"), not to $user ($uid)"
usr_listing >"$logs/usr-after"
changed=$(diff "$logs/usr-before" "$logs/usr-after" | grep '^[<>]' || true)
[[ -z $changed ]] || fail "the game changed /usr (path, kind, size, mode, owner, mtime, ctime):
$changed"

step "purging $package"
in_root apt purge -y "$package" >"$logs/purge.log" 2>&1 || fail "apt purge: $(tail -n 20 "$logs/purge.log")"
status=$(db -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null || true)
[[ -z $status || $status == "un " ]] || fail "$package is still known to dpkg after the purge: '$status'"
left=
while read -r kind path; do
    if [[ $kind != d ]]; then
        if [[ -e $root$path || -L $root$path ]]; then left+="    $path"$'\n'; fi
    # A folder stays when another package has it too.
    elif [[ -d $root$path ]] && ! db -S "$path" >/dev/null 2>&1; then
        left+="    $path/ holding: $(ls -A "$root$path" | head -n 5 | tr '\n' ' ')"$'\n'
    fi
done <"$logs/installed"
[[ -z $left ]] || fail "the purge left what the package installed:
${left%$'\n'}"
cmp -s "$root$scores" "$root$inside/expected2" || fail "the purge changed or removed $scores"
echo "every installed file is gone; $scores is kept"
echo "    ($((SECONDS - step_started)) s)"
