#!/usr/bin/env bash
# The package target signs the program and the Windows Installer package
# when it is given the maker's certificate: with a throwaway code-signing
# certificate made here, CPack packs the build anew into a folder of its own,
# and osslsigncode verifies the program inside the ZIP and the package
# against that certificate; a byte changed after signing fails verification.
# Usage: signing.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "signing: $*" >&2
    exit 1
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Trevnik test signer" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
TREVNIK_SIGN_CERT="$work/cert.pem" TREVNIK_SIGN_KEY="$work/key.pem" \
    cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zip=$(ls "$work"/out/Trevnik-*-win64.zip)
msi=$(ls "$work"/out/Trevnik-*-win64.msi)
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")

for signed in "$work/zip/Trevnik.exe" "$msi"; do
    osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log" >&2; fail "$signed is not signed by the given certificate"; }
    grep -q "Trevnik test signer" "$work/verify.log" || fail "$signed names another signer"
    cp "$signed" "$work/changed"
    # A byte of the program's code or the package's tables, well inside,
    # turned into another: writing a fixed value would change nothing where
    # the byte already has it.
    old=$(od -An -tu1 -j4096 -N1 "$work/changed" | tr -d ' ')
    printf "\\$(printf '%03o' $((old ^ 255)))" | dd of="$work/changed" bs=1 seek=4096 conv=notrunc status=none
    cmp -s "$signed" "$work/changed" && fail "the byte at 4096 of $signed was not changed"
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/changed" >/dev/null 2>&1; then
        fail "$signed still verifies after a byte was changed"
    fi
done

# Without a certificate nothing is signed, and nothing fails.
cpack --config "$build/CPackConfig.cmake" -B "$work/plain" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed without a certificate"; }
if osslsigncode verify -in "$(ls "$work"/plain/Trevnik-*-win64.msi)" >/dev/null 2>&1; then
    fail "the package was signed without a certificate"
fi
echo "signing: the program and the package are signed, and a change breaks the signature"
