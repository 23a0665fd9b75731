#!/usr/bin/env bash
# The Windows installer under Wine's msiexec, each case in a fresh Wine prefix of its own whose
# user already has a PATH of their own (C:\tools;%USERPROFILE%\bin, as REG_EXPAND_SZ):
#   install    installs per user: the staged files under %LOCALAPPDATA%\Programs\nimbo, the folder
#              once at the end of the user's PATH, a new `cmd /c nimbo version` finds it there,
#              the Apps & features entry; an install for all users is refused, and so is an
#              older release over it.
#   upgrade    over an older release of the same programs: one product, one PATH entry, the new
#              files, and the new version runs.
#   uninstall  removes the files, the folder, the entry and the PATH entry, and leaves the rest
#              of PATH as it was, including an entry another program appended after nimbo's.
# Usage: windows_msi_test.sh <mode> <wine> <wineserver> <msi> <version> <MSI product version>
#   <product code> <staged files> <source dir>
set -euo pipefail
mode=$1 wine=$2 wineserver=$3 msi=$(realpath "$4") version=$5 msi_version=$6 product_code=$7
stage=$(realpath "$8") source_dir=$(realpath "$9")

fail() { echo "windows_msi_test ($mode): $*" >&2; exit 1; }
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
# One wineserver serves the whole case (a process then starts in a fraction of a second).
mkdir "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1  # makes the prefix

win() { "$wine" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# msiexec's exit status; the package is given by its name in the working directory.
msiexec() { "$wine" msiexec "$@" /qn </dev/null >/dev/null 2>&1; }

local_app_data=$(win cmd /c echo %LOCALAPPDATA%)
[[ "$local_app_data" == C:\\* ]] || fail "LOCALAPPDATA is $local_app_data"
install_dir_win="$local_app_data\\Programs\\nimbo\\"
install_dir=$WINEPREFIX/drive_c/$(tr '\\' / <<<"${local_app_data#C:\\}")/Programs/nimbo

# The user's PATH as "TYPE VALUE", or nothing when the user has none.
user_path() {
  win reg query 'HKCU\Environment' /v PATH | sed -n 's/^ *PATH *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p'
}
set_user_path() {
  win reg add 'HKCU\Environment' /v PATH /t REG_EXPAND_SZ /d "$1" /f >/dev/null
}
user_entries='C:\tools;%USERPROFILE%\bin'
set_user_path "$user_entries"

# What `nimbo version` prints when cmd.exe finds nimbo through PATH.
version_through_path() { NO_COLOR=1 win cmd /c nimbo version; }

# The Apps & features entries named nimbo, as "key|DisplayVersion|Publisher|Comments|NoModify|
# UninstallString" lines (Wine writes them below HKLM, Windows below HKCU for a user's install).
products() {
  for root in HKLM HKCU; do  # either key may be missing
    win reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s || true
  done | awk '
    /^HKEY_/ { if (name == "nimbo") print key "|" v "|" p "|" c "|" m "|" u
               key = $0; name = v = p = c = m = u = ""; next }
    { value = $0; sub(/^ *[A-Za-z]+ +REG_[A-Z_]+ */, "", value) }
    $1 == "DisplayName" { name = value } $1 == "DisplayVersion" { v = value }
    $1 == "Publisher" { p = value } $1 == "Comments" { c = value } $1 == "NoModify" { m = value }
    $1 == "UninstallString" { u = value }
    END { if (name == "nimbo") print key "|" v "|" p "|" c "|" m "|" u }'
}

# Installed: exactly the staged files, the folder once on PATH after the user's own entries, one
# product of this version, and `nimbo version` through PATH prints it (not checked for the older
# release, whose programs print the build's version: the compiler leaves no copy of that text to
# rewrite).
check_installed() {  # <version> <MSI product version> <product code> <staged files>
  diff -r "$4" "$install_dir" >"$work/diff" ||
    fail "the installed files differ from the staged ones: $(cat "$work/diff")"
  local path
  path=$(user_path)
  [ "$path" = "REG_EXPAND_SZ $user_entries;$install_dir_win" ] ||
    fail "the user's PATH is \"$path\", not the user's entries and then $install_dir_win"
  local listed
  listed=$(products)
  [[ "$listed" != *$'\n'* ]] || fail "more than one product is installed: $listed"
  [[ "$listed" == *"{$3}|$2|Gridara|nimbo $1|0x1|MsiExec.exe /X{$3}" ]] ||
    fail "the Apps & features entry is \"$listed\""
  if [ "$1" = "$version" ]; then
    local out
    out=$(version_through_path)
    [ "$out" = "CLI version: $1" ] || fail "cmd /c nimbo version printed \"$out\""
  fi
}

# An older release of the same programs, older.msi: the build's version with its date and time
# set to 2000-01-01 00:00:00, which keeps its length, in the programs' version resources and in
# the installer.
make_older_msi() {
  older=20000101.000000.${version:16}
  if [ "${version:0:16}" \< "20000101.000001." ]; then
    echo "windows_msi_test: the build's version $version has no older release; skipped"
    exit 77
  fi
  local numbers
  numbers=$(cmake -D "NIMBO_MAP_VERSION=$older" -P "$source_dir/cmake/WindowsVersion.cmake")
  older_msi_version=$(sed -n 's/^msi_version=//p' <<<"$numbers")
  older_code=$(sed -n 's/^product_code=//p' <<<"$numbers")
  cp -r "$stage" "$work/older"
  for program in nimbo.exe nimbo-emulator.exe; do
    python3 "$(dirname "$0")/make_older_release.py" "$work/older/$program" "$version" "$older" \
      "$(sed -n 's/^file_version=//p' <<<"$numbers")"
  done
  "$source_dir/packaging/windows/make-msi" "$work/older" "$older" "$work/older-msi" \
    https://downloads.gridara.example/unused >/dev/null
  cp "$work/older-msi/nimbo_${older}_windows_amd64.msi" "$work/older.msi"
}

cp "$msi" "$work/nimbo.msi"
case $mode in
install)
  make_older_msi
  ! msiexec /i nimbo.msi ALLUSERS=1 || fail "an install for all users was not refused"
  [ ! -e "$install_dir" ] && [ -z "$(products)" ] || fail "the refused install left something"
  msiexec /i nimbo.msi || fail "msiexec /i failed"
  check_installed "$version" "$msi_version" "$product_code" "$stage"
  ! msiexec /i older.msi || fail "the older release installed over the newer one"
  check_installed "$version" "$msi_version" "$product_code" "$stage"
  ;;
