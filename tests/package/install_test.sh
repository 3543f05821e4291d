#!/usr/bin/env bash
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

desktop-file-validate --no-hints "$root/usr/share/applications/tethrin.desktop" \
  || fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Categories=Network;Utility;' "$root/usr/share/applications/tethrin.desktop" \
  || fail "the desktop entry's categories"
grep -qx 'Terminal=false' "$root/usr/share/applications/tethrin.desktop" \
  || fail "the desktop entry asks for a terminal"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tethrin.tethrin.metainfo.xml" \
  || fail "appstreamcli refuses the metainfo"

for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/tethrin.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," \
    || fail "$png is not a $size by $size PNG: $(file -b "$png")"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/tethrin.svg" | grep -q "SVG" \
  || fail "the scalable icon is not an SVG"
man -l "$root/usr/share/man/man1/tethrin.1.gz" 2>&1 >/dev/null | grep . \
  && fail "the manual page has mistakes"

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
