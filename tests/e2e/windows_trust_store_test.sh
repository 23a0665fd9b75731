#!/usr/bin/env bash
# Runs the trust-store test of the Windows program (TrustStoreTest in windows_test.cc) where Wine
# shows what a Windows machine has: a fresh prefix without the Z: drive, in a private mount
# namespace whose /etc/ssl/certs is empty (Wine's ROOT store reads the Linux bundle from there),
# and with no variable that names a certificate file. Needs root for the namespace; skipped
# (status 77) without it.
# Usage: windows_trust_store_test.sh <wine> <wineserver> <windows_e2e_test.exe> <nimbo.exe>
set -euo pipefail
wine=$1 wineserver=$2 test_exe=$(realpath "$3") nimbo_exe=$(realpath "$4")

if [ -z "${NIMBO_TRUST_STORE_NAMESPACE:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
    echo "windows_trust_store_test: needs root and unshare for a private mount namespace; skipped"
    exit 77
  fi
  exec unshare --mount --propagation private env NIMBO_TRUST_STORE_NAMESPACE=1 "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/no-certificates"
mount --bind "$work/no-certificates" /etc/ssl/certs
unset SSL_CERT_FILE SSL_CERT_DIR GRPC_DEFAULT_SSL_ROOTS_FILE_PATH
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8

cd "$work"
"$wine" cmd /c exit </dev/null >/dev/null 2>&1  # makes the prefix
app=$WINEPREFIX/drive_c/nimbo
mkdir -p "$app/src"
cp "$test_exe" "$app/windows_e2e_test.exe"
cp "$nimbo_exe" "$app/src/nimbo.exe"
rm "$WINEPREFIX/dosdevices/z:"
cd "$WINEPREFIX/drive_c"

# Nothing of the Linux side is in view any more, so the test's programs start from C:.
NIMBO_BUILD_DIR='C:\nimbo' NIMBO_TRUST_STORE_TEST=1 \
  "$wine" 'C:\nimbo\windows_e2e_test.exe' --gtest_filter='TrustStoreTest.*' </dev/null
