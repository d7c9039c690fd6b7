#!/usr/bin/env bash
# The Windows Installer package's tables, read with msiinfo: a 64-bit English
# package, the fixed upgrade code of packaging/windows/Trevnik.wxs, the
# project's version, the upgrade and downgrade rows with the launch
# condition that refuses a downgrade, the files, and a Start-menu shortcut
# that is not advertised (its target is a path, not a feature).
# Usage: msi-tables.sh PACKAGE.msi VERSION WXS
set -euo pipefail
msi=$1
version=$2
wxs=$3
fail() {
    echo "msi-tables: $*" >&2
    exit 1
}
table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }

template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
[[ $template == "x64;1033" ]] || fail "template '$template', not x64;1033"

upgrade_code=$(grep -o 'UpgradeCode="[^"]*"' "$wxs" | cut -d'"' -f2)
property() { table Property | awk -F'\t' -v p="$1" '$1 == p {print $2}'; }
[[ $(property UpgradeCode) == "{$upgrade_code}" ]] || fail "upgrade code '$(property UpgradeCode)', not {$upgrade_code}"
[[ $(property ProductVersion) == "$version" ]] || fail "version '$(property ProductVersion)', not $version"
[[ $(property ALLUSERS) == 1 ]] || fail "not per machine"
[[ $(property ARPNOMODIFY) == 1 && $(property ARPNOREPAIR) == 1 ]] || fail "offers Modify or Repair"
[[ $(property ARPPRODUCTICON) == TrevnikIcon ]] || fail "no icon in Add/Remove Programs"

upgrades=$(table Upgrade)
grep -qP "^\\{$upgrade_code\\}\t\t$version\t" <<<"$upgrades" || fail "no row that replaces older versions: $upgrades"
grep -qP "^\\{$upgrade_code\\}\t$version\t\t.*WIX_DOWNGRADE_DETECTED" <<<"$upgrades" ||
    fail "no row that finds a newer version: $upgrades"
table LaunchCondition | grep -qP '^NOT WIX_DOWNGRADE_DETECTED\t' || fail "a downgrade is not refused"

files=$(table File | cut -f3 | sort | tr '\n' ' ')
[[ $files == "FONTS.md GPL-2.txt LICENSE-Liberation.txt OFL-Liberation.txt OFL-Quicksand.txt Trevnik.exe " ]] || fail "files: $files"

shortcut=$(table Shortcut)
[[ $(cut -f2,3 <<<"$shortcut") == $'ProgramMenuFolder\tTrevnik' ]] || fail "shortcut: $shortcut"
[[ $(cut -f5 <<<"$shortcut") == '[INSTALLDIR]Trevnik.exe' ]] || fail "the shortcut is advertised: $shortcut"
echo "msi-tables: $msi is as it should be"
