#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One release, told the same everywhere: the version the build carries (--version and the About
# box, from CMake) is NEWS's newest release and the Debian changelog's newest upstream version,
# and the AppStream releases are NEWS's releases with the same dates, newest first. A section of
# changes not yet released may stand above them in NEWS.
# Usage: release_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

program=$("$build/tethrin" --version | sed -n 's/^tethrin //p')

# "Tethrin 0.2.0 (3 January 2027)" as "0.2.0 2027-01-03", one line per release.
news_releases=$(sed -nE 's/^Tethrin ([0-9][0-9.]*) \(([^)]*)\)$/\1 \2/p' "$source/NEWS" \
  | while read -r version date; do echo "$version $(date -u -d "$date" +%F)"; done)
appstream_releases=$(sed -nE 's/^ *<release version="([^"]*)" date="([^"]*)".*/\1 \2/p' \
  "$source/res/desktop/org.tethrin.tethrin.metainfo.xml.in")
changelog=$(sed -nE '1s/^tethrin \(([^)-]*)(-[^)]*)?\).*/\1/p' "$source/debian/changelog")

[ -n "$news_releases" ] || fail "NEWS names no release as 'Tethrin <version> (<date>)'"
newest=${news_releases%%$'\n'*}
[ "${newest%% *}" = "$program" ] || fail "NEWS's newest release is '${newest%% *}', the build's version $program"
[ "$changelog" = "$program" ] || fail "debian/changelog's newest version is '$changelog', the build's $program"
diff <(echo "$news_releases") <(echo "$appstream_releases") \
  || fail "the AppStream releases (>) are not NEWS's (<)"
[ $failures -eq 0 ]
