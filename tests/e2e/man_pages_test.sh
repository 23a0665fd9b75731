#!/usr/bin/env bash
# The manual pages: the generator writes exactly the pages kept in docs/man (regenerate them with
# `cmake --build <build dir> --target man-docs`), groff reads each page, the emulator's too,
# without a warning, and the emulator's page describes every option its usage names.
# Usage: man_pages_test.sh <nimbo-man-pages> <nimbo-emulator> <source dir>
set -euo pipefail
generator=$1 emulator=$2 source=$3

fail() { echo "man_pages_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generator" "$work/man" || fail "nimbo-man-pages ended with status $?"
diff -r "$source/docs/man" "$work/man" ||
  fail "docs/man is stale: cmake --build <build dir> --target man-docs"

pages=("$work"/man/*.1 "$source/emulator/nimbo-emulator.1")
for page in "${pages[@]}"; do
  warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed on $page: $warnings"
  [ -z "$warnings" ] || fail "groff warns on $(basename "$page"):"$'\n'"$warnings"
done

options=$("$emulator" --help | grep -o -- '--[a-z-]*' | sort -u)
for option in $options; do
  grep -qF -- "\\fB${option//-/\\-}\\fR" "$source/emulator/nimbo-emulator.1" ||
    fail "nimbo-emulator.1 does not describe $option"
done
echo "man_pages_test: ${#pages[@]} pages"
