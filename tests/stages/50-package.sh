#!/usr/bin/env bash
# Makes the Debian package from the Release build of the benchmark stage
# (build-bench/, so nothing is built twice) and checks it as Debian would: lintian with no error and no
# warning, the exact file list with root as owner and Debian's permissions,
# the computed dependencies; then installs the project with DESTDIR and
# validates the desktop entry and AppStream metainfo there and the hardening
# of the installed program. Last, the package is installed into a clean
# Debian root and played there (tests/package/installed-in-clean-root.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench

fail() {
    echo "package: $*" >&2
    exit 1
}

# file and dpkg-dev for the dependencies cpack computes, devscripts for hardening-check.
tools/install-deps.sh gettext dpkg-dev file lintian desktop-file-utils appstream devscripts

cmake -P tests/package/AppIdTest.cmake

# The options of tests/stages/40-bench.sh, so that its build is the one packed.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTREVNIK_WERROR=ON -DTREVNIK_BUILD_TESTS=OFF >/dev/null
rm -f "$build"/trevnik_*.deb
cmake --build "$build" -j"$(nproc)" --target package
debs=("$build"/trevnik_*-1_"$(dpkg --print-architecture)".deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one trevnik_<version>-1 package in $build/, found: ${debs[*]}"
deb=$PWD/${debs[0]}

lintian --fail-on error,warning --info --display-info --pedantic "$deb" ||
    fail "lintian found an error or a warning (above)"

web=$(sed -n 's/^TREVNIK_MAKER_WEB:STRING=//p' "$build/CMakeCache.txt")
id=$(cmake -DWEB="$web" -P tests/package/AppIdTest.cmake 2>&1) || fail "no application id from '$web': $id"
expected=(
    usr/bin/trevnik
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    usr/share/man/man1/trevnik.1.gz
    usr/share/doc/trevnik/copyright
    usr/share/doc/trevnik/changelog.gz
    usr/share/doc/trevnik/changelog.Debian.gz
    usr/share/lintian/overrides/trevnik
)
for size in 16 22 24 32 48 64 128; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Files as "mode owner path", without the leading ./ and the directories.
dpkg-deb --contents "$deb" | awk '{ sub("^\\./", "", $6); print $1, $2, $6 }' >"$work/contents"
awk '$1 !~ /^d/ { print $3 }' "$work/contents" | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from the expected list (- missing, + extra)"
awk '$2 != "root/root" ||
     ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
     ($3 == "usr/bin/trevnik" && $1 != "-rwxr-xr-x") ||
     ($1 !~ /^d/ && $3 != "usr/bin/trevnik" && $1 != "-rw-r--r--")' "$work/contents" >"$work/wrong"
[[ ! -s $work/wrong ]] || fail "owner or permissions not as Debian has them: $(cat "$work/wrong")"

depends=$(dpkg-deb --field "$deb" Depends)
for need in libc6 libqt6widgets6 libqt6gui6 fonts-dejavu-core; do
    [[ ", $depends," == *", $need "* || ", $depends," == *", $need,"* ]] ||
        fail "Depends lacks $need: $depends"
done

# hardening-check's control-flow test is left out: Debian 12's C start-up
# files carry no control-flow marks, so no program linked there has them.
dpkg-deb --extract "$deb" "$work/deb"
hardening-check --nocfprotection "$work/deb/usr/bin/trevnik"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
# The metainfo's launchable names the desktop entry installed beside it.
appstreamcli validate-tree --no-net "$root"
hardening-check --nocfprotection "$root/usr/bin/trevnik"

echo "package: $deb passes lintian, its file list and the checks of the installed files"

tests/package/installed-in-clean-root.sh "$deb"
