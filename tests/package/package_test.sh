#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as `make package` builds it (scripts/package.sh, in a folder of its own
# inside the build folder): exactly the expected files under /usr, a Depends line with netbase and
# one versioned entry for each library the binary links, the distribution's hardening in the
# binary, a program that runs and finds its help page from the unpacked tree even with the
# documentation folder gone, its translations from the unpacked tree, and lintian with nothing to say but what a first upload always
# gets. Usage: package_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
. "$source/tests/package/expected_files.sh"
work=$(mktemp -d /tmp/tethrin-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Kept between runs, so that only what changed is built again. Four jobs: other tests run beside,
# and most of them are done long before this build.
packaging=$build/package-build
"$source/scripts/package.sh" "$packaging" 4 >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
deb=$(ls "$packaging"/tethrin_*_amd64.deb 2>/dev/null || ls "$packaging"/tethrin_*.deb)
# Only what ships is built: no test, benchmark or desktop harness among the build's targets.
targets=$(ninja -C "$packaging" -t targets all | cut -d: -f1)
! grep -qE '(_test|_bench|bare_tray|_harness[^/]*\.a)$' <<<"$targets" \
  || fail "the package build builds tests or benchmarks: $(grep -cE '(_test|_bench)$' <<<"$targets")"

dpkg-deb -x "$deb" "$work/root"
diff <(expected_files "$source") <(cd "$work/root/usr" && find . -type f -printf '%P\n' | LC_ALL=C sort) \
  || fail "the package's files differ from the expected ones (< expected, > packaged)"
[ -z "$(cd "$work/root" && find . -type f ! -path './usr/*')" ] || fail "files outside /usr"

# Each library the binary links gives one entry with a version, as dpkg-shlibdeps writes them;
# netbase gives /etc/services, where the probes find their ports.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  grep -qE "(^|, )${library//+/\\+} \(>= [0-9][^)]*\)(,|$)" <<<"$depends" || fail "no versioned $library in Depends"
done
grep -qE "(^|, )netbase(,|$)" <<<"$depends" || fail "no netbase in Depends"

binary=$work/root/usr/bin/tethrin
file -b "$binary" | grep -q ", stripped" || fail "the binary is not stripped"
# PIE, stack protector, _FORTIFY_SOURCE, RELRO and immediate binding. Control flow protection is
# not among Debian 12's flags (dpkg-buildflags gives it from dpkg 1.22 on).
hardening-check --nocfprotection "$binary" || fail "hardening-check"

env -i PATH=/usr/bin:/bin HOME="$work" "$binary" --version \
  | grep -qx "tethrin $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" \
  || fail "the unpacked program's --version does not match the package's version"
# A system may leave /usr/share/doc out (Debian policy 12.3): Help needs nothing there.
rm -rf "$work/root/usr/share/doc"
help=$(env -i PATH=/usr/bin:/bin HOME="$work" "$binary" --help | grep '^Help page: ')
[ "$help" = "Help page: $work/root/usr/share/tethrin/help/tethrin.html" ] \
  || fail "without the documentation folder, --help says '$help'"

# The translations are found where the package put them.
mistake=$(env -i PATH=/usr/bin:/bin HOME="$work" LANG=de_DE.UTF-8 "$binary" --no-such-option 2>&1 || true)
grep -q "unbekannte Option" <<<"$mistake" || fail "the unpacked program says '$mistake' under de_DE"
grep -qE "^qt6-translations-l10n$" <<<"$(dpkg-deb -f "$deb" Recommends)" \
  || fail "no qt6-translations-l10n in Recommends"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
grep -v ': initial-upload-closes-no-bugs ' "$work/lintian.log" | grep -qE '^[EW]: ' \
  && fail "lintian reports errors or warnings"
[ $failures -eq 0 ]
