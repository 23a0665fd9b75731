#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it into a scratch root and runs the programs
# from there. The package holds the fully static programs, so a build that links them
# dynamically skips this test (status 77).
# Usage: package_test.sh <cpack> <build dir> <version> <static: 1 or 0>
set -euo pipefail
cpack=$1 build=$2 version=$3 static=$4

if [ "$static" != 1 ]; then
  echo "package_test: skipped: this build links the programs dynamically (NIMBO_STATIC=OFF)"
  exit 77
fi
fail() { echo "package_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/nimbo_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "expected $deb, cpack wrote: $(ls "$work/out")"
depends=$(dpkg-deb --field "$deb" Depends)
[ -z "$depends" ] || fail "the package depends on: $depends"

dpkg -x "$deb" "$work/root"
out=$("$work/root/usr/bin/nimbo" version) || fail "nimbo version ended with status $?"
[[ $out == *"CLI version: $version"* ]] || fail "nimbo version printed: $out"
"$work/root/usr/bin/nimbo-emulator" --help >/dev/null || fail "nimbo-emulator --help ended with status $?"
diff -r "$build/reference" "$work/root/usr/share/doc/nimbo/reference" ||
  fail "the packaged reference differs from the build's"
echo "package_test: $(basename "$deb"), $(stat -c %s "$deb") bytes"