upgrade)
  make_older_msi
  msiexec /i older.msi || fail "msiexec /i of the older release failed"
  check_installed "$older" "$older_msi_version" "$older_code" "$work/older"
  msiexec /i nimbo.msi || fail "msiexec /i of the newer release failed"
  check_installed "$version" "$msi_version" "$product_code" "$stage"
  # Wine's installer forgets the upgraded product's upgrade code when it removes the older one
  # (it deletes the whole list of the code's products), so what Windows then refuses, the
  # older release over this one, is tested after a plain install (install) instead.
  ;;
uninstall)
  msiexec /i nimbo.msi || fail "msiexec /i failed"
  check_installed "$version" "$msi_version" "$product_code" "$stage"
  # Another program appends its folder after nimbo's.
  set_user_path "$user_entries;$install_dir_win;C:\\later"
  msiexec /x nimbo.msi || fail "msiexec /x failed"
  [ ! -e "$install_dir" ] || fail "the install folder is left: $(find "$install_dir")"
  path=$(user_path)
  [ "$path" = "REG_EXPAND_SZ $user_entries;C:\\later" ] ||
    fail "the user's PATH is \"$path\" after the uninstall"
  [ -z "$(products)" ] || fail "a product is left: $(products)"
  if out=$(version_through_path) || [ -n "$out" ]; then
    fail "nimbo still runs through PATH: $out"
  fi
  ;;
*)
  fail "unknown mode"
  ;;
esac
