#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as `make package` builds it (scripts/package.sh, through debian/, in a
# folder of its own inside the build folder): the changelog's version, exactly the expected files
# under /usr with the package's copyright and changelog, every file root's and none writable by
# its group or others, a Depends line with netbase and one versioned entry for each library the
# binary links, the distribution's hardening in the binary, a program that runs and finds its
# help page from the unpacked tree even with the documentation folder gone, its translations from
# the unpacked tree, and lintian --pedantic on the source and binary packages with nothing to say
# but what a first upload always gets. Usage: package_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
. "$source/tests/package/expected_files.sh"
work=$(mktemp -d /tmp/tethrin-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Four jobs: other tests run beside, and most of them are done long before this build.
packaging=$build/package-build
"$source/scripts/package.sh" "$packaging" 4 >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
deb=$packaging/tethrin_${version}_amd64.deb
[ -f "$deb" ] || { echo "FAILED: no $deb"; ls "$packaging"; exit 1; }
# Only what ships is built: no test, benchmark or desktop harness among the build's targets.
targets=$(ninja -C "$packaging"/tethrin-*/obj-* -t targets all | cut -d: -f1)
! grep -qE '(_test|_bench|bare_tray|_harness[^/]*\.a)$' <<<"$targets" \
  || fail "the package build builds tests or benchmarks: $(grep -cE '(_test|_bench)$' <<<"$targets")"

for field in Package=tethrin Version="$version" Section=net Priority=optional \
             Description="keeps an idle network connection from being hung up"; do
  [ "$(dpkg-deb -f "$deb" "${field%%=*}" | head -1)" = "${field#*=}" ] || fail "the package's ${field%%=*} is not ${field#*=}"
done
# Whoever built it with whatever umask: the files are root's, and only their owner writes them.
dpkg-deb -c "$deb" | awk '$2 != "root/root" || $1 ~ /^.....w|^........w/ { print; bad = 1 } END { exit bad }' \
  || fail "files not root's or writable by others"

dpkg-deb -x "$deb" "$work/root"
diff <({ expected_files "$source"; printf '%s\n' share/doc/tethrin/changelog.Debian.gz share/doc/tethrin/copyright \
    share/lintian/overrides/tethrin; } | LC_ALL=C sort) \
  <(cd "$work/root/usr" && find . -type f -printf '%P\n' | LC_ALL=C sort) \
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

lintian --pedantic --display-info --tag-display-limit 0 "$packaging/tethrin_${version}_amd64.changes" \
  >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
grep -v ': initial-upload-closes-no-bugs' "$work/lintian.log" | grep -qE '^[EWIPX]: ' \
  && fail "lintian has tags to report"
[ $failures -eq 0 ]
