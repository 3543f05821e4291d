#!/usr/bin/env bash
# The Debian package as `make package` builds it: exactly the expected files under /usr, a
# Depends line computed from the binary's libraries, a program that runs from the unpacked tree,
# and no lintian errors. Usage: package_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
. "$source/tests/package/expected_files.sh"
work=$(mktemp -d /tmp/tethrin-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log") \
  || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tethrin_*_amd64.deb 2>/dev/null || ls "$work"/out/tethrin_*.deb)

dpkg-deb -x "$deb" "$work/root"
diff <(expected_files "$source") <(cd "$work/root/usr" && find . -type f -printf '%P\n' | LC_ALL=C sort) \
  || fail "the package's files differ from the expected ones (< expected, > packaged)"
[ -z "$(cd "$work/root" && find . -type f ! -path './usr/*')" ] || fail "files outside /usr"

# Each library the binary links gives one entry with a version, as dpkg-shlibdeps writes them.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  grep -qE "(^|, )${library//+/\\+} \(>= [0-9][^)]*\)(,|$)" <<<"$depends" || fail "no versioned $library in Depends"
done
file -b "$work/root/usr/bin/tethrin" | grep -q ", stripped" || fail "the binary is not stripped"
env -i PATH=/usr/bin:/bin HOME="$work" "$work/root/usr/bin/tethrin" --version \
  | grep -qx "tethrin $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" \
  || fail "the unpacked program's --version does not match the package's version"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
[ $failures -eq 0 ]
