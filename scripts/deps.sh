#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing Tethrin needs on Debian, or says what to run.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  qt6-base-dev
  # Translations: lupdate and lrelease with their CMake functions, Qt's own translations for its
  # standard texts, and the C library's locales for the translation test to generate.
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  netbase util-linux
  # The layering check of the includes; the history test's plain CSV reader.
  python3
  # The desktop tests and tray benchmarks: an X server, an XEmbed tray host, input and
  # screenshots, a private session bus, Xlib for the harness, and one font for Qt to draw text.
  xvfb trayer xdotool imagemagick dbus-daemon libx11-dev fonts-dejavu-core
  # A window manager, for windows minimised and closed as on a desktop; the X events that
  # tell of a tray host coming and going, and whether the program's X connection has broken.
  openbox libxcb1-dev
  # Icons drawn at any size from their SVG forms; a read-only mount for the autostart test.
  qt6-svg-dev mount
  # The install and package tests: validators, the package tools, file types and manual pages.
  desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db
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
