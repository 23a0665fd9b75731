#!/usr/bin/env bash
# Signing for a release: with a throwaway self-signed code-signing certificate made here, the
# installer built as a signed build builds it (make-msi with NIMBO_SIGN=1) carries a valid
# signature, so do the programs inside it, and the winget manifest has the signed installer's
# hash. A changed byte breaks a signature, a wrong password signs nothing, and the build's own
# installer (unsigned, the default) has no signature.
# Usage: windows_sign_test.sh <staged files> <version> <msi of the build> <source dir>
set -euo pipefail
stage=$(realpath "$1") version=$2 build_msi=$(realpath "$3") source_dir=$(realpath "$4")

fail() { echo "windows_sign_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 \
  -subj "/CN=nimbo throwaway test signer" -addext "extendedKeyUsage=codeSigning" \
  -addext "keyUsage=digitalSignature" 2>/dev/null
password='throwaway pass; $(not a command)'
password=$password openssl pkcs12 -export -inkey key.pem -in cert.pem -out signer.p12 \
  -passout env:password \
  2>/dev/null
export NIMBO_SIGN_PKCS12=$work/signer.p12
export NIMBO_SIGN_PASSWORD=$password

verify() { osslsigncode verify -CAfile cert.pem -in "$1" >"$work/verify.log" 2>&1; }

cp -r "$stage" staged
NIMBO_SIGN=1 "$source_dir/packaging/windows/make-msi" staged "$version" out \
  https://downloads.gridara.example/unused >/dev/null
msi=out/nimbo_${version}_windows_amd64.msi
verify "$msi" || fail "the installer's signature does not verify: $(cat verify.log)"
grep -q "Subject: /CN=nimbo throwaway test signer" verify.log ||
  fail "the installer is not signed with the given certificate: $(cat verify.log)"
msiextract -C extracted "$msi" >/dev/null
for program in nimbo.exe nimbo-emulator.exe; do
  installed=$(find extracted -name "$program")
  [ -n "$installed" ] || fail "the installer holds no $program"
  verify "$installed" || fail "$program in the installer does not verify: $(cat verify.log)"
done
sha256=$(sha256sum "$msi" | cut -d' ' -f1 | tr a-f A-F)
grep -qx "  InstallerSha256: $sha256" out/winget/Gridara.nimbo.installer.yaml ||
  fail "the winget manifest does not have the signed installer's SHA-256"

# One changed byte past the signature's start breaks it.
cp staged/nimbo.exe tampered.exe
printf 'X' | dd of=tampered.exe bs=1 seek=4096 conv=notrunc status=none
! verify tampered.exe || fail "a changed program still verifies"

# A wrong password: a message, and the file as it was.
cp "$stage/nimbo.exe" unsigned.exe
if NIMBO_SIGN_PASSWORD=wrong "$source_dir/scripts/sign-windows" unsigned.exe 2>err.txt; then
  fail "signing with a wrong password succeeded"
fi
grep -q "sign-windows: could not sign unsigned.exe" err.txt || fail "the error was: $(cat err.txt)"
cmp -s unsigned.exe "$stage/nimbo.exe" || fail "a failed signing changed the program"
[ "$(ls)" = "$(printf '%s\n' cert.pem err.txt extracted key.pem out signer.p12 staged tampered.exe unsigned.exe verify.log)" ] ||
  fail "a failed signing left files behind: $(ls)"

# Unsigned is the default.
! verify "$build_msi" || fail "the build's installer is signed"
grep -qi "no signature" verify.log || fail "the build's installer: $(cat verify.log)"
