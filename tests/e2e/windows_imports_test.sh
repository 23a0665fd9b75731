#!/usr/bin/env bash
# Checks that each Windows program imports only libraries that every Windows system has: the
# programs are fully static, so a MinGW runtime DLL (libstdc++, libwinpthread, zlib1, ...) in
# the import table means the link went wrong.
# Usage: windows_imports_test.sh <objdump> <program.exe>...
set -euo pipefail
objdump=$1
shift
allowed="ADVAPI32.dll bcrypt.dll CRYPT32.dll dbghelp.dll IPHLPAPI.DLL KERNEL32.dll msvcrt.dll
USER32.dll WS2_32.dll"

status=0
for program in "$@"; do
  imports=$("$objdump" -p "$program" | sed -n 's/^\tDLL Name: //p')
  [ -n "$imports" ] || { echo "windows_imports_test: $program: no import table found" >&2; exit 1; }
  for dll in $imports; do
    if ! grep -qixF "$dll" <(tr ' ' '\n' <<<"$allowed"); then
      echo "windows_imports_test: $(basename "$program") imports $dll, which is not a Windows system library" >&2
      status=1
    fi
  done
  echo "$(basename "$program"): $(tr '\n' ' ' <<<"$imports")"
done
exit $status
