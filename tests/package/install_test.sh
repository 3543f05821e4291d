#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install into a temporary root: exactly the expected files, a valid desktop entry and
# AppStream metadata, icons of the sizes their folders name, and the installed program running
# from there. Usage: install_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
. "$source/tests/package/expected_files.sh"
root=$(mktemp -d /tmp/tethrin-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
diff <(expected_files "$source") <(cd "$root/usr" && find . -type f -printf '%P\n' | LC_ALL=C sort) \
  || fail "the installed files differ from the expected ones (< expected, > installed)"

# Valid, with not even a hint: one main category (two would list it twice in some menus).
entry=$root/usr/share/applications/tethrin.desktop
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the desktop entry"
[ -z "$validation" ] || fail "desktop-file-validate says: $validation"
for line in 'Categories=Network;Dialup;Monitor;' 'Terminal=false' 'TryExec=tethrin' 'Exec=tethrin'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry has no line $line"
done
grep -q '^Keywords=.*keep-alive;' "$entry" || fail "the desktop entry's keywords"
for lang in de fr; do
  for key in GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=." "$entry" || fail "the desktop entry has no $key in $lang"
  done
done

metainfo=$root/usr/share/metainfo/org.tethrin.tethrin.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses the metainfo"
for element in '<project_license>GPL-3.0-or-later</project_license>' \
               '<developer_name>Tethrin developers</developer_name>' \
               "<release version=\"$("$build/tethrin" --version | cut -d' ' -f2)\"" \
               '<content_rating type="oars-1.1"/>' '<binary>tethrin</binary>'; do
  grep -qF "$element" "$metainfo" || fail "the metainfo has no $element"
done
for lang in de fr; do
  for element in name summary p; do
    grep -qF "<$element xml:lang=\"$lang\">" "$metainfo" || fail "the metainfo has no $element in $lang"
  done
done

for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/tethrin.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," \
    || fail "$png is not a $size by $size PNG: $(file -b "$png")"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/tethrin.svg" | grep -q "SVG" \
  || fail "the scalable icon is not an SVG"
man --warnings -l "$root/usr/share/man/man1/tethrin.1.gz" 2>&1 >/dev/null | grep . \
  && fail "the manual page has mistakes"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES 'EXIT STATUS' AUTHOR \
               'REPORTING BUGS' COPYRIGHT 'SEE ALSO'; do
  zgrep -qx "\.SH \"\?$section\"\?" "$root/usr/share/man/man1/tethrin.1.gz" \
    || fail "the manual page has no $section section"
done
cmp -s <(zcat "$root/usr/share/doc/tethrin/NEWS.gz") "$source/NEWS" || fail "the installed NEWS"

# The installed program runs from there, on its own runtime folder and settings.
home=$root/home
mkdir -m 700 -p "$home/runtime"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
  "$root/usr/bin/tethrin" --version | grep -qx "tethrin [0-9.]*" || fail "--version"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
  "$root/usr/bin/tethrin" -platform offscreen 2>"$home/stderr" &
program=$!
sleep 1
kill -0 $program 2>/dev/null || fail "the installed program ended by itself: $(cat "$home/stderr")"
kill -TERM $program 2>/dev/null || true
status=0
for _ in $(seq 50); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -0 $program 2>/dev/null && { kill -KILL $program; fail "the installed program did not end on SIGTERM"; }
wait $program || status=$?
[ $status -eq 0 ] || fail "the installed program ended with $status: $(cat "$home/stderr")"

[ $failures -eq 0 ]
