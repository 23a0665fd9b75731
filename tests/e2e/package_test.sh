#!/usr/bin/env bash
# Builds the Debian package with CPack, checks it with lintian, installs it with dpkg into a
# scratch root and uses it from there: the programs, the manual pages through man, bash
# completion through bash-completion's loader, zsh's and fish's completion, the licences. The
# package holds the fully static programs, so a build that links them dynamically skips this
# test (status 77).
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

# Debian's checker: no error or warning, and its overrides silence only the two findings a
# fully static build has by design (shown overrides would count as failures for --fail-on).
lintian --fail-on none --show-overrides "$deb" >"$work/lintian.out" 2>&1 ||
  { cat "$work/lintian.out" >&2; fail "lintian failed"; }
if grep -q '^[EW]: ' "$work/lintian.out"; then
  cat "$work/lintian.out" >&2
  fail "lintian reports errors or warnings"
fi
overridden=$(sed -n 's/^O: nimbo[^:]*: \([^ ]*\).*/\1/p' "$work/lintian.out" | sort -u | tr '\n' ' ')
[ "$overridden" = "embedded-library statically-linked-binary " ] ||
  { cat "$work/lintian.out" >&2; fail "lintian overrides: $overridden"; }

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

# man finds the pages under the root and renders them.
page=$(MANPATH="$root/usr/share/man" MANWIDTH=100 man -P cat nimbo-alpha-deployment-list 2>&1) ||
  fail "man nimbo-alpha-deployment-list ended with status $?: $page"
for want in "nimbo-alpha-deployment-list - Lists deployments under a given project." \
  "nimbo alpha deployment list [flags]" "-p, --project-name string" "--request-timeout duration" \
  "nimbo-alpha-deployment(1)"; do
  [[ $page == *"$want"* ]] || fail "the page of nimbo alpha deployment list lacks: $want"$'\n'"$page"
done
gzip -t "$root"/usr/share/man/man1/*.gz || fail "a manual page is not a valid gzip file"
emulator_page=$(MANPATH="$root/usr/share/man" man -P cat nimbo-emulator 2>&1) ||
  fail "man nimbo-emulator ended with status $?: $emulator_page"

# bash-completion's loader finds nimbo's script by the command's name under the root's share
# folder; nothing sources it by hand.
completion=$(env -i HOME="$work" PATH="$root/usr/bin:/usr/bin:/bin" XDG_DATA_DIRS="$root/usr/share" \
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    COMP_WORDS=(nimbo alpha deployment list --view "") COMP_CWORD=5
    COMP_LINE="nimbo alpha deployment list --view " COMP_POINT=${#COMP_LINE}
    _completion_loader nimbo "" --view
    spec=$(complete -p nimbo)
    [[ $spec == "complete -o default -F _nimbo nimbo" ]] || { echo "registered: $spec"; exit 3; }
    shopt -s extdebug
    declare -F _nimbo | cut -d" " -f3-
    shopt -u extdebug
    _nimbo nimbo "" --view
    printf "%s\n" "${COMPREPLY[@]}" | sort' 2>&1) || fail "bash completion failed: $completion"
[ "$completion" = "$root/usr/share/bash-completion/completions/nimbo
BASIC
FULL
UNSPECIFIED" ] || fail "bash completion of --view gave: $completion"

# zsh's compinit finds _nimbo in the vendor folder, fish completes from its vendor folder.
zsh_comp=$(env -i HOME="$work" zsh -f -c '
  fpath=("$1/usr/share/zsh/vendor-completions" $fpath)
  autoload -Uz compinit && compinit -u -d "$2/zcompdump" && print -r -- $_comps[nimbo]' \
  zsh "$root" "$work" 2>&1) || fail "zsh compinit failed: $zsh_comp"
[ "$zsh_comp" = "_nimbo" ] || fail "zsh completes nimbo with: $zsh_comp"
fish_comp=$(env -i HOME="$work" PATH="$root/usr/bin:/usr/bin:/bin" fish --no-config -c '
  set -p fish_complete_path $argv[1]/usr/share/fish/vendor_completions.d
  complete -C "nimbo alpha deployment list --view "' "$root" 2>&1) ||
  fail "fish completion failed: $fish_comp"
[ "$(printf '%s\n' "$fish_comp" | cut -f1 | sort | tr '\n' ' ')" = "BASIC FULL UNSPECIFIED " ] ||
  fail "fish completion of --view gave: $fish_comp"

# The licences of every library linked into the static programs.
copyright="$root/usr/share/doc/nimbo/copyright"
for library in grpc abseil protobuf re2 c-ares openssl zlib fmt nlohmann-json boost glibc \
  gcc-runtime; do
  grep -q "^Files: static/$library/\*$" "$copyright" || fail "the copyright file lacks $library"
done
echo "package_test: $(basename "$deb"), $(stat -c %s "$deb") bytes"
