#!/usr/bin/env bash
# Builds the Windows zip with CPack, checks what it holds, unpacks it and uses it from there
# under Wine: nimbo.exe's version, and a health check against nimbo-emulator.exe from the same
# folder.
# Usage: windows_package_test.sh <cpack> <build dir> <version> <wine>
# (with WINEPREFIX and the other Wine variables of the test run in the environment)
set -euo pipefail
cpack=$1 build=$2 version=$3 wine=$4

fail() { echo "windows_package_test: $*" >&2; exit 1; }
work=$(mktemp -d)
emulator_pid=
cleanup() {
  [ -z "$emulator_pid" ] || kill "$emulator_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
name=nimbo_${version}_windows_amd64
zip="$work/out/$name.zip"
[ -f "$zip" ] || fail "expected $name.zip, cpack wrote: $(ls "$work/out")"

(cd "$work" && cmake -E tar xf "$zip")
dir="$work/$name"
for file in nimbo.exe nimbo-emulator.exe README.txt reference/nimbo.md \
  reference/nimbo-alpha-deployment-list.md licenses/copyright.txt \
  licenses/mingw-w64-runtime.txt licenses/gcc-runtime.txt; do
  [ -f "$dir/$file" ] || fail "the zip holds no $file; it holds: $(cd "$dir" && find . -type f)"
done
# Every library linked in has its notice; the C library of Linux is not one of them.
for library in grpc abseil protobuf re2 c-ares openssl zlib fmt nlohmann-json boost \
  mingw-w64-runtime gcc-runtime; do
  grep -q "^Files: static/$library/" "$dir/licenses/copyright.txt" ||
    fail "licenses/copyright.txt has no notice of $library"
done
! grep -q "glibc\|LGPL-2.1" "$dir/licenses/copyright.txt" ||
  fail "licenses/copyright.txt names the C library of Linux"
cmp -s "$dir/reference/nimbo.md" "$(dirname "$0")/../../docs/reference/nimbo.md" ||
  fail "reference/nimbo.md differs from docs/reference"

out=$(NO_COLOR=1 "$wine" "$dir/nimbo.exe" version </dev/null)
[ "$out" = "CLI version: $version" ] || fail "nimbo.exe version printed: $out"

"$wine" "$dir/nimbo-emulator.exe" --listen=127.0.0.1:0 </dev/null >"$work/emulator.out" 2>&1 &
emulator_pid=$!
endpoint=
for _ in $(seq 100); do
  endpoint=$(sed -n 's/^nimbo-emulator listening on \([^[:space:]]*\).*/\1/p' "$work/emulator.out")
  [ -n "$endpoint" ] && break
  sleep 0.1
done
[ -n "$endpoint" ] || fail "nimbo-emulator.exe did not start: $(cat "$work/emulator.out")"
health=$("$wine" "$dir/nimbo.exe" alpha service health-check --json --endpoint "$endpoint" </dev/null)
[[ "$health" == '{"level":"info","content":{"status":"RUNNING"},"timestamp":"'* ]] ||
  fail "the health check printed: $health"
