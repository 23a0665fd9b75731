#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it with dpkg into a scratch root and runs the
# programs from there. The package holds the fully static programs, so a build that links them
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

# Installed by dpkg into an empty root with a database of its own: no other package is there.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log="$work/dpkg.log" --force-not-root -i "$deb" >"$work/dpkg.out" 2>&1 ||
  { cat "$work/dpkg.out" >&2; fail "dpkg -i failed"; }
status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' nimbo)
[ "$status" = "install ok installed" ] || fail "dpkg reports the package as: $status"

for program in nimbo nimbo-emulator; do
  # Static programs carry no interpreter, so they need no library from the system.
  if readelf -lW "$root/usr/bin/$program" | grep -q INTERP; then
    fail "$program is linked dynamically"
  fi
done
out=$(env -i "$root/usr/bin/nimbo" version) || fail "nimbo version ended with status $?"
[[ $out == *"CLI version: $version"* ]] || fail "nimbo version printed: $out"
env -i "$root/usr/bin/nimbo-emulator" --help >/dev/null ||
  fail "nimbo-emulator --help ended with status $?"
diff -r "$build/reference" "$root/usr/share/doc/nimbo/reference" ||
  fail "the packaged reference differs from the build's"
echo "package_test: $(basename "$deb"), $(stat -c %s "$deb") bytes"
