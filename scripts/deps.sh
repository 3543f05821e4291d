#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Tethrin needs on Debian, or says what to run: `deps.sh build` what building its
# package needs (debian/control's Build-Depends, less those only its check needs, and the
# package tools), `deps.sh test` (the default) that and what building and running the tests
# needs.
set -euo pipefail
cd "$(dirname "$0")/.."
set=${1:-test}
case $set in
  build | test) ;;
  *) echo "Usage: deps.sh [build|test]" >&2; exit 2 ;;
esac

# The names in Build-Depends, without versions, architectures, alternatives or the entries that
# only the check of a package build needs (<!nocheck>), which `make test` runs on its own.
build_depends() {
  sed -n '/^Build-Depends:/,/^[A-Z]/{/^Build-Depends:/s/^[^:]*://;/^[A-Z#]/!p}' debian/control \
    | tr ',' '\n' | grep -v '<!nocheck>' | sed 's/[|([<].*//; s/ //g; s/^debhelper-compat$/debhelper/' \
    | grep .
}
mapfile -t packages < <(echo build-essential; build_depends)

[ "$set" = build ] || packages+=(
  # Translations: Qt's own translations for its standard texts, and the C library's locales for
  # the translation test to generate.
  qt6-translations-l10n locales
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  netbase util-linux
  # The layering check of the includes; the history test's plain CSV reader.
  python3
  # The desktop tests and tray benchmarks: an X server, an XEmbed tray host, input and
  # screenshots, a private session bus, Xlib for the harness, and one font for Qt to draw text.
  xvfb trayer xdotool imagemagick dbus-daemon libx11-dev fonts-dejavu-core
  # A window manager, for windows minimised and closed as on a desktop.
  openbox
  # A read-only mount for the autostart test.
  mount
  # The install and package tests: validators, the package checker, file types and manual pages.
  desktop-file-utils appstream lintian file man-db
  # The release's checks (scripts/clean-root-build.sh, scripts/reproducible-build.sh): a clean
  # Debian root, and what differs between two builds.
  debootstrap diffoscope-minimal
  # hardening-check, on the packaged binary.
  devscripts
  # The desktop tests on Wayland: a headless compositor and Qt's Wayland platform plugin.
  weston qt6-wayland
  # An IPv6 address of a test's own on the loopback interface of its network namespace.
  iproute2
  # A notification service as desktops have one, drawing the program's notices in a test.
  dunst
  # The suite under load (scripts/loaded-test.sh): every core kept busy.
  stress-ng
  # The accessibility test: the accessibility bus's launcher and registry, as on a desktop.
  at-spi2-core
  # The history files' test on the real binary: its wall clock faked, a minute a second.
  libfaketime
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
